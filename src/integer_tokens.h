// Reading whitespace-separated decimal integers from a stream, in fixed-size
// blocks, with exact rules for what counts as an integer.
//
// A token is a longest run of bytes other than blank, tab, line feed, vertical
// tab, form feed and carriage return. It is an integer when it is an optional
// '+' or '-' followed by one or more decimal digits and nothing else. An
// integer of any length is accepted; values beyond the 32-bit range come out
// clamped (see integer_magnitude_cap), never overflowed.
#pragma once

#include <array>
#include <cerrno>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <optional>
#include <string>

#include "kernels/kernels.h"

inline constexpr std::size_t token_preview_size = 40;

// Magnitudes at or above this are outside the 32-bit range whatever the sign,
// so accumulation stops here.
inline constexpr std::uint64_t integer_magnitude_cap = std::uint64_t{1} << 32;

inline constexpr std::size_t read_block_size = std::size_t{1} << 16;

constexpr bool is_token_space(unsigned char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Everything the scan must remember between blocks. A token is never held
// whole: only its first token_preview_size bytes, for the error message.
struct token_scanner {
    std::uint64_t line = 1;        // line of the next byte, counting line feeds from 1
    std::uint64_t token_line = 0;  // line on which the current token starts
    bool in_token = false;
    bool negative = false;
    bool has_digits = false;
    bool well_formed = true;        // nothing but an optional sign and digits so far
    std::uint64_t magnitude = 0;    // saturates at integer_magnitude_cap
    std::size_t length = 0;         // bytes seen, counted up to token_preview_size + 1
    std::array<char, token_preview_size> preview{};
};

enum class scan_status { more, not_an_integer, stopped };

// A sink of integers (see scan_bytes) that keeps just those from 0 to
// Sink::largest_kept can also take the short unsigned integers of a chunk
// without a call for each one:
//   short_integer_slots(n) is where n values may be written one after another,
//     or nullptr when the sink has less room than that;
//   short_integers_written(end) takes the values before `end`.
// Values that are not kept are written too, and written over.
template <class Sink>
concept short_integer_sink =
    requires(Sink& sink, std::int32_t* slot) {
        { Sink::largest_kept } -> std::convertible_to<std::int32_t>;
        { sink.short_integer_slots(std::ptrdiff_t{}) } -> std::same_as<std::int32_t*>;
        sink.short_integers_written(slot);
    } && Sink::largest_kept < short_value_limit;

namespace integer_tokens_detail {

constexpr bool is_digit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

// `magnitude` (at most integer_magnitude_cap) with the decimal digit `c` appended,
// saturated at integer_magnitude_cap.
constexpr std::uint64_t append_digit(std::uint64_t magnitude, unsigned char c) noexcept
{
    const std::uint64_t grown = magnitude * 10 + static_cast<unsigned char>(c - '0');
    return grown < integer_magnitude_cap ? grown : integer_magnitude_cap;
}

inline void take_token_byte(token_scanner& s, unsigned char c) noexcept
{
    if (!s.in_token) {
        s.in_token = true;
        s.token_line = s.line;
        s.negative = false;
        s.has_digits = false;
        s.well_formed = true;
        s.magnitude = 0;
        s.length = 0;
    }
    const bool first = s.length == 0;
    if (s.length < token_preview_size)
        s.preview[s.length] = static_cast<char>(c);
    if (s.length <= token_preview_size)
        ++s.length;
    if (is_digit(c)) {
        s.magnitude = append_digit(s.magnitude, c);
        s.has_digits = true;
    } else if (first && (c == '+' || c == '-')) {
        s.negative = c == '-';
    } else {
        s.well_formed = false;
    }
}

template <class OnInteger>
scan_status end_token(token_scanner& s, OnInteger& on_integer)
{
    if (!s.in_token)
        return scan_status::more;
    if (!s.well_formed || !s.has_digits)
        return scan_status::not_an_integer;
    s.in_token = false;
    const auto magnitude = static_cast<std::int64_t>(s.magnitude);
    return on_integer(s.negative ? -magnitude : magnitude) ? scan_status::more
                                                            : scan_status::stopped;
}

// Any run of this many decimal digits fits in 64 bits.
inline constexpr std::ptrdiff_t exact_digits = 19;

// The magnitude of the digits [first, last), saturated at integer_magnitude_cap.
inline std::uint64_t capped_magnitude(const char* first, const char* last) noexcept
{
    std::uint64_t magnitude = 0;
    for (; first != last && magnitude < integer_magnitude_cap; ++first)
        magnitude = append_digit(magnitude, static_cast<unsigned char>(*first));
    return magnitude;
}

// Two bytes of memory, from `at` on, as one 16-bit number in the processor's
// byte order: a single load.
inline std::uint16_t byte_pair_at(const unsigned char* at) noexcept
{
    std::uint16_t pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

// byte_pair_at of the bytes `first` and `second`, worked out.
constexpr std::uint16_t byte_pair(unsigned first, unsigned second) noexcept
{
    return static_cast<std::uint16_t>(std::endian::native == std::endian::little
                                          ? first | (second << 8)
                                          : (first << 8) | second);
}

// The value of one or two digits by the two bytes that end them, indexed by
// byte_pair: the second byte's digit, plus ten times the first's when the
// first is a digit too. 0 where the second byte is not a digit.
inline constexpr auto two_digit_values = [] {
    std::array<std::uint8_t, std::size_t{1} << 16> values{};
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = '0'; second <= '9'; ++second)
            values[byte_pair(first, second)] = static_cast<std::uint8_t>(
                (second - '0') + (is_digit(static_cast<unsigned char>(first)) ? 10 * (first - '0') : 0));
    }
    return values;
}();

// Writes value_at(i) for each index i marked in `marked`, in order, to `slots`,
// and returns how many. In groups of eight, so that the loop ends where the
// processor predicts it will; the last group writes value_at(chunk_size) to up
// to seven slots past the others, so value_at must take that index too. The
// index of no bit is left to std::countr_zero, which most processors find
// without a branch.
template <class ValueAt>
std::size_t store_in_groups(std::uint64_t marked, std::int32_t* slots, ValueAt value_at)
{
    constexpr int group = 8;
    const int count = std::popcount(marked);
    for (int first = 0; first < count; first += group) {
        for (int k = 0; k < group; ++k) {
            slots[first + k] = value_at(static_cast<std::size_t>(std::countr_zero(marked)));
            marked &= marked - 1;
        }
    }
    return static_cast<std::size_t>(count);
}

// Keeps those of the `count` values at `slots` that are at most `largest`, in
// order, at the front, and returns how many.
template <std::int32_t largest>
std::size_t keep_at_most(std::int32_t* slots, std::size_t count) noexcept
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t value = slots[i];
        slots[kept] = value;
        kept += value <= largest;
    }
    return kept;
}

