// The block reader against the standard formatted extraction, on many random
// files, and its fast paths against its byte-by-byte path.
#include "reader/block_reader.h"
#include "scan_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using random_bytes = std::mt19937_64;

std::size_t pick(random_bytes& rng, std::size_t below)
{
    return std::uniform_int_distribution<std::size_t>(0, below - 1)(rng);
}

std::string digits(random_bytes& rng, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += static_cast<char>('0' + pick(rng, 10));
    return text;
}

std::string sign(random_bytes& rng)
{
    static constexpr std::array<const char*, 3> signs{"", "+", "-"};
    return signs[pick(rng, signs.size())];
}

enum class file_kind {
    ages_one_per_line,
    short_unsigned,
    unsigned_of_every_length,
    every_kind_of_integer,
    long_whitespace,
};

// One integer token, of a kind that stresses a different part of the reader.
std::string integer_token(random_bytes& rng, file_kind kind)
{
    if (kind == file_kind::short_unsigned)
        return digits(rng, 1 + pick(rng, 3));
    if (kind == file_kind::unsigned_of_every_length)
        return digits(rng, 1 + pick(rng, 12));
    if (kind == file_kind::ages_one_per_line && pick(rng, 10) != 0)
        return std::to_string(pick(rng, 131));
    static const std::array<std::string, 14> edges{"2147483647",  "2147483646",
                                                   "2147483648",  "-2147483648",
                                                   "-2147483647", "-2147483649",
                                                   "+2147483647", "-0",
                                                   "+0",          "0",
                                                   "4294967295",  "4294967296",
                                                   "-4294967296", "18446744073709551616"};
    switch (pick(rng, 8)) {
    case 0: return edges[pick(rng, edges.size())];
    case 1: return sign(rng) + std::to_string(pick(rng, 131));
    case 2: return sign(rng) + std::string(1 + pick(rng, 30), '0') + digits(rng, 1 + pick(rng, 4));
    case 3: return sign(rng) + digits(rng, 7 + pick(rng, 4));  // around the 8-byte word
    case 4: return sign(rng) + digits(rng, 11 + pick(rng, 60));
    case 5: return sign(rng) + "1" + digits(rng, 3 + pick(rng, 6));
    case 6: return digits(rng, 1 + pick(rng, 12));
    default: return std::to_string(pick(rng, 131));
    }
}

std::string whitespace(random_bytes& rng, bool long_runs)
{
    static const std::array<std::string, 8> pieces{" ", "\t", "\n", "\v", "\f", "\r", "\r\n", "\n"};
    if (!long_runs && pick(rng, 4) != 0)
        return "\n";
    std::string text;
    const std::size_t count = 1 + pick(rng, long_runs ? 150 : 3);
    for (std::size_t i = 0; i < count; ++i)
        text += pieces[pick(rng, pieces.size())];
    return text;
}

struct random_file_case {
    file_kind kind;
    unsigned seed;
};

void PrintTo(const random_file_case& c, std::ostream* out)
{
    *out << "kind " << static_cast<int>(c.kind) << " seed " << c.seed;
}

// A file of integer tokens and whitespace, some 150 to 250 KiB, so that it
// spans several read blocks; it may or may not end with whitespace.
std::string random_integer_file(const random_file_case& c)
{
    random_bytes rng(c.seed);
    const bool long_runs = c.kind == file_kind::long_whitespace;
    const std::size_t size = (150 + pick(rng, 100)) * 1024;
    std::string text = pick(rng, 2) != 0 ? whitespace(rng, long_runs) : "";
    while (text.size() < size)
        text += integer_token(rng, c.kind) + whitespace(rng, long_runs);
    if (pick(rng, 2) != 0)
        text += integer_token(rng, c.kind);
    return text;
}

std::vector<random_file_case> random_file_cases()
{
    std::vector<random_file_case> cases;
    for (file_kind kind : {file_kind::ages_one_per_line, file_kind::short_unsigned,
                           file_kind::unsigned_of_every_length, file_kind::every_kind_of_integer,
                           file_kind::long_whitespace}) {
        for (unsigned seed = 1; seed <= 12; ++seed)
            cases.push_back({kind, seed});
    }
    return cases;
}

