/*
 * Checks integer parsing at two levels: text handed over directly in blocks, then whole streams
 * read through read_all. The block tests compare the values, status, quoted token and line that
 * scan_in_blocks gives, and repeat texts with cuts at every byte to show that the scanner carries
 * an unfinished token over. The stream tests add what only a reader can meet: failed reads, a byte
 * order mark, UTF-16 and an input that ends before its expected size. Small stream buffers stand
 * in for files and imitate the ways a read error can show.
 */
#include "reader/block_reader.h"
#include "scan_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <climits>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

struct integers_case {
    // Becomes part of the test's name, so it must be unique within its suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::string text;
    std::vector<std::int64_t> values;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const integers_case& c, std::ostream* out) { *out << c.name; }

class IntegerTokens : public testing::TestWithParam<integers_case> {};

TEST_P(IntegerTokens, YieldsEveryIntegerInOrder)
{
    // Status more is the good outcome here: the scanner met no bad token and would take further
    // input. The quoted token and its line then stay "" and 0.
    EXPECT_EQ(scan_in_blocks(GetParam().text),
              (scan_result{GetParam().values, scan_status::more, "", 0}));
}

// Leading zeros do not mean octal: 007 is 7. Repeated integers are all kept, as the two 30s show,
// and the final 40 must arrive although no whitespace follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerTokens,
    testing::Values(integers_case{"single", "42", {42}},
                    integers_case{"signs_and_leading_zeros", "+5 -0 007 -007 +0", {5, 0, 7, -7, 0}},
                    integers_case{"every_whitespace_byte", " \t1\n\v2\f\r3\r\n4 ", {1, 2, 3, 4}},
                    integers_case{"no_final_line_end", "20\n30\n30\n40", {20, 30, 30, 40}},
                    integers_case{"empty", "", {}},
                    integers_case{"whitespace_only", " \n\t\r\v\f\r\n", {}},
                    integers_case{
                        "extremes_of_32_bits", "2147483647 -2147483648", {INT_MAX, INT_MIN}}),
    [](const testing::TestParamInfo<integers_case>& instance) { return instance.param.name; });

class IntegersBeyond32Bits : public testing::TestWithParam<std::string> {};

TEST_P(IntegersBeyond32Bits, ComeOutOfRangeWithTheirSign)
{
    // The 5 after the long integer shows that an integer out of range does not stop the scan or
    // spill into the next value.
    const scan_result result = scan_in_blocks(GetParam() + " 5");
    ASSERT_EQ(result.status, scan_status::more);
    ASSERT_EQ(result.values.size(), 2u);
    // Only the range and the sign are checked, not the exact value, because an integer of 1000
    // digits has no exact std::int64_t.
    EXPECT_FALSE(fits_int32(result.values[0]));
    EXPECT_EQ(result.values[0] < 0, GetParam()[0] == '-');
    EXPECT_EQ(result.values[1], 5);
}

// Several of these would look harmless if the arithmetic wrapped: 4294967297 is 2^32 + 1 and would
// become 1 in 32 bits, and 18446744073709551617 is 2^64 + 1 and would become 1 in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegersBeyond32Bits,
    testing::Values("2147483648", "-2147483649", "4294967296", "-4294967296", "4294967297",
                    "99999999999", "-5000000000", "18446744073709551617", std::string(1000, '9'),
                    "-" + std::string(1000, '9')),
    [](const testing::TestParamInfo<std::string>& instance) {
        const std::string& integer = instance.param;
        const bool negative = integer[0] == '-';
        // A test name may not contain '-', so the sign becomes a word. Up to 20 digits are shown
        // as they are; the longer ones are named by length, so the negative 1000-digit case is
        // "minus_1000_nines".
        const std::string digits = integer.substr(negative ? 1 : 0);
        return (negative ? "minus_" : "") +
               (digits.size() <= 20 ? digits : std::to_string(digits.size()) + "_nines");
    });

struct bad_token_case {
    const char* name;
    std::string text;
    // Integers ahead of the bad token are still delivered; those after it are not. For "1 2 abc 3"
    // this is {1, 2}.
    std::vector<std::int64_t> values_before;
    // The token as a message shows it: in double quotes, with quotes and backslashes escaped,
    // other bytes outside printable ASCII as \x and two uppercase hex digits, and "..." after the
    // first 40 bytes of a longer token.
    std::string quoted;
    // Counted from 1, and of the line the token is on.
    std::uint64_t line;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const bad_token_case& c, std::ostream* out) { *out << c.name; }

