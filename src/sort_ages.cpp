#include "age_report.h"
#include "platform/streamed_fill.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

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
        out = fill_streamed(out, occurrences, static_cast<std::int32_t>(slot) + youngest_age);
    }
    finish_streamed_fills();
}
