// The x86 kernel: SSE2, 16 bytes at a time. Every x86-64 processor has SSE2; on
// 32-bit x86, where the build is also for the processors before the Pentium 4,
// which lack it, its functions carry their own target, and the reader runs on
// them only where runs_on says this processor can.
#pragma once

#include "chunk.h"

#include <cstdint>
#include <emmintrin.h>

#if defined(__SSE2__)
#define AGE_REPORT_SSE2_TARGET
#else
#define AGE_REPORT_SSE2_TARGET gnu::target("sse2")
#endif

namespace sse2_detail {

// All ones in each byte of `values` that is no more than `limit`, both taken unsigned.
[[AGE_REPORT_SSE2_TARGET]] inline __m128i bytes_at_most(__m128i values, char limit) noexcept
{
    return _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(limit)), values);
}

// All ones in each byte of `bytes` from `low` to `low + span`: the bytes whose
// distance above low, taken unsigned, is no more than span.
[[AGE_REPORT_SSE2_TARGET]] inline __m128i bytes_in_range(__m128i bytes, char low,
                                                         char span) noexcept
{
    return bytes_at_most(_mm_sub_epi8(bytes, _mm_set1_epi8(low)), span);
}

[[AGE_REPORT_SSE2_TARGET]] inline __m128i load(const char* at) noexcept
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The 16 bytes at `at` as digit values; a byte that is not a digit ends up
// above nine.
[[AGE_REPORT_SSE2_TARGET]] inline __m128i digit_values(const char* at) noexcept
{
    return _mm_sub_epi8(load(at), _mm_set1_epi8('0'));
}

// All ones in each byte of `values`, from digit_values, that is a digit's.
[[AGE_REPORT_SSE2_TARGET]] inline __m128i is_digit_value(__m128i values) noexcept
{
    return bytes_at_most(values, 9);
}

// Bit i for each byte i of `marked` that is all ones, the others being 0.
[[AGE_REPORT_SSE2_TARGET]] inline std::uint64_t mask(__m128i marked) noexcept
{
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(marked))};
}

}  // namespace sse2_detail

struct sse2_kernel {
    static constexpr const char* name = "sse2";
    // A look-up per integer costs fewer instructions than gathering the
    // values one by one out of the vector that short_values fills.
    static constexpr short_value_store value_store = short_value_store::looked_up;

#if defined(__SSE2__)
    static constexpr bool on_every_processor = true;
#else
    static constexpr bool on_every_processor = false;
#endif
    static constexpr bool runs_on(const processor_features& cpu) noexcept
    {
        return on_every_processor || cpu.sse2;
    }

    [[AGE_REPORT_SSE2_TARGET]] static chunk_masks classify(const char* chunk) noexcept
    {
        using namespace sse2_detail;
        chunk_masks masks;
        __m128i spaces_or_digits = _mm_set1_epi8(-1);
        for (std::ptrdiff_t part = 0; part < chunk_size / 16; ++part) {
            const __m128i bytes = load(chunk + 16 * part);
            const __m128i space = _mm_or_si128(bytes_in_range(bytes, '\t', '\r' - '\t'),
                                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
            const __m128i digit = bytes_in_range(bytes, '0', '9' - '0');
            spaces_or_digits = _mm_and_si128(spaces_or_digits, _mm_or_si128(space, digit));
            const auto shift = 16 * part;
            masks.spaces |= mask(space) << shift;
            masks.line_feeds |= mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))) << shift;
        }
        masks.only_digits_and_spaces = _mm_movemask_epi8(spaces_or_digits) == 0xFFFF;
        return masks;
    }

    [[AGE_REPORT_SSE2_TARGET]] static bool
    classify_digits_and_line_feeds(const char* chunk, chunk_masks& masks) noexcept
    {
        using namespace sse2_detail;
        __m128i digits_or_line_feeds = _mm_set1_epi8(-1);
        std::uint64_t digits = 0;
        for (std::ptrdiff_t part = 0; part < chunk_size / 16; ++part) {
            const __m128i bytes = load(chunk + 16 * part);
            const __m128i digit = bytes_in_range(bytes, '0', '9' - '0');
            digits_or_line_feeds =
                _mm_and_si128(digits_or_line_feeds,
                              _mm_or_si128(digit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
            digits |= mask(digit) << (16 * part);
        }
        masks.spaces = ~digits;
        masks.line_feeds = ~digits;
        masks.only_digits_and_spaces = true;
        return _mm_movemask_epi8(digits_or_line_feeds) == 0xFFFF;
    }

    template <bool with_hundreds = true>
    [[AGE_REPORT_SSE2_TARGET]] static void short_values(const char* chunk,
                                                        short_integer_values& values) noexcept
    {
        using namespace sse2_detail;
        for (std::ptrdiff_t part = 0; part < chunk_size / 16; ++part) {
            const char* at = chunk + 16 * part;
            const __m128i units = digit_values(at - 1);
            const __m128i before = digit_values(at - 2);
            const __m128i has_tens = is_digit_value(before);
            const __m128i tens = _mm_and_si128(before, has_tens);
            // Ten times, as 8 + 2 times: no byte exceeds 90, so no bit crosses into
            // the next byte of the 16-bit lanes that the shift works on.
            const __m128i ten_tens =
                _mm_add_epi8(_mm_slli_epi16(tens, 3), _mm_add_epi8(tens, tens));
            __m128i value = _mm_add_epi8(units, ten_tens);
            if constexpr (with_hundreds) {
                const __m128i two_before = digit_values(at - 3);
                const __m128i has_hundreds = _mm_and_si128(has_tens, is_digit_value(two_before));
                const __m128i hundreds = _mm_and_si128(two_before, has_hundreds);
                const __m128i one_hundred =
                    _mm_and_si128(_mm_cmpeq_epi8(hundreds, _mm_set1_epi8(1)), _mm_set1_epi8(100));
                // From two hundreds on, all ones: the overflow mark.
                const __m128i over = _mm_cmpgt_epi8(hundreds, _mm_set1_epi8(1));
                value = _mm_or_si128(_mm_add_epi8(value, one_hundred), over);
            }
            _mm_store_si128(reinterpret_cast<__m128i*>(values.values.data()) + part, value);
        }
    }
};