class NotAnInteger : public testing::TestWithParam<bad_token_case> {};

TEST_P(NotAnInteger, StopsAtTheTokenAndDescribesIt)
{
    const bad_token_case& c = GetParam();
    EXPECT_EQ(scan_in_blocks(c.text),
              (scan_result{c.values_before, scan_status::not_an_integer, c.quoted, c.line}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotAnInteger,
    testing::Values(
        bad_token_case{"letters_after_digits", "12abc", {}, "\"12abc\"", 1},
        bad_token_case{"decimal_point", "1.5", {}, "\"1.5\"", 1},
        bad_token_case{"hexadecimal", "0x10", {}, "\"0x10\"", 1},
        bad_token_case{"exponent", "1e5", {}, "\"1e5\"", 1},
        bad_token_case{"lone_minus", "-", {}, "\"-\"", 1},
        bad_token_case{"lone_plus", "+ 3", {}, "\"+\"", 1},
        bad_token_case{"two_signs", "+-3", {}, "\"+-3\"", 1},
        bad_token_case{"trailing_sign", "5-", {}, "\"5-\"", 1},
        bad_token_case{"word_after_integers", "1 2 abc 3", {1, 2}, "\"abc\"", 1},
        bad_token_case{"line_counts_line_feeds_only", "1\r\n\r2\n\n x", {1, 2}, "\"x\"", 4},
        // A whole chunk of nothing but whitespace is skipped at once; its line
        // feeds must still be counted.
        bad_token_case{"after_a_chunk_of_line_feeds", std::string(64, '\n') + "x", {}, "\"x\"", 65},
        bad_token_case{"forty_bytes_shown_whole",
                       std::string(40, 'a'),
                       {},
                       "\"" + std::string(40, 'a') + "\"",
                       1},
        bad_token_case{"forty_one_bytes_cut",
                       std::string(41, 'a'),
                       {},
                       "\"" + std::string(40, 'a') + "...\"",
                       1},
        bad_token_case{"long_word_on_line_two",
                       "1 2\n" + std::string(100, 'a'),
                       {1, 2},
                       "\"" + std::string(40, 'a') + "...\"",
                       2},
        bad_token_case{"digits_then_a_late_letter",
                       std::string(50, '7') + "z",
                       {},
                       "\"" + std::string(40, '7') + "...\"",
                       1},
        bad_token_case{"control_and_quote_bytes",
                       "7\n\n x\x01\"\\\x7f\xc3\xa9",
                       {7},
                       R"("x\x01\"\\\x7F\xC3\xA9")",
                       3},
        bad_token_case{"nul_byte", std::string("4 \0", 3), {4}, R"("\x00")", 1},
        bad_token_case{"escape_sequence", "\x1b[31m", {}, R"("\x1B[31m")", 1},
        // 0x20 is whitespace, so '!' and '~' are the printable ends.
        bad_token_case{"edges_of_printable_ascii", "\x1f!~\x7f", {}, R"("\x1F!~\x7F")", 1}),
    [](const testing::TestParamInfo<bad_token_case>& instance) { return instance.param.name; });

class BlockBoundaries : public testing::TestWithParam<std::string> {};

// A token cut by a block boundary, anywhere, reads as if it were whole.
TEST_P(BlockBoundaries, DoNotChangeWhatIsRead)
{
    const std::string& text = GetParam();
    // The uncut scan is the reference, so a failure here means that a cut changed the result,
    // whether in the values, the status, the quoted token or the line.
    const scan_result whole = scan_in_blocks(text);
    // Runs from 0 to text.size() inclusive, so that cuts at the very ends, with nothing on one
    // side, are tried too.
    for (std::size_t cut = 0; cut <= text.size(); ++cut)
        EXPECT_EQ(scan_in_blocks(text, {cut}), whole) << "cut at " << cut;
    // Cutting before every byte but the first leaves blocks of one byte each, so every token
    // longer than that has to be carried over several times.
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < text.size(); ++cut)
        every_byte.push_back(cut);
    EXPECT_EQ(scan_in_blocks(text, every_byte), whole);
}

// The names of the texts below, in their order.
std::string name_of_text(const testing::TestParamInfo<std::string>& instance)
{
    const std::array<const char*, 4> names{"signs_line_ends_and_a_long_integer",
                                           "a_long_integer_ending_in_a_letter", "a_long_word",
                                           "the_32_bit_limits_and_a_lone_sign"};
    // Goes by position, so a text added to or moved in the suite below needs the same change in
    // this array; at() throws for an index without a name.
    return names.at(instance.index);
}

// The long runs, of 45 and 60 bytes, exceed the 40 that are shown of a bad token, so cuts fall
// before, at and after the point where the preview is full.
INSTANTIATE_TEST_SUITE_P(Texts, BlockBoundaries,
                         testing::Values("12 -345\r\n+6 -0 " + std::string(60, '8') + " 7\n",
                                         "1\n\n22 333 -" + std::string(45, '1') + "x 5",
                                         "9 " + std::string(45, 'q') + " 8",
                                         "-2147483648 2147483648\v\f+"),
                         name_of_text);

TEST(ScanBytes, GivesUpOnAWordOnceItOutgrowsThePreview)
{
    token_scanner scanner;
    auto ignore = [](std::int64_t) { return true; };
    const std::string word(token_preview_size, 'w');
    // The word just fills the preview and is not refused yet, since the next byte could be
    // whitespace that ends it.
    EXPECT_EQ(scan_bytes(scanner, word.data(), word.data() + word.size(), ignore),
              scan_status::more);
    // Uses the same scanner, which still holds the unfinished word. One more 'w' makes it too long
    // to show whole, so the scan gives up without waiting for the word's end.
    EXPECT_EQ(scan_bytes(scanner, word.data(), word.data() + 1, ignore),
              scan_status::not_an_integer);
}

TEST(ScanBytes, StopsWhenAskedTo)
{
    std::vector<std::int64_t> seen;
    // Returning false asks the scan to stop. The size is 1 after the first value, which goes on,
    // and 2 after the second, which stops.
    auto first_two = [&](std::int64_t value) {
        seen.push_back(value);
        return seen.size() < 2;
    };
    token_scanner scanner;
    const std::string text = "1 2 3 4 ";
    EXPECT_EQ(scan_bytes(scanner, text.data(), text.data() + text.size(), first_two),
              scan_status::stopped);
    // The value whose callback returned false has been delivered, and nothing after it is.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2}));
}

// A stream buffer that hands out `good` bytes and then fails the way
// libstdc++'s file buffer does on a read error: by throwing.
class failing_buffer : public std::streambuf {
public:
    explicit failing_buffer(std::string good) : good_(std::move(good))
    {
        // The get area points into good_, so the buffer must not be copied or moved once built.
        // Reads are served from it until it is used up, and only then is underflow called; with an
        // empty string that is the very first read.
        setg(good_.data(), good_.data(), good_.data() + good_.size());
    }

protected:
    // std::istream catches this by default and sets badbit, so the reader sees a bad stream rather
    // than an exception.
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string good_;
};

// A stream buffer that hands out `good` bytes and then fails the way libc++'s
// file buffer does on a read error: it reports the end, and the read that
// failed leaves errno at EIO.
class failing_as_end_buffer : public std::streambuf {
public:
    explicit failing_as_end_buffer(std::string good) : good_(std::move(good))
    {
        setg(good_.data(), good_.data(), good_.data() + good_.size());
    }

protected:
    int_type underflow() override
    {
        // The stream itself sees an ordinary end, so errno is the only trace of the failure.
        errno = EIO;
        return traits_type::eof();
    }

private:
    std::string good_;
};

TEST(ReadIntegers, ReadsAStreamLongerThanABlock)
{
    const std::size_t lines = read_block_size;  // three blocks of "1\n" and "22\n"
    // Each repeat is five bytes and two integers, so lines / 2 repeats make two and a half blocks.
    // The -7 has no line end: the end of the stream has to complete it.
    std::istringstream in(repeated("1\n22\n", lines / 2) + "-7");
    const read_result result = read_all(in);
    EXPECT_EQ(result.status, read_status::complete);
    ASSERT_EQ(result.values.size(), lines + 1);
    // Values alternate between 1 and 22, so the last one before -7 is a 22.
    EXPECT_EQ(result.values[lines - 1], 22);
    EXPECT_EQ(result.values.back(), -7);
}

TEST(ReadIntegers, CountsLinesAcrossBlocks)
{
    std::istringstream in(repeated("1\n", 70000) + "oops");
    const read_result result = read_all(in);
    EXPECT_EQ(result.status, read_status::not_an_integer);
    EXPECT_EQ(result.values.size(), 70000u);
    EXPECT_EQ(result.token_line, 70001u);
}

TEST(ReadIntegers, AFailedFirstReadMeansUnreadable)
{
    // With no bytes to give, the first read already fails, and that is reported apart from a
    // failure after some input was read.
    failing_buffer buffer("");
    std::istream in(&buffer);
    EXPECT_EQ(read_all(in).status, read_status::unreadable);
}

TEST(ReadIntegers, AFailedLaterReadIsAReadError)
{
    // Two bytes per repeat make two full blocks, so the failure comes after successful reads.
    failing_buffer buffer(repeated("5 ", read_block_size));
    std::istream in(&buffer);
    const read_result result = read_all(in);
    EXPECT_EQ(result.status, read_status::read_error);
    // How many integers arrive before the error is left open; the test asks only that those
    // already read are not all lost.
    EXPECT_GE(result.values.size(), 1u);
}

TEST(ReadIntegers, AFailedLaterReadOfUtf16IsAReadError)
{
    // Every character takes two bytes in UTF-16, so this is about four blocks, and the failure
    // comes well after the encoding has been recognised.
    failing_buffer buffer(
        utf16_bytes(utf16_of_utf8(repeated("5 ", read_block_size)), utf16_byte_order::big_endian));
    std::istream in(&buffer);
    const read_result result = read_all(in);
    EXPECT_EQ(result.status, read_status::read_error);
    EXPECT_GE(result.values.size(), 1u);
}

TEST(ReadIntegers, AnEndLeftByAFailedFirstReadMeansUnreadable)
{
    failing_as_end_buffer buffer("");
    std::istream in(&buffer);
    EXPECT_EQ(read_all(in).status, read_status::unreadable);
}

TEST(ReadIntegers, AnEndLeftByAFailedLaterReadIsAReadError)
{
    // The text is valid and ends like a complete one, yet must not be reported as complete.
    failing_as_end_buffer buffer("5 6 7");
    std::istream in(&buffer);
    EXPECT_EQ(read_all(in).status, read_status::read_error);
}

struct byte_order_mark_case {
    const char* name;
    std::string text;
    read_status status;
    std::vector<std::int64_t> values;
    std::uint64_t token_line;  // of the token that is not an integer, else 0
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const byte_order_mark_case& c, std::ostream* out) { *out << c.name; }

class ByteOrderMark : public testing::TestWithParam<byte_order_mark_case> {};

TEST_P(ByteOrderMark, IsSkippedOnlyWholeAndAtTheVeryStart)
{
    const byte_order_mark_case& c = GetParam();
    std::istringstream in(c.text);
    const read_result result = read_all(in);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.values, c.values);
    EXPECT_EQ(result.token_line, c.token_line);
}

