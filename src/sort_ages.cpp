#include "age_report.h"
#include "simd.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#if AGE_REPORT_SSE2
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t age_slots = oldest_age - youngest_age + 1;

// One more slot than there are ages, where every value that is not an age is counted.
constexpr std::size_t outside_slot = age_slots;

// Several tallies, taken in turn, so that a run of equal ages does not make each
// increment wait for the one before it.
constexpr std::size_t tally_ways = 8;

using age_tally = std::array<std::array<std::int32_t, age_slots + 1>, tally_ways>;

constexpr std::size_t tally_slot(std::int32_t value) noexcept
{
    const std::uint32_t offset =
        static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(youngest_age);
    return offset < age_slots ? offset : outside_slot;
}

void tally_ages(const std::int32_t* ages, std::int32_t count, age_tally& tally) noexcept
{
    constexpr auto ways = static_cast<std::int32_t>(tally_ways);
    std::int32_t i = 0;
    for (; i + ways <= count; i += ways) {
        for (std::size_t way = 0; way < tally_ways; ++way)
            ++tally[way][tally_slot(ages[i + static_cast<std::int32_t>(way)])];
    }
    for (; i < count; ++i)
        ++tally[0][tally_slot(ages[i])];
}

// Writes `count` copies of `age` from `out` on and returns the end. Large runs
// bypass the cache: the sorted array is written once and then hardly read.
std::int32_t* fill_ages(std::int32_t* out, std::int32_t count, std::int32_t age) noexcept
{
#if AGE_REPORT_SSE2
    constexpr std::int32_t streamed_from = 1024;
    if (count >= streamed_from) {
        std::int32_t* const end = out + count;
        while (reinterpret_cast<std::uintptr_t>(out) % sizeof(__m128i) != 0)
            *out++ = age;
        const __m128i four = _mm_set1_epi32(age);
        for (; end - out >= 4; out += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out), four);
        std::fill(out, end, age);
        return end;
    }
#endif
    return std::fill_n(out, count, age);
}

}  // namespace

// Ages take only age_slots values, so counting them and writing each one out as
// often as it occurred sorts in linear time on a table of fixed size. An array
// holding anything else goes to std::sort, introsort: O(n log n) in the worst
// case, in place. Equal ints cannot be told apart, so stability cannot show.
void sort_ages(std::int32_t* ages, std::int32_t count) noexcept
{
    if (count < 2)
        return;
    age_tally tally{};
    tally_ages(ages, count, tally);
    for (const auto& way : tally) {
        if (way[outside_slot] != 0) {
            std::sort(ages, ages + count);
            return;
        }
    }
    std::int32_t* out = ages;
    for (std::size_t slot = 0; slot < age_slots; ++slot) {
        std::int32_t occurrences = 0;
        for (const auto& way : tally)
            occurrences += way[slot];
        out = fill_ages(out, occurrences, static_cast<std::int32_t>(slot) + youngest_age);
    }
#if AGE_REPORT_SSE2
    // Streamed stores are weakly ordered: make them visible before the array is read.
    _mm_sfence();
#endif
}
