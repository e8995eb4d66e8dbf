// The reader as the tool calls it, into the age buffer itself: what it hands
// back to its caller, its refusal of UTF-32, and the bulk store's check of the
// room in the buffer.
#include "age_report.h"
#include "read_ages.h"
#include "scan_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <istream>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// `count` ages one per line, 0 to 130 over and over.
std::string ages_one_per_line(std::int32_t count)
{
    std::string text;
    for (std::int32_t i = 0; i < count; ++i)
        text += std::to_string(i % 131) + "\n";
    return text;
}

// The buffer as the driver keeps it, released with the capacity it ends with.
struct age_buffer {
    std::int32_t capacity = initial_age_capacity;
    std::int32_t count = 0;
    std::int32_t* ages = allocate_age_array(initial_age_capacity);

    age_buffer() = default;
    age_buffer(const age_buffer&) = delete;
    age_buffer& operator=(const age_buffer&) = delete;
    ~age_buffer() { release_age_array(ages, capacity); }
};

// The capacity a buffer of 2 slots that doubles when full has once `count`
// ages are in it.
std::int32_t grown_capacity(std::int32_t count)
{
    return count <= initial_age_capacity
               ? initial_age_capacity
               : static_cast<std::int32_t>(std::bit_ceil(static_cast<std::uint32_t>(count)));
}

// The caller releases the array with the capacity the reader hands back, so
// it must be the capacity of that array, whichever kernel the reader ran.
// 300,000 ages grow it past 2 MiB, where arrays are aligned to a huge page and
// released the other way.
class ReadAgesHandsBack : public testing::TestWithParam<std::int32_t> {};

using age_reader = read_outcome (*)(std::istream&, std::optional<std::uint64_t>, std::int32_t*&,
                                    std::int32_t&, std::int32_t&);

void expect_buffer_handed_back(std::int32_t count, age_reader read)
{
    const std::string text = ages_one_per_line(count);
    std::istringstream in(text);
    age_buffer buffer;
    const read_outcome outcome = read(in, text.size(), buffer.ages, buffer.capacity, buffer.count);
    ASSERT_EQ(outcome.status, read_status::complete);
    EXPECT_EQ(outcome.failed_store, store_outcome::stored);
    EXPECT_EQ(buffer.count, count);
    EXPECT_EQ(buffer.capacity, grown_capacity(count));
    for (std::int32_t i = 0; i < buffer.count; ++i)
        ASSERT_EQ(buffer.ages[i], i % 131) << "slot " << i;
}

TEST_P(ReadAgesHandsBack, TheGrownBufferWhole)
{
    expect_buffer_handed_back(GetParam(), &read_ages);
}

