// The x86-64 kernel for processors with AVX2 (Intel's Core and Xeon processors
// from Haswell on, AMD's from Zen on): a chunk in two 32-byte vectors. The
// scanner looks each short integer's value up by its last two bytes, as for
// SSE2: packing a chunk's values eight bytes at a time with byte shuffles took
// fewer instructions but no less time (doc/performance.md). Its functions carry
// their own target, so a build for any x86-64 has them; the reader runs on them
// only where runs_on says this processor can and the AVX-512 kernel cannot run.
#pragma once

#include "chunk.h"

#include <cstddef>
#include <cstdint>
#include <immintrin.h>

// The instructions the kernel may use, which runs_on checks for, and with
// which the reader that runs on it is compiled: BMI1, BMI2 and POPCNT for its
// bit masks too, which every processor with AVX2 has.
#define AGE_REPORT_AVX2_TARGET gnu::target("avx2,bmi,bmi2,popcnt")

namespace avx2_detail {

[[AGE_REPORT_AVX2_TARGET]] inline __m256i load(const char* at) noexcept
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// All ones in each byte of `values` that is no more than `limit`, both taken unsigned.
[[AGE_REPORT_AVX2_TARGET]] inline __m256i bytes_at_most(__m256i values, char limit) noexcept
{
    return _mm256_cmpeq_epi8(_mm256_min_epu8(values, _mm256_set1_epi8(limit)), values);
}

// All ones in each byte of `bytes` from `low` to `low + span`: the bytes whose
// distance above low, taken unsigned, is no more than span.
[[AGE_REPORT_AVX2_TARGET]] inline __m256i bytes_in_range(__m256i bytes, char low,
                                                         char span) noexcept
{
    return bytes_at_most(_mm256_sub_epi8(bytes, _mm256_set1_epi8(low)), span);
}

// The 32 bytes at `at` as digit values; a byte that is not a digit ends up above nine.
[[AGE_REPORT_AVX2_TARGET]] inline __m256i digit_values(const char* at) noexcept
{
    return _mm256_sub_epi8(load(at), _mm256_set1_epi8('0'));
}

// Bit i for each byte i of `marked` that is all ones, the others being 0.
[[AGE_REPORT_AVX2_TARGET]] inline std::uint64_t mask(__m256i marked) noexcept
{
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(marked))};
}

}  // namespace avx2_detail

struct avx2_kernel {
    static constexpr const char* name = "avx2";
    static constexpr short_value_store value_store = short_value_store::looked_up;

    static constexpr bool on_every_processor = false;
    static constexpr bool runs_on(const processor_features& cpu) noexcept
    {
        return cpu.avx2 && cpu.bmi1 && cpu.bmi2 && cpu.popcnt;
    }

    [[AGE_REPORT_AVX2_TARGET]] static chunk_masks classify(const char* chunk) noexcept
    {
        using namespace avx2_detail;
        chunk_masks masks;
        __m256i spaces_or_digits = _mm256_set1_epi8(-1);
        for (std::ptrdiff_t part = 0; part < chunk_size / 32; ++part) {
            const __m256i bytes = load(chunk + 32 * part);
            const __m256i space = _mm256_or_si256(bytes_in_range(bytes, '\t', '\r' - '\t'),
                                                  _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')));
            const __m256i digit = bytes_in_range(bytes, '0', '9' - '0');
            spaces_or_digits = _mm256_and_si256(spaces_or_digits, _mm256_or_si256(space, digit));
            const auto shift = 32 * part;
            masks.spaces |= mask(space) << shift;
            masks.line_feeds |= mask(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))) << shift;
        }
        masks.only_digits_and_spaces = _mm256_movemask_epi8(spaces_or_digits) == -1;
        return masks;
    }

    [[AGE_REPORT_AVX2_TARGET]] static bool
    classify_digits_and_line_feeds(const char* chunk, chunk_masks& masks) noexcept
    {
        using namespace avx2_detail;
        __m256i digits_or_line_feeds = _mm256_set1_epi8(-1);
        std::uint64_t digits = 0;
        for (std::ptrdiff_t part = 0; part < chunk_size / 32; ++part) {
            const __m256i bytes = load(chunk + 32 * part);
            const __m256i digit = bytes_in_range(bytes, '0', '9' - '0');
            digits_or_line_feeds = _mm256_and_si256(
                digits_or_line_feeds,
                _mm256_or_si256(digit, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))));
            digits |= mask(digit) << (32 * part);
        }
        masks.spaces = ~digits;
        masks.line_feeds = ~digits;
        masks.only_digits_and_spaces = true;
        return _mm256_movemask_epi8(digits_or_line_feeds) == -1;
    }

    [[AGE_REPORT_AVX2_TARGET]] static void short_values(const char* chunk,
                                                        short_integer_values& values) noexcept
    {
        using namespace avx2_detail;
        for (std::ptrdiff_t part = 0; part < chunk_size / 32; ++part) {
            const char* at = chunk + 32 * part;
            const __m256i units = digit_values(at - 1);
            const __m256i before = digit_values(at - 2);
            const __m256i has_tens = bytes_at_most(before, 9);
            const __m256i tens = _mm256_and_si256(before, has_tens);
            // Ten times, as 8 + 2 times: no byte exceeds 90, so no bit crosses into
            // the next byte of the 16-bit lanes that the shift works on.
            const __m256i ten_tens =
                _mm256_add_epi8(_mm256_slli_epi16(tens, 3), _mm256_add_epi8(tens, tens));
            __m256i value = _mm256_add_epi8(units, ten_tens);
            const __m256i two_before = digit_values(at - 3);
            const __m256i has_hundreds = _mm256_and_si256(has_tens, bytes_at_most(two_before, 9));
            const __m256i hundreds = _mm256_and_si256(two_before, has_hundreds);
            const __m256i one_hundred = _mm256_and_si256(
                _mm256_cmpeq_epi8(hundreds, _mm256_set1_epi8(1)), _mm256_set1_epi8(100));
            // From two hundreds on, all ones: the overflow mark.
            const __m256i over = _mm256_cmpgt_epi8(hundreds, _mm256_set1_epi8(1));
            value = _mm256_or_si256(_mm256_add_epi8(value, one_hundred), over);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(values.values.data()) + part, value);
        }
    }
};