// Writes the values of the integers of the chunk at `chunk` that end before the
// whitespace bytes marked in `ends` to `slots`, keeps those at most `largest`
// and returns how many it kept. `three_digit_ends` marks the ends of the
// integers of three digits. Looks each value up by its last two bytes, which
// costs less than working out all 64 at once eight bytes at a time, and then
// adds the hundreds of the few integers of three digits: a branch for each
// integer on whether it has three would be mispredicted about once a chunk.
template <std::int32_t largest>
std::size_t store_short_integers_looked_up(const char* chunk, std::uint64_t ends,
                                           std::uint64_t three_digit_ends, std::int32_t* slots)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk);
    // Signed, since an integer that ends near the chunk's start starts before
    // it. Index chunk_size, for store_in_groups, reads the chunk's last two bytes.
    const auto last_two = [bytes](std::size_t end) {
        const auto at = static_cast<std::ptrdiff_t>(end);
        return std::int32_t{two_digit_values[byte_pair_at(bytes + at - 2)]};
    };
    const std::size_t count = store_in_groups(ends, slots, last_two);
    if (largest >= 99 && three_digit_ends == 0)
        return count;
    bool all_kept = largest >= 99;
    for (; three_digit_ends != 0; three_digit_ends &= three_digit_ends - 1) {
        const int end = std::countr_zero(three_digit_ends);
        std::int32_t& slot = slots[std::popcount(ends & ((std::uint64_t{1} << end) - 1))];
        slot += 100 * (bytes[end - 3] - '0');
        all_kept = all_kept && slot <= largest;
    }
    return all_kept ? count : keep_at_most<largest>(slots, count);
}

// The marks of `digits` moved up by `shift` (1 to 3) bytes, with the top ones
// of `digits_before`, the marks of the 64 bytes before them, moved in: bit i
// stands for the byte `shift` before byte i.
constexpr std::uint64_t digits_back(std::uint64_t digits, std::uint64_t digits_before, int shift) noexcept
{
    return (digits << shift) | (digits_before >> (64 - shift));
}

