// The aarch64 kernel: NEON, which every aarch64 processor has, 16 bytes at a time.
#pragma once

#include "chunk.h"

#include <arm_neon.h>
#include <cstdint>

namespace neon_detail {

inline uint8x16_t load(const char* at) noexcept
{
    return vld1q_u8(reinterpret_cast<const std::uint8_t*>(at));
}

// All ones in each byte of `bytes` from `low` to `low + span`: the bytes whose
// distance above low, taken unsigned, is no more than span.
inline uint8x16_t bytes_in_range(uint8x16_t bytes, std::uint8_t low, std::uint8_t span) noexcept
{
    return vcleq_u8(vsubq_u8(bytes, vdupq_n_u8(low)), vdupq_n_u8(span));
}

// Bit i for each byte i of the four vectors that is all ones (the others
// being 0): each byte keeps its own bit of a byte, and three rounds of pairwise
// sums put eight such bytes together, in order.
inline std::uint64_t gather_marks(const uint8x16_t (&marks)[4]) noexcept
{
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t low = vpaddq_u8(vandq_u8(marks[0], weights), vandq_u8(marks[1], weights));
    const uint8x16_t high = vpaddq_u8(vandq_u8(marks[2], weights), vandq_u8(marks[3], weights));
    const uint8x16_t quarters = vpaddq_u8(low, high);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quarters, quarters)), 0);
}

}  // namespace neon_detail

struct neon_kernel {
    static constexpr const char* name = "neon";
    static constexpr short_value_store value_store = short_value_store::gathered;

    static constexpr bool on_every_processor = true;
    static constexpr bool runs_on(const processor_features&) noexcept { return true; }

    static chunk_masks classify(const char* chunk) noexcept
    {
        using namespace neon_detail;
        uint8x16_t spaces[4];
        uint8x16_t line_feeds[4];
        uint8x16_t spaces_or_digits = vdupq_n_u8(0xFF);
        for (std::ptrdiff_t part = 0; part < 4; ++part) {
            const uint8x16_t bytes = load(chunk + 16 * part);
            spaces[part] = vorrq_u8(bytes_in_range(bytes, '\t', '\r' - '\t'),
                                    vceqq_u8(bytes, vdupq_n_u8(' ')));
            line_feeds[part] = vceqq_u8(bytes, vdupq_n_u8('\n'));
            spaces_or_digits = vandq_u8(
                spaces_or_digits, vorrq_u8(spaces[part], bytes_in_range(bytes, '0', '9' - '0')));
        }
        return {gather_marks(spaces), gather_marks(line_feeds),
                vminvq_u8(spaces_or_digits) == 0xFF};
    }

    static bool classify_digits_and_line_feeds(const char* chunk, chunk_masks& masks) noexcept
    {
        using namespace neon_detail;
        uint8x16_t digits[4];
        uint8x16_t digits_or_line_feeds = vdupq_n_u8(0xFF);
        for (std::ptrdiff_t part = 0; part < 4; ++part) {
            const uint8x16_t bytes = load(chunk + 16 * part);
            digits[part] = bytes_in_range(bytes, '0', '9' - '0');
            digits_or_line_feeds = vandq_u8(
                digits_or_line_feeds, vorrq_u8(digits[part], vceqq_u8(bytes, vdupq_n_u8('\n'))));
        }
        const std::uint64_t digit_marks = gather_marks(digits);
        masks.spaces = ~digit_marks;
        masks.line_feeds = ~digit_marks;
        masks.only_digits_and_spaces = true;
        return vminvq_u8(digits_or_line_feeds) == 0xFF;
    }

    template <bool with_hundreds = true>
    static void short_values(const char* chunk, short_integer_values& values) noexcept
    {
        using namespace neon_detail;
        // As digit values; a byte that is not a digit ends up above nine.
        const auto digit_values = [](const char* at) {
            return vsubq_u8(load(at), vdupq_n_u8('0'));
        };
        const uint8x16_t nine = vdupq_n_u8(9);
        for (std::ptrdiff_t part = 0; part < chunk_size / 16; ++part) {
            const char* at = chunk + 16 * part;
            const uint8x16_t before = digit_values(at - 2);
            const uint8x16_t has_tens = vcleq_u8(before, nine);
            uint8x16_t value =
                vmlaq_u8(digit_values(at - 1), vandq_u8(before, has_tens), vdupq_n_u8(10));
            if constexpr (with_hundreds) {
                const uint8x16_t two_before = digit_values(at - 3);
                const uint8x16_t has_hundreds = vandq_u8(has_tens, vcleq_u8(two_before, nine));
                const uint8x16_t hundreds = vandq_u8(two_before, has_hundreds);
                const uint8x16_t one_hundred =
                    vandq_u8(vceqq_u8(hundreds, vdupq_n_u8(1)), vdupq_n_u8(100));
                // From two hundreds on, all ones: the overflow mark.
                const uint8x16_t over = vcgtq_u8(hundreds, vdupq_n_u8(1));
                value = vorrq_u8(vaddq_u8(value, one_hundred), over);
            }
            vst1q_u8(values.values.data() + 16 * part, value);
        }
    }

    template <std::uint8_t limit>
    static std::uint64_t values_at_most(const short_integer_values& values) noexcept
    {
        using namespace neon_detail;
        uint8x16_t at_most[4];
        for (std::ptrdiff_t part = 0; part < 4; ++part)
            at_most[part] = vcleq_u8(vld1q_u8(values.values.data() + 16 * part), vdupq_n_u8(limit));
        return gather_marks(at_most);
    }
};