TEST_P(ReadAgesHandsBack, TheGrownBufferWholeOnEveryKernel)
{
    for_each_kernel([&]<class Kernel>(Kernel) {
        SCOPED_TRACE(Kernel::name);
        expect_buffer_handed_back(GetParam(), &read_ages_on<Kernel>);
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadAgesHandsBack,
                         testing::Values(0, 1, 2, 3, 64, 1000, 1024, 1025, 300000),
                         [](const testing::TestParamInfo<std::int32_t>& instance) {
                             return std::to_string(instance.param) + "_ages";
                         });

// A stream that starts with a UTF-32 byte order mark is refused before it is
// read; any other, however it starts, is read from its first byte, as if
// nothing had looked at it.
struct utf32_case {
    const char* name;
    std::string bytes;
    read_status status;
    std::vector<std::int32_t> ages;
    std::string quoted;  // the token, when it is not an integer
};

void PrintTo(const utf32_case& c, std::ostream* out) { *out << c.name; }

class ReadAgesUtf32 : public testing::TestWithParam<utf32_case> {};

TEST_P(ReadAgesUtf32, IsRefusedAndNothingElse)
{
    const utf32_case& c = GetParam();
    std::istringstream in(c.bytes);
    age_buffer buffer;
    const read_outcome read =
        read_ages(in, c.bytes.size(), buffer.ages, buffer.capacity, buffer.count);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(std::vector<std::int32_t>(buffer.ages, buffer.ages + buffer.count), c.ages);
    if (read.status == read_status::not_an_integer) {
        EXPECT_EQ(quote_token(read.token), c.quoted);
    }
}

// The bytes `text`, each '_' a zero byte.
std::string with_zeros(std::string text)
{
    std::replace(text.begin(), text.end(), '_', '\0');
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAgesUtf32,
    testing::Values(
        utf32_case{"little_endian",
                   with_zeros("\xFF\xFE__2___0___ ___3___0___"),
                   read_status::utf32_text,
                   {},
                   ""},
        utf32_case{"big_endian",
                   with_zeros("__\xFE\xFF___2___0___ ___3___0"),
                   read_status::utf32_text,
                   {},
                   ""},
        utf32_case{
            "little_endian_mark_alone", with_zeros("\xFF\xFE__"), read_status::utf32_text, {}, ""},
        utf32_case{
            "big_endian_mark_alone", with_zeros("__\xFE\xFF"), read_status::utf32_text, {}, ""},
        // Fewer than four bytes of a mark, or a mark that does not start the
        // stream, is none: the stream is read as it would be anyway.
        utf32_case{"three_bytes_of_little_endian",
                   with_zeros("\xFF\xFE_"),
                   read_status::ends_mid_character,
                   {},
                   ""},
        utf32_case{"three_bytes_of_big_endian",
                   with_zeros("__\xFE"),
                   read_status::not_an_integer,
                   {},
                   R"("\x00\x00\xFE")"},
        utf32_case{"mark_after_a_blank",
                   with_zeros(" \xFF\xFE__"),
                   read_status::not_an_integer,
                   {},
                   R"("\xFF\xFE\x00\x00")"},
        utf32_case{"mark_after_an_age",
                   with_zeros("5 __\xFE\xFF"),
                   read_status::not_an_integer,
                   {5},
                   R"("\x00\x00\xFE\xFF")"},
        // Streams whose first bytes are looked at whole, and given back
        utf32_case{"utf16_little_endian",
                   with_zeros(std::string("\xFF\xFE") + "2_0_ _3_0_\n_"),
                   read_status::complete,
                   {20, 30},
                   ""},
        utf32_case{"utf16_character_with_a_zero_low_byte",
                   with_zeros("\xFF\xFE_\x01 _7_"),
                   read_status::not_an_integer,
                   {},
                   R"("\xC4\x80")"},
        utf32_case{
            "zero_byte_first", with_zeros("_5 6 7"), read_status::not_an_integer, {}, R"("\x005")"},
        utf32_case{"one_byte", "\xFF", read_status::not_an_integer, {}, R"("\xFF")"},
        utf32_case{"empty", "", read_status::complete, {}, ""},
        utf32_case{"ages", "20 30\n", read_status::complete, {20, 30}, ""}),
    [](const testing::TestParamInfo<utf32_case>& instance) { return instance.param.name; });

// A stream whose first read fails, and whose reads after it give ages: the
// failure is the answer, whatever looked at the stream first (the UTF-32
// check's peek, which is that first read), as a file that fails once is not
// to be taken for one that holds those ages. The stream buffer fails as
// libstdc++'s file buffer does, by throwing, or as libc++'s does, by
// reporting the end with errno at EIO.
enum class first_read_failure { throws, ends_with_eio };

class fails_once_buffer : public std::streambuf {
public:
    explicit fails_once_buffer(first_read_failure how) : how_(how) {}

protected:
    int_type underflow() override
    {
        if (!failed_) {
            failed_ = true;
            if (how_ == first_read_failure::throws)
                throw std::ios_base::failure("read error");
            errno = EIO;
            return traits_type::eof();
        }
        if (gptr() == later_.data() + later_.size())
            return traits_type::eof();
        setg(later_.data(), later_.data(), later_.data() + later_.size());
        return traits_type::to_int_type(later_[0]);
    }

private:
    first_read_failure how_;
    bool failed_ = false;
    std::string later_ = "20 30 40\n";
};

void PrintTo(first_read_failure how, std::ostream* out)
{
    *out << (how == first_read_failure::throws ? "throws" : "ends_with_eio");
}

class ReadAgesFirstReadFails : public testing::TestWithParam<first_read_failure> {};

TEST_P(ReadAgesFirstReadFails, IsUnreadableThoughLaterReadsGiveAges)
{
    fails_once_buffer buffer(GetParam());
    std::istream in(&buffer);
    age_buffer ages;
    const read_outcome read = read_ages(in, std::nullopt, ages.ages, ages.capacity, ages.count);
    EXPECT_EQ(read.status, read_status::unreadable);
    EXPECT_EQ(ages.count, 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, ReadAgesFirstReadFails,
                         testing::Values(first_read_failure::throws,
                                         first_read_failure::ends_with_eio),
                         [](const testing::TestParamInfo<first_read_failure>& instance) {
                             return testing::PrintToString(instance.param);
                         });

// The bulk store writes a chunk's ages, and may write up to a chunk's worth of
// slots, after one check of the room: a buffer with fewer free slots than that
// must take the chunk one age at a time. Here the buffer is the front of a
// larger array, so that a slot written beyond its capacity shows.
struct room_case {
    const char* name;
    std::int32_t free_slots;
};

void PrintTo(const room_case& c, std::ostream* out) { *out << c.name; }

class BulkStoreRoom : public testing::TestWithParam<room_case> {};

TEST_P(BulkStoreRoom, NothingIsWrittenPastTheCapacity)
{
    constexpr std::int32_t capacity = 100;
    constexpr std::int32_t beyond = 64;
    constexpr std::int32_t untouched = -7;
    const std::int32_t free_slots = GetParam().free_slots;
    // As many one-digit ages as fit in the free slots, up to a chunk's most,
    // in one chunk after a chunk of blanks, so that the chunk is taken whole.
    const std::int32_t count = std::min<std::int32_t>(free_slots, max_short_integers_per_chunk);
    std::string chunk;
    for (std::int32_t i = 0; i < count; ++i)
        chunk += std::to_string(i % 10) + "\n";
    chunk.resize(chunk_size, ' ');
    const std::string text = std::string(chunk_size, ' ') + chunk;

    for_each_kernel([&]<class Kernel>(Kernel) {
        SCOPED_TRACE(Kernel::name);
        std::vector<std::int32_t> storage(capacity + beyond, untouched);
        std::int32_t* ages = storage.data();
        std::int32_t buffer_capacity = capacity;
        std::int32_t stored = capacity - free_slots;
        store_outcome failed_store = store_outcome::stored;
        token_scanner scanner;
        read_ages_detail::age_sink sink(ages, buffer_capacity, stored, failed_store);
        ASSERT_EQ(scan_bytes<Kernel>(scanner, text.data(), text.data() + text.size(), sink),
                  scan_status::more);
        ASSERT_EQ(ages, storage.data()) << "the buffer grew";
        EXPECT_EQ(stored, capacity - free_slots + count);
        for (std::int32_t i = 0; i < count; ++i)
            EXPECT_EQ(storage[static_cast<std::size_t>(capacity - free_slots + i)], i % 10);
        for (std::int32_t slot = capacity; slot < capacity + beyond; ++slot)
            EXPECT_EQ(storage[static_cast<std::size_t>(slot)], untouched) << "slot " << slot;
    });
}

INSTANTIATE_TEST_SUITE_P(Chunks, BulkStoreRoom,
                         testing::Values(room_case{"one_slot_fewer_than_a_chunk_may_write", 31},
                                         room_case{"exactly_what_a_chunk_may_write", 32},
                                         room_case{"one_slot_more", 33}, room_case{"a_few", 5}),
                         [](const testing::TestParamInfo<room_case>& instance) {
                             return instance.param.name;
                         });

}  // namespace
