// The x86-64 kernel for processors with AVX-512 (F, BW and VBMI2: Intel's
// server processors from Ice Lake on, AMD from Zen 4 on): a whole chunk in one
// 64-byte vector, and the kept values of a chunk packed into place with one
// compress instead of a store for each. Its functions carry their own target,
// so a build for any x86-64 has them; the reader runs on them only where
// runs_on says this processor can.
//
// A test build may define AGE_REPORT_AVX512_EMULATION as the path of a header
// that gives the same intrinsics in portable code: the kernel is then compiled
// over those, without a target, and runs on any processor, so that its logic
// is tested on every CI run whatever the machine (doc/design.md).
#pragma once

#include "chunk.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(AGE_REPORT_AVX512_EMULATION)
#include AGE_REPORT_AVX512_EMULATION
#define AGE_REPORT_AVX512_TARGET
#else
#include <immintrin.h>
// The instructions the kernel may use, which runs_on checks for, and with
// which the reader that runs on it is compiled: BMI1, BMI2 and POPCNT for its
// bit masks too, which every processor with AVX-512 has.
#define AGE_REPORT_AVX512_TARGET gnu::target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")
#endif

namespace avx512_detail {

[[AGE_REPORT_AVX512_TARGET]] inline __m512i load(const void* at) noexcept
{
    return _mm512_loadu_si512(at);
}

// Bit i for each byte i of `bytes` from `low` to `low + span`: the bytes whose
// distance above low, taken unsigned, is no more than span.
[[AGE_REPORT_AVX512_TARGET]] inline __mmask64 bytes_in_range(__m512i bytes, char low,
                                                             char span) noexcept
{
    return _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(low)),
                                  _mm512_set1_epi8(span));
}

[[AGE_REPORT_AVX512_TARGET]] inline __mmask64 bytes_equal(__m512i bytes, char c) noexcept
{
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
}

}  // namespace avx512_detail

struct avx512_kernel {
    static constexpr const char* name = "avx512";
    static constexpr short_value_store value_store = short_value_store::packed;

#if defined(AGE_REPORT_AVX512_EMULATION)
    static constexpr bool on_every_processor = true;
#else
    static constexpr bool on_every_processor = false;
#endif
    static constexpr bool runs_on(const processor_features& cpu) noexcept
    {
        return on_every_processor || (cpu.avx512f && cpu.avx512bw && cpu.avx512vbmi2 && cpu.bmi1 &&
                                      cpu.bmi2 && cpu.popcnt);
    }

    [[AGE_REPORT_AVX512_TARGET]] static chunk_masks classify(const char* chunk) noexcept
    {
        using namespace avx512_detail;
        const __m512i bytes = load(chunk);
        const __mmask64 spaces = bytes_in_range(bytes, '\t', '\r' - '\t') | bytes_equal(bytes, ' ');
        const __mmask64 digits = bytes_in_range(bytes, '0', '9' - '0');
        return {spaces, bytes_equal(bytes, '\n'), (spaces | digits) == ~std::uint64_t{0}};
    }

    [[AGE_REPORT_AVX512_TARGET]] static bool
    classify_digits_and_line_feeds(const char* chunk, chunk_masks& masks) noexcept
    {
        using namespace avx512_detail;
        const __m512i bytes = load(chunk);
        const std::uint64_t digits = bytes_in_range(bytes, '0', '9' - '0');
        masks.spaces = ~digits;
        masks.line_feeds = ~digits;
        masks.only_digits_and_spaces = true;
        return (digits | bytes_equal(bytes, '\n')) == ~std::uint64_t{0};
    }

    template <bool with_hundreds = true>
    [[AGE_REPORT_AVX512_TARGET]] static void short_values(const char* chunk,
                                                          short_integer_values& values) noexcept
    {
        using namespace avx512_detail;
        const __m512i zero_digit = _mm512_set1_epi8('0');
        const __m512i nine = _mm512_set1_epi8(9);
        // As digit values; a byte that is not a digit ends up above nine.
        const __m512i units = _mm512_sub_epi8(load(chunk - 1), zero_digit);
        const __m512i before = _mm512_sub_epi8(load(chunk - 2), zero_digit);
        const __mmask64 has_tens = _mm512_cmple_epu8_mask(before, nine);
        const __m512i tens = _mm512_maskz_mov_epi8(has_tens, before);
        // Ten times, as 8 + 2 times: no byte exceeds 90, so no bit crosses into
        // the next byte of the 16-bit lanes that the shift works on.
        const __m512i ten_tens =
            _mm512_add_epi8(_mm512_slli_epi16(tens, 3), _mm512_add_epi8(tens, tens));
        __m512i value = _mm512_add_epi8(units, ten_tens);
        if constexpr (with_hundreds) {
            const __m512i two_before = _mm512_sub_epi8(load(chunk - 3), zero_digit);
            const __mmask64 has_hundreds = has_tens & _mm512_cmple_epu8_mask(two_before, nine);
            const __mmask64 one_hundred =
                has_hundreds & _mm512_cmpeq_epi8_mask(two_before, _mm512_set1_epi8(1));
            const __mmask64 over =
                has_hundreds & _mm512_cmpgt_epu8_mask(two_before, _mm512_set1_epi8(1));
            value = _mm512_mask_add_epi8(value, one_hundred, value, _mm512_set1_epi8(100));
            value = _mm512_mask_mov_epi8(value, over,
                                         _mm512_set1_epi8(static_cast<char>(short_value_overflow)));
        }
        _mm512_storeu_si512(values.values.data(), value);
    }

    template <std::uint8_t limit>
    [[AGE_REPORT_AVX512_TARGET]] static std::uint64_t
    values_at_most(const short_integer_values& values) noexcept
    {
        return _mm512_cmple_epu8_mask(avx512_detail::load(values.values.data()),
                                      _mm512_set1_epi8(static_cast<char>(limit)));
    }

    [[AGE_REPORT_AVX512_TARGET]] static std::size_t pack_marked(const short_integer_values& values,
                                                                std::uint64_t marked,
                                                                std::int32_t* slots) noexcept
    {
        // At most max_short_integers_per_chunk are marked, so the first 32
        // bytes of the packed vector hold them all.
        const __m512i packed =
            _mm512_maskz_compress_epi8(marked, avx512_detail::load(values.values.data()));
        const __m512i low =
            _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm512_maskz_extracti32x4_epi32(0xF, packed, 0));
        const __m512i high =
            _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm512_maskz_extracti32x4_epi32(0xF, packed, 1));
        _mm512_storeu_si512(slots, low);
        _mm512_storeu_si512(slots + 16, high);
        return static_cast<std::size_t>(std::popcount(marked));
    }
};