// Kept as a string of its own and joined with +, because a hex escape takes in every hex digit
// that follows: "\xBF5" in one literal would not be the byte BF and then a 5.
const std::string bom = "\xEF\xBB\xBF";

// Anywhere but at the start, the mark is part of a token and makes it bad, even at the start of a
// later block: read_block_size / 2 lines of "5\n" fill the first block exactly, so the second
// begins with the mark, on line read_block_size / 2 + 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteOrderMark,
    testing::Values(
        byte_order_mark_case{"before_integers", bom + "5 6\n", read_status::complete, {5, 6}, 0},
        byte_order_mark_case{"alone", bom, read_status::complete, {}, 0},
        byte_order_mark_case{
            "lines_still_count_from_one", bom + "\n\n7 x", read_status::not_an_integer, {7}, 3},
        byte_order_mark_case{"twice", bom + bom + "5", read_status::not_an_integer, {}, 1},
        byte_order_mark_case{"after_a_blank", " " + bom + "5", read_status::not_an_integer, {}, 1},
        byte_order_mark_case{
            "after_an_integer", "4 " + bom + "5", read_status::not_an_integer, {4}, 1},
        byte_order_mark_case{
            "first_two_bytes_only", bom.substr(0, 2) + "5", read_status::not_an_integer, {}, 1},
        byte_order_mark_case{
            "at_the_start_of_the_second_block", repeated("5\n", read_block_size / 2) + bom + "6",
            read_status::not_an_integer, std::vector<std::int64_t>(read_block_size / 2, 5),
            read_block_size / 2 + 1},
        byte_order_mark_case{
            "first_byte_only", bom.substr(0, 1), read_status::not_an_integer, {}, 1}),
    [](const testing::TestParamInfo<byte_order_mark_case>& instance) {
        return instance.param.name;
    });

