// The x86-64 kernel for processors with AVX2 (Intel's Core and Xeon processors
// from Haswell on, AMD's from Zen on): a chunk in two 32-byte vectors, and the kept values of a
// chunk packed into place eight bytes at a time with a byte shuffle looked up by their marks,
// instead of a store for each. Its functions carry their own target, so a build for any x86-64 has
// them; the reader runs on them only where runs_on says this processor can and the AVX-512 kernel
// cannot run.
#pragma once

#include "chunk.h"

#include <array>
#include <bit>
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

// For each marking of eight bytes with no two marks next to each other, the
// byte shuffle that moves the marked bytes, in order, to the front: the
// indices of the first four, the most such a marking has.
inline constexpr auto packing_shuffles = [] {
    std::array<std::uint32_t, 256> shuffles{};
    for (unsigned marks = 0; marks < 256; ++marks) {
        unsigned next = 0;
        for (unsigned byte = 0; byte < 8 && next < 4; ++byte) {
            if ((marks >> byte) & 1)
                shuffles[marks] |= byte << (8 * next++);
        }
    }
    return shuffles;
}();

}  // namespace avx2_detail

struct avx2_kernel {
    static constexpr const char* name = "avx2";
    static constexpr short_value_store value_store = short_value_store::packed;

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

    template <bool with_hundreds = true>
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
            if constexpr (with_hundreds) {
                const __m256i two_before = digit_values(at - 3);
                const __m256i has_hundreds =
                    _mm256_and_si256(has_tens, bytes_at_most(two_before, 9));
                const __m256i hundreds = _mm256_and_si256(two_before, has_hundreds);
                const __m256i one_hundred = _mm256_and_si256(
                    _mm256_cmpeq_epi8(hundreds, _mm256_set1_epi8(1)), _mm256_set1_epi8(100));
                // From two hundreds on, all ones: the overflow mark.
                const __m256i over = _mm256_cmpgt_epi8(hundreds, _mm256_set1_epi8(1));
                value = _mm256_or_si256(_mm256_add_epi8(value, one_hundred), over);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(values.values.data()) + part, value);
        }
    }

    template <std::uint8_t limit>
    [[AGE_REPORT_AVX2_TARGET]] static std::uint64_t
    values_at_most(const short_integer_values& values) noexcept
    {
        using namespace avx2_detail;
        const char* bytes = reinterpret_cast<const char*>(values.values.data());
        return mask(bytes_at_most(load(bytes), static_cast<char>(limit))) |
               mask(bytes_at_most(load(bytes + 32), static_cast<char>(limit))) << 32;
    }

    // No two marked indices are next to each other, so each eight bytes hold
    // at most four marked values, and four slots for each eight bytes, written
    // one after the other, reach no further than max_short_integers_per_chunk.
    [[AGE_REPORT_AVX2_TARGET]] static std::size_t pack_marked(const short_integer_values& values,
                                                              std::uint64_t marked,
                                                              std::int32_t* slots) noexcept
    {
        using avx2_detail::packing_shuffles;
        std::int32_t* next = slots;
        for (std::ptrdiff_t part = 0; part < chunk_size / 8; ++part) {
            const auto marks = static_cast<std::uint8_t>(marked >> (8 * part));
            const __m128i bytes =
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(values.values.data() + 8 * part));
            const __m128i shuffle = _mm_cvtsi32_si128(static_cast<int>(packing_shuffles[marks]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(next),
                             _mm_cvtepu8_epi32(_mm_shuffle_epi8(bytes, shuffle)));
            next += std::popcount(marks);
        }
        return static_cast<std::size_t>(next - slots);
    }
};
