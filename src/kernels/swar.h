// The portable kernel: plain 64-bit integer arithmetic on eight bytes at a
// time (SWAR), for processors without a vector kernel of their own. Every byte
// is handled in its own 8 bits, with no carry into its neighbours, and words
// are loaded so that byte i of memory is bits 8i to 8i + 7 on either byte order.
#pragma once

#include "chunk.h"

#include <bit>
#include <cstdint>
#include <cstring>

// The loops over a chunk's words are unrolled whole, so that every shift is a
// constant and the words overlap.
#if defined(__GNUC__)
#define AGE_REPORT_UNROLL_WORDS _Pragma("GCC unroll 8")
#else
#define AGE_REPORT_UNROLL_WORDS
#endif

// A loop that is kept rolled: unrolled, g++ loads all eight words up front
// and runs out of registers. For classify_digits_and_line_feeds that takes
// fewer instructions on every processor measured (bench/kernel_instructions.sh),
// and a third fewer on aarch64.
#if defined(__GNUC__)
#define AGE_REPORT_ROLLED_WORDS _Pragma("GCC unroll 1")
#else
#define AGE_REPORT_ROLLED_WORDS
#endif

namespace swar_detail {

inline constexpr std::uint64_t ones = 0x0101010101010101;
inline constexpr std::uint64_t top_bits = ones * 0x80;
inline constexpr std::uint64_t low_nibbles = ones * 0x0F;
inline constexpr int word_size = 8;

// std::byteswap is C++23. GCC and Clang have it as a built-in, which a
// processor with a byte-reversing load (s390x) does along with the load.
constexpr std::uint64_t byte_swap(std::uint64_t word) noexcept
{
#if defined(__GNUC__)
    return __builtin_bswap64(word);
#else
    word = ((word & 0x00FF00FF00FF00FF) << 8) | ((word >> 8) & 0x00FF00FF00FF00FF);
    word = ((word & 0x0000FFFF0000FFFF) << 16) | ((word >> 16) & 0x0000FFFF0000FFFF);
    return (word << 32) | (word >> 32);
#endif
}

inline std::uint64_t load_word(const char* at) noexcept
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = byte_swap(word);
    return word;
}

inline void store_word(std::uint8_t* at, std::uint64_t word) noexcept
{
    if constexpr (std::endian::native == std::endian::big)
        word = byte_swap(word);
    std::memcpy(at, &word, sizeof word);
}

// 0x80 in each byte of `word` from `low` to `high` (1 <= low <= high < 0x7F),
// 0 in every other. `low_sevens` is word without each byte's top bit: adding
// 0x80 - low to such a byte sets its top bit exactly when it is at least low,
// and cannot carry out of it.
constexpr std::uint64_t bytes_in_range(std::uint64_t word, std::uint64_t low_sevens, unsigned low,
                                       unsigned high) noexcept
{
    const std::uint64_t at_least_low = low_sevens + ones * (0x80 - low);
    const std::uint64_t above_high = low_sevens + ones * (0x80 - (high + 1));
    return at_least_low & ~above_high & ~word & top_bits;
}

// For a word of bytes below 0x80: the top bit of each byte tells whether it
// is at least `bound` (1 to 0x80), with no carry out of the byte. Of two such
// words, the exclusive or tells whether a byte lies between their bounds.
constexpr std::uint64_t at_least(std::uint64_t word, unsigned bound) noexcept
{
    return word + ones * (0x80 - bound);
}

// Bit i for each byte i of `marks` that is 0x80 (the others being 0): the
// multiplication moves the top bit of byte i to bit 56 + i, without carries.
constexpr std::uint64_t gather_marks(std::uint64_t marks) noexcept
{
    return (marks * 0x0002040810204081) >> 56;
}

// The masks of a chunk that holds nothing but digits and whitespace, which is
// most chunks of a file of numbers, and true; false for any other chunk, with
// masks of no meaning. Cheaper than telling every kind of byte apart: such a
// chunk has no top bit set, its digits are its bytes with bit 4 set, and its
// line feeds are its bytes equal to '\n'.
inline bool classify_digits_and_spaces(const char* chunk, chunk_masks& masks) noexcept
{
    std::uint64_t top = 0;  // the top bits of every word
    std::uint64_t valid = ~std::uint64_t{0};
    std::uint64_t digits = 0;
    std::uint64_t line_feeds = 0;
    AGE_REPORT_UNROLL_WORDS
    for (std::ptrdiff_t w = 0; w < chunk_size / word_size; ++w) {
        const std::uint64_t word = load_word(chunk + word_size * w);
        top |= word;
        // Whitespace and digits are the bytes from '\t' to '\r', ' ' and '0'
        // to '9': those at least an odd number of these six bounds.
        valid &= at_least(word, '\t') ^ at_least(word, '\r' + 1) ^ at_least(word, ' ') ^
                 at_least(word, ' ' + 1) ^ at_least(word, '0') ^ at_least(word, '9' + 1);
        const auto shift = word_size * w;
        digits |= gather_marks((word << 3) & top_bits) << shift;
        // Zero exactly at the line feeds; below 0x80 where word is.
        const std::uint64_t off_line_feed = word ^ (ones * '\n');
        line_feeds |= gather_marks(~((off_line_feed + ones * 0x7F) | off_line_feed) & top_bits)
                      << shift;
    }
    masks.spaces = ~digits;
    masks.line_feeds = line_feeds;
    masks.only_digits_and_spaces = true;
    return (top & top_bits) == 0 && (valid & top_bits) == top_bits;
}

}  // namespace swar_detail