// Cuts in a text of `size` bytes at random gaps of 1 to `widest` bytes.
std::vector<std::size_t> cuts_at_random(std::size_t size, unsigned seed, std::size_t widest)
{
    random_bytes rng(seed);
    std::vector<std::size_t> cuts;
    for (std::size_t cut = pick(rng, widest); cut < size; cut += 1 + pick(rng, widest))
        cuts.push_back(cut);
    return cuts;
}

class RandomIntegerFiles : public testing::TestWithParam<random_file_case> {};

// Each test runs once on every kernel of the build.
TEST_P(RandomIntegerFiles, ReadAsTheStandardExtractionReadsThem)
{
    const std::string text = random_integer_file(GetParam());
    const std::vector<int32_or_out_of_range> expected = extract_int32s(text);
    ASSERT_GT(expected.size(), 1000u);

    for_each_kernel([&]<class Kernel>(Kernel) {
        SCOPED_TRACE(Kernel::name);
        std::istringstream in(text);
        const read_result result = read_all<Kernel>(in);
        EXPECT_EQ(result.status, read_status::complete);
        EXPECT_EQ(judged(result.values), expected);
    });
}

TEST_P(RandomIntegerFiles, ReadTheSameWhereverTheBlocksEnd)
{
    const std::string text = random_integer_file(GetParam());
    const std::vector<std::size_t> random_cuts =
        cuts_at_random(text.size(), GetParam().seed * 7919, 200);

    for_each_kernel([&]<class Kernel>(Kernel) {
        SCOPED_TRACE(Kernel::name);
        const scan_result whole = scan_in_blocks<Kernel>(text);
        ASSERT_EQ(whole.status, scan_status::more);
        EXPECT_EQ(judged(whole.values), extract_int32s(text));
        EXPECT_EQ(scan_in_blocks<Kernel>(text, random_cuts), whole);
        for (std::size_t block_size : {1u, 7u, 64u, 71u, 72u, 73u, 4096u})
            EXPECT_EQ(scan_in_blocks<Kernel>(text, cuts_every(text.size(), block_size)), whole)
                << "blocks of " << block_size;
    });
}

// A sink that takes a chunk's short integers in bulk keeps what it would keep
// one integer at a time: with room for every chunk, and with offers refused
// now and then; for the limit of ages, the largest limit allowed, and one of
// two digits.
TEST_P(RandomIntegerFiles, KeptInBulkAsOneAtATime)
{
    const std::string text = random_integer_file(GetParam());
    const std::vector<std::size_t> random_cuts =
        cuts_at_random(text.size(), GetParam().seed * 104729, 5000);

    for_each_kernel([&]<class Kernel>(Kernel) {
        SCOPED_TRACE(Kernel::name);
        const scan_result whole = scan_in_blocks<Kernel>(text);
        const std::vector<std::int32_t> ages = values_up_to(whole.values, 130);
        const std::vector<std::int32_t> below_200 = values_up_to(whole.values, 199);
        EXPECT_EQ((scan_kept_in_bulk<Kernel, 130>(text, {}, UINT_MAX)), ages);
        EXPECT_EQ((scan_kept_in_bulk<Kernel, 130>(text, random_cuts, 3)), ages);
        EXPECT_EQ((scan_kept_in_bulk<Kernel, 199>(text, {}, UINT_MAX)), below_200);
        EXPECT_EQ((scan_kept_in_bulk<Kernel, 199>(text, random_cuts, 5)), below_200);
        EXPECT_EQ((scan_kept_in_bulk<Kernel, 42>(text, {}, UINT_MAX)),
                  values_up_to(whole.values, 42));
    });
}