// Hands on the integers that end in the chunk at `chunk`, which holds nothing
// but whitespace (marked in `spaces`) and digits; false when on_integer asks
// to stop. `digits_before` marks the digits of the 64 bytes before the chunk
// (of which it reads the last three): an integer of up to three digits may
// run into the chunk from there, and every integer that ends in the chunk,
// counting those digits, has at most three. One that runs on into the next
// chunk is left to it.
template <class Kernel, class OnInteger>
bool hand_on_short_integers(const char* chunk, std::uint64_t spaces, std::uint64_t digits_before,
                            OnInteger& on_integer)
{
    const std::uint64_t digits = ~spaces;
    // Whitespace after a digit.
    const std::uint64_t ends = spaces & digits_back(digits, digits_before, 1);
    if constexpr (short_integer_sink<OnInteger>) {
        // One check of the room for the whole chunk, and neither a check nor a
        // branch for each value.
        if (std::int32_t* slots = on_integer.short_integer_slots(max_short_integers_per_chunk)) {
            constexpr std::int32_t largest = OnInteger::largest_kept;
            // The ends of integers of three digits. Without them every value
            // is below 100.
            const std::uint64_t three_digit_ends = ends & digits_back(digits, digits_before, 2) &
                                                   digits_back(digits, digits_before, 3);
            std::size_t count = 0;
            if constexpr (Kernel::value_store == short_value_store::looked_up) {
                count = store_short_integers_looked_up<largest>(chunk, ends, three_digit_ends, slots);
            } else {
                const bool all_kept = largest >= 99 && three_digit_ends == 0;
                short_integer_values values;
                std::uint64_t kept = ends;
                if (all_kept) {
                    Kernel::template short_values<false>(chunk, values);
                } else {
                    Kernel::short_values(chunk, values);
                    kept &= Kernel::template values_at_most<largest>(values);
                }
                if constexpr (Kernel::value_store == short_value_store::packed) {
                    count = Kernel::pack_marked(values, kept, slots);
                } else {
                    // Index chunk_size, past the values, is taken as 0: its
                    // slots are written over.
                    count = store_in_groups(kept, slots, [&values](std::size_t i) {
                        return std::int32_t{values.values[i % std::size(values.values)]};
                    });
                }
            }
            on_integer.short_integers_written(slots + count);
            return true;
        }
    }
    short_integer_values values;
    Kernel::short_values(chunk, values);
    for (std::uint64_t left = ends; left != 0; left &= left - 1) {
        const auto end = static_cast<std::size_t>(std::countr_zero(left));
        std::int32_t value = values.values[end];
        // Only an integer of three digits reaches the mark.
        if (value == short_value_overflow)
            value = static_cast<std::int32_t>(capped_magnitude(chunk + end - 3, chunk + end));
        if (!on_integer(value))
            return false;
    }
    return true;
}

// The masks of the chunk at `chunk`. While `lines_first`, tries the kernel's
// classify for chunks of digits and line feeds first; a chunk of digits and
// other whitespace clears `lines_first`, since the text around it most likely
// holds more of it.
template <class Kernel>
chunk_masks classify_chunk(const char* chunk, bool& lines_first) noexcept
{
    chunk_masks masks;
    if (lines_first && Kernel::classify_digits_and_line_feeds(chunk, masks))
        return masks;
    masks = Kernel::classify(chunk);
    lines_first = lines_first && !masks.only_digits_and_spaces;
    return masks;
}