struct swar_kernel {
    static constexpr const char* name = "portable";
    static constexpr short_value_store value_store = short_value_store::looked_up;

    static constexpr bool on_every_processor = true;
    static constexpr bool runs_on(const processor_features&) noexcept { return true; }

    static bool classify_digits_and_line_feeds(const char* chunk, chunk_masks& masks) noexcept
    {
        using namespace swar_detail;
        std::uint64_t valid = ~std::uint64_t{0};
        std::uint64_t digits = 0;
        AGE_REPORT_ROLLED_WORDS
        for (std::ptrdiff_t w = 0; w < chunk_size / word_size; ++w) {
            const std::uint64_t word = load_word(chunk + word_size * w);
            const std::uint64_t digit = (at_least(word, '0') ^ at_least(word, '9' + 1)) & top_bits;
            // A byte from 0x80 on is not valid, whatever at_least made of it.
            valid &= (digit | (at_least(word, '\n') ^ at_least(word, '\n' + 1))) & ~word;
            digits |= gather_marks(digit) << (word_size * w);
        }
        masks.spaces = ~digits;
        masks.line_feeds = ~digits;
        masks.only_digits_and_spaces = true;
        return (valid & top_bits) == top_bits;
    }

    static chunk_masks classify(const char* chunk) noexcept
    {
        using namespace swar_detail;
        chunk_masks masks;
        if (classify_digits_and_spaces(chunk, masks))
            return masks;
        masks = {};
        std::uint64_t others = 0;  // 0x80 in each byte that is neither whitespace nor a digit
        AGE_REPORT_UNROLL_WORDS
        for (std::ptrdiff_t w = 0; w < chunk_size / word_size; ++w) {
            const std::uint64_t word = load_word(chunk + word_size * w);
            const std::uint64_t low_sevens = word & ~top_bits;
            const std::uint64_t spaces = bytes_in_range(word, low_sevens, '\t', '\r') |
                                         bytes_in_range(word, low_sevens, ' ', ' ');
            const std::uint64_t digits = bytes_in_range(word, low_sevens, '0', '9');
            others |= ~(spaces | digits) & top_bits;
            const auto shift = word_size * w;
            masks.spaces |= gather_marks(spaces) << shift;
            masks.line_feeds |= gather_marks(bytes_in_range(word, low_sevens, '\n', '\n')) << shift;
        }
        masks.only_digits_and_spaces = others == 0;
        return masks;
    }

    template <bool with_hundreds = true>
    static void short_values(const char* chunk, short_integer_values& values) noexcept
    {
        using namespace swar_detail;
        // 0xFF in each byte of `word` that is a digit, 0 in every other, for
        // bytes that are digits or whitespace: digits are 0x30 to 0x39, with bit
        // 4 set, and whitespace is at most 0x20, with bit 4 clear.
        const auto digit_bytes = [](std::uint64_t word) { return ((word >> 4) & ones) * 0xFF; };
        AGE_REPORT_UNROLL_WORDS
        for (std::ptrdiff_t w = 0; w < chunk_size / word_size; ++w) {
            const char* at = chunk + word_size * w;
            const std::uint64_t before = load_word(at - 2);
            const std::uint64_t last = load_word(at - 1);
            // Tens only after two digits: where chunk[-1] is whitespace, the
            // bytes before it may be anything, and are kept out, lest the sum
            // of index 0 carry into index 1.
            const std::uint64_t has_tens = digit_bytes(before) & digit_bytes(last);
            // A digit's low four bits are its value.
            const std::uint64_t units = last & low_nibbles;
            const std::uint64_t tens = before & low_nibbles & has_tens;
            std::uint64_t value = units + tens * 10;
            if constexpr (with_hundreds) {
                const std::uint64_t two_before = load_word(at - 3);
                const std::uint64_t hundreds =
                    two_before & low_nibbles & has_tens & digit_bytes(two_before);
                // Top bits: hundreds of at least one, and of at least two.
                const std::uint64_t some = (hundreds + ones * 0x7F) & top_bits;
                const std::uint64_t over = (hundreds + ones * 0x7E) & top_bits;
                // Each byte stays below 0x100: at most 99 + 100.
                value = (value + ((some ^ over) >> 7) * 100) | (over >> 7) * 0xFF;
            }
            store_word(values.values.data() + word_size * w, value);
        }
    }
};