// The same text in UTF-16, after either byte order mark, as the stream reader
// reads the UTF-8.
void expect_read_from_utf16_as_from_utf8(const std::string& text)
{
    for_each_kernel([&]<class Kernel>(Kernel) {
        SCOPED_TRACE(Kernel::name);
        std::istringstream utf8_in(text);
        const read_result from_utf8 = read_all<Kernel>(utf8_in);
        for (const utf16_byte_order order :
             {utf16_byte_order::little_endian, utf16_byte_order::big_endian}) {
            SCOPED_TRACE(order == utf16_byte_order::little_endian ? "little-endian" : "big-endian");
            std::istringstream utf16_in(utf16_bytes(utf16_of_utf8(text), order));
            const read_result from_utf16 = read_all<Kernel>(utf16_in);
            EXPECT_EQ(from_utf16.status, from_utf8.status);
            EXPECT_EQ(from_utf16.values, from_utf8.values);
            EXPECT_EQ(from_utf16.quoted, from_utf8.quoted);
            EXPECT_EQ(from_utf16.token_line, from_utf8.token_line);
        }
    });
}

TEST_P(RandomIntegerFiles, ReadFromUtf16AsFromUtf8)
{
    expect_read_from_utf16_as_from_utf8(random_integer_file(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomIntegerFiles, testing::ValuesIn(random_file_cases()),
                         [](const testing::TestParamInfo<random_file_case>& instance) {
                             return "kind_" +
                                    std::to_string(static_cast<int>(instance.param.kind)) +
                                    "_seed_" + std::to_string(instance.param.seed);
                         });

// Tokens that are not integers, each somewhere in a long file of ages.
const std::array<std::string, 11> not_integers{"12abc",
                                               "-",
                                               "+",
                                               "+-3",
                                               "5-",
                                               "1.5",
                                               std::string(45, '4') + "x",
                                               std::string("\x01", 1),
                                               "\xc3\xa9",
                                               std::string(70, 'z'),
                                               "4\xf0\x9f\x98\x80"};

struct file_with_a_bad_token {
    std::string text;
    std::size_t tokens_before;  // the integer tokens before the bad one
};

// A long file of ages with a token that is not an integer somewhere in it.
// Integers follow the token, so that it is met in the middle of a block, not
// at its end.
file_with_a_bad_token long_file_with_a_bad_token(unsigned seed)
{
    random_bytes rng(seed);
    const bool long_runs = seed % 2 == 0;
    file_with_a_bad_token file{"", pick(rng, 5000)};
    for (std::size_t i = 0; i < file.tokens_before; ++i)
        file.text += integer_token(rng, file_kind::ages_one_per_line) + whitespace(rng, long_runs);
    file.text += not_integers[seed % not_integers.size()];
    for (std::size_t i = 0; i < 100; ++i)
        file.text += whitespace(rng, long_runs) + integer_token(rng, file_kind::ages_one_per_line);
    return file;
}

class NotAnIntegerInALongFile : public testing::TestWithParam<unsigned> {};

// The chunked scan reports the same token, quoted the same way, on the same
// line, as the byte-by-byte scan, after the same values.
TEST_P(NotAnIntegerInALongFile, IsReportedAsByteByByte)
{
    const file_with_a_bad_token file = long_file_with_a_bad_token(GetParam());
    for_each_kernel([&]<class Kernel>(Kernel) {
        SCOPED_TRACE(Kernel::name);
        const scan_result chunked = scan_in_blocks<Kernel>(file.text);
        EXPECT_EQ(chunked.status, scan_status::not_an_integer);
        EXPECT_EQ(chunked.values.size(), file.tokens_before);
        EXPECT_EQ(chunked, scan_in_blocks<Kernel>(file.text, cuts_every(file.text.size(), 1)));
    });
}

TEST_P(NotAnIntegerInALongFile, IsReportedFromUtf16AsFromUtf8)
{
    expect_read_from_utf16_as_from_utf8(long_file_with_a_bad_token(GetParam()).text);
}

INSTANTIATE_TEST_SUITE_P(Seeds, NotAnIntegerInALongFile, testing::Range(1u, 41u),
                         [](const testing::TestParamInfo<unsigned>& instance) {
                             return "seed_" + std::to_string(instance.param);
                         });

}  // namespace