// Scans whole chunks from `p` while a chunk fits before `last`, where `last`
// follows a whitespace byte and `first` is the first readable byte. `p` must be
// at whitespace or at the start of a token. Takes the integers of chunks that
// hold nothing but short unsigned integers and whitespace, one chunk after
// the other, an integer that runs from one such chunk into the next being
// taken with the next. Stops at the first token of any other chunk, with `p`
// at the token, `line` counted up to it and `chunk_end` at the end of its
// chunk; otherwise stops with `p` and `chunk_end` at the first byte that no
// whole chunk took: the start of an integer that ran out of the last one
// taken, or else the first byte of the chunk that does not fit.
template <class Kernel, class OnInteger>
scan_status scan_chunks(const char* first, const char*& p, const char* last, std::uint64_t& line,
                        const char*& chunk_end, OnInteger& on_integer)
{
    bool lines_first = true;
    // The digits of the chunk before `p` when it was taken whole, 0 otherwise.
    // The next chunk starts right after it, so that where it starts does not
    // wait for the marks of the one before; up to three digits at its end
    // belong to an integer not handed on yet.
    std::uint64_t digits_before = 0;
    while (last - p >= chunk_size) {
        const chunk_masks masks = classify_chunk<Kernel>(p, lines_first);
        const std::uint64_t spaces = masks.spaces;
        // With nothing but digits and whitespace, and no integer longer than
        // three digits, every value is ready at the byte after its integer.
        const std::uint64_t digits = ~spaces;
        const std::uint64_t four_digits = digits & digits_back(digits, digits_before, 1) &
                                          digits_back(digits, digits_before, 2) &
                                          digits_back(digits, digits_before, 3);
        if (masks.only_digits_and_spaces && four_digits == 0 && p - first >= 3) {
            if (!hand_on_short_integers<Kernel>(p, spaces, digits_before, on_integer))
                return scan_status::stopped;
            line += static_cast<std::uint64_t>(std::popcount(masks.line_feeds));
            digits_before = digits;
            p += chunk_size;
            continue;
        }
        const int carried = std::countl_one(digits_before);
        digits_before = 0;
        if (carried != 0) {
            // Back to the start of the integer that runs into this chunk, with
            // whitespace before it, as every chunk below starts.
            p -= carried;
            continue;
        }
        // The byte before the chunk is whitespace: the chunk starts at a token
        // or at whitespace, and every token that started before it was taken.
        const std::uint64_t starts = ~spaces & ((spaces << 1) | 1);
        if (starts != 0) {
            const int start = std::countr_zero(starts);
            line += static_cast<std::uint64_t>(
                std::popcount(masks.line_feeds & ((std::uint64_t{1} << start) - 1)));
            chunk_end = p + chunk_size;
            p += start;
            return scan_status::more;
        }
        line += static_cast<std::uint64_t>(std::popcount(masks.line_feeds));
        p += chunk_size;
    }
    p -= std::countl_one(digits_before);
    chunk_end = p;
    return scan_status::more;
}

// Takes the current token's bytes from `p` on, one at a time, up to the token's
// end or `last`, and ends the token when its end is found. `p` is left at the
// byte after the last one taken.
template <class OnInteger>
scan_status take_token_bytes(token_scanner& s, const char*& p, const char* last,
                             OnInteger& on_integer)
{
    for (; p != last && !is_token_space(static_cast<unsigned char>(*p)); ++p) {
        take_token_byte(s, static_cast<unsigned char>(*p));
        if (!s.well_formed && s.length > token_preview_size)
            return scan_status::not_an_integer;
    }
    return p == last ? scan_status::more : end_token(s, on_integer);
}

}  // namespace integer_tokens_detail