// A stream buffer that hands out `good` bytes and then reports the end, the way
// libc++'s file buffer reports a read error.
class ending_buffer : public std::streambuf {
public:
    explicit ending_buffer(std::string good) : good_(std::move(good))
    {
        // No underflow is defined here, so once these bytes are used up the one inherited from
        // std::streambuf reports the end. Unlike failing_as_end_buffer it leaves errno alone, so
        // only the expected size can reveal the loss.
        setg(good_.data(), good_.data(), good_.data() + good_.size());
    }

private:
    std::string good_;
};

struct expected_size_case {
    const char* name;
    // What the stream really delivers. The tests build it from whole lines, so it must be even,
    // and for UTF-16 two more than a multiple of four.
    std::size_t bytes;
    // What read_all is told to expect. It is a lower bound: more bytes are accepted, fewer mean a
    // failed read.
    std::uint64_t expected_size;
    read_status status;
};

void PrintTo(const expected_size_case& c, std::ostream* out) { *out << c.name; }

class ExpectedSize : public testing::TestWithParam<expected_size_case> {};

TEST_P(ExpectedSize, AnEndBeforeItIsAFailedRead)
{
    ending_buffer buffer(repeated("5\n", GetParam().bytes / 2));
    std::istream in(&buffer);
    EXPECT_EQ(read_all(in, GetParam().expected_size).status, GetParam().status);
}