// Scans the bytes [first, last), which continue whatever was scanned before, and
// calls on_integer(std::int64_t) for each integer token that ends inside them;
// on_integer returns false to stop the scan. A token still open at `last` is
// carried in `s`. Returns not_an_integer as soon as a token is known not to be
// one (at its end, or once it is longer than the preview), with `s` describing it.
// Kernel is the chunk scanner (see kernels/chunk.h); every one gives the same result.
template <class Kernel = build_kernel, class OnInteger>
scan_status scan_bytes(token_scanner& s, const char* first, const char* last,
                       OnInteger& on_integer)
{
    using integer_tokens_detail::is_digit;
    using integer_tokens_detail::take_token_bytes;
    const char* p = first;
    if (s.in_token) {
        const scan_status status = take_token_bytes(s, p, last, on_integer);
        if (status != scan_status::more || p == last)
            return status;
    }
    // Every token that starts before `settled` ends at a whitespace byte before
    // it, so the loop below can walk a token without checking for the end.
    const char* settled = last;
    while (settled != p && !is_token_space(static_cast<unsigned char>(settled[-1])))
        --settled;
    // Kept in a register here, and put back into `s` before anything reads it there.
    std::uint64_t line = s.line;
    // The chunk scan leaves the rest of a chunk it cannot take to this loop, and
    // takes over again once the loop has passed the end of that chunk. At the top
    // of the loop, `p` is at whitespace or at a token that follows whitespace.
    const char* chunk_end = p;
    while (p != settled) {
        if (p >= chunk_end) {
            if (integer_tokens_detail::scan_chunks<Kernel>(first, p, settled, line, chunk_end,
                                                   on_integer) == scan_status::stopped)
                return scan_status::stopped;
            if (p == settled)
                break;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (is_token_space(c)) {
            line += c == '\n';
            ++p;
            continue;
        }
        const char* const digits = c == '-' || c == '+' ? p + 1 : p;
        const char* q = digits;
        std::uint64_t magnitude = 0;
        for (; is_digit(static_cast<unsigned char>(*q)); ++q)
            magnitude = magnitude * 10 + static_cast<unsigned char>(*q - '0');
        const auto end = static_cast<unsigned char>(*q);
        if (q == digits || !is_token_space(end)) {
            // Not an integer: the careful path takes it again for the message.
            s.line = line;
            const scan_status status = take_token_bytes(s, p, last, on_integer);
            if (status != scan_status::more)
                return status;
            continue;
        }
        if (q - digits > integer_tokens_detail::exact_digits)
            magnitude = integer_tokens_detail::capped_magnitude(digits, q);
        const auto value = static_cast<std::int64_t>(
            magnitude < integer_magnitude_cap ? magnitude : integer_magnitude_cap);
        if (!on_integer(c == '-' ? -value : value)) {
            s.line = line;
            return scan_status::stopped;
        }
        line += end == '\n';
        p = q + 1;
    }
    s.line = line;
    // What is left is the start of a token that may go on in the next block.
    return take_token_bytes(s, p, last, on_integer);
}

// Ends the scan at the end of the input: a token still open there is complete.
template <class OnInteger>
scan_status finish_scan(token_scanner& s, OnInteger& on_integer)
{
    return integer_tokens_detail::end_token(s, on_integer);
}

// The current token as it appears in messages: in double quotes, its first
// token_preview_size bytes, then "..." when it is longer; bytes outside
// printable ASCII as \xHH, '"' as \" and '\' as \\.
std::string quote_token(const token_scanner& s);

enum class read_status {
    complete,        // the whole stream was scanned
    unreadable,      // nothing could be read at all
    read_error,      // a read failed after part of the stream had been read
    not_an_integer,  // the scanner describes the offending token
    stopped,         // on_integer asked to stop
};

// The UTF-8 encoding of U+FEFF, which Windows editors and spreadsheet exports
// put at the start of text files to mark them as UTF-8.
inline constexpr std::array<unsigned char, 3> utf8_byte_order_mark{0xEF, 0xBB, 0xBF};

// The number of bytes of a whole UTF-8 byte order mark at the start of
// [first, last): 3 or 0.
inline std::size_t byte_order_mark_size(const char* first, const char* last) noexcept
{
    const auto size = utf8_byte_order_mark.size();
    if (static_cast<std::size_t>(last - first) < size)
        return 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(first[i]) != utf8_byte_order_mark[i])
            return 0;
    }
    return size;
}

// Reads `in` to its end in blocks of read_block_size bytes and scans them,
// after a UTF-8 byte order mark at the very start, which is skipped.
// Some stream buffers (libc++'s file buffer) report a read error as the end of
// the stream, so an end is a failed read too when it comes before
// `expected_size` bytes, the stream's size when it is known (a regular
// file's), or when the read that met it left errno at EIO, the error of a
// read that failed (a file under /proc that has no size to compare).
template <class Kernel = build_kernel, class OnInteger>
read_status read_integers(std::istream& in, token_scanner& s, OnInteger on_integer,
                          std::optional<std::uint64_t> expected_size = std::nullopt)
{
    std::array<char, read_block_size> block;
    std::uint64_t bytes_read = 0;
    for (;;) {
        // istream::read turns a throwing stream buffer (libstdc++'s file buffer
        // on a directory, say) into the bad bit.
        errno = 0;
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        const bool ended_short = in.eof() && expected_size && bytes_read + got < *expected_size;
        const bool ended_in_error = in.eof() && errno == EIO;
        if (in.bad() || ended_short || ended_in_error)
            return bytes_read + got == 0 ? read_status::unreadable : read_status::read_error;
        const char* first = block.data();
        if (bytes_read == 0)
            first += byte_order_mark_size(first, first + got);
        bytes_read += got;
        scan_status status = scan_bytes<Kernel>(s, first, block.data() + got, on_integer);
        if (status == scan_status::more && in.eof())
            status = finish_scan(s, on_integer);
        if (status == scan_status::not_an_integer)
            return read_status::not_an_integer;
        if (status == scan_status::stopped)
            return read_status::stopped;
        if (in.eof())
            return read_status::complete;
    }
}