// An early end is a read error if some bytes came and unreadable if none did. Zero bytes are
// complete only when zero were expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpectedSize,
    testing::Values(
        expected_size_case{"reached", 200000, 200000, read_status::complete},
        expected_size_case{"passed_as_the_file_grew", 200000, 100, read_status::complete},
        expected_size_case{"one_byte_short", 200000, 200001, read_status::read_error},
        expected_size_case{"short_within_the_first_block", 100, 4096, read_status::read_error},
        expected_size_case{"nothing_read", 0, 4096, read_status::unreadable},
        expected_size_case{"empty_file", 0, 0, read_status::complete}),
    [](const testing::TestParamInfo<expected_size_case>& instance) { return instance.param.name; });

// The same for a file in UTF-16, whose bytes after its byte order mark are
// counted as they are read, block after block.
class ExpectedSizeOfUtf16 : public testing::TestWithParam<expected_size_case> {};

TEST_P(ExpectedSizeOfUtf16, AnEndBeforeItIsAFailedRead)
{
    // The mark, and "5\n" in two code units at a time.
    const std::size_t lines = (GetParam().bytes - 2) / 4;
    // The expected size counts the bytes of the file, not of the converted text: 200002 bytes are
    // the mark and 50000 lines of four bytes, which come to only 100000 bytes in UTF-8.
    ending_buffer buffer(
        utf16_bytes(utf16_of_utf8(repeated("5\n", lines)), utf16_byte_order::little_endian));
    std::istream in(&buffer);
    EXPECT_EQ(read_all(in, GetParam().expected_size).status, GetParam().status);
}

// There is no case of zero bytes, because the mark is always written and bytes - 2 would wrap
// around.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpectedSizeOfUtf16,
    testing::Values(
        expected_size_case{"reached", 200002, 200002, read_status::complete},
        expected_size_case{"passed_as_the_file_grew", 200002, 100, read_status::complete},
        expected_size_case{"one_byte_short", 200002, 200003, read_status::read_error},
        expected_size_case{"short_within_the_first_block", 102, 4096, read_status::read_error}),
    [](const testing::TestParamInfo<expected_size_case>& instance) { return instance.param.name; });

}  // namespace
