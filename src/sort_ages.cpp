#include "age_report.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr std::size_t age_slots = oldest_age - youngest_age + 1;

// Several tallies, taken in turn, so that a run of equal ages does not make each
// increment wait for the one before it.
constexpr std::size_t tally_ways = 4;

using age_tally = std::array<std::array<std::int32_t, age_slots>, tally_ways>;

// Counts each age into `tally`. Returns false, with the tally incomplete, at the
// first value that is not an age.
bool tally_ages(const std::int32_t* ages, std::int32_t count, age_tally& tally) noexcept
{
    std::int32_t i = 0;
    for (; i + static_cast<std::int32_t>(tally_ways) <= count;
         i += static_cast<std::int32_t>(tally_ways)) {
        for (std::size_t way = 0; way < tally_ways; ++way) {
            const std::int32_t age = ages[i + static_cast<std::int32_t>(way)];
            if (!is_age(age))
                return false;
            ++tally[way][static_cast<std::size_t>(age - youngest_age)];
        }
    }
    for (; i < count; ++i) {
        if (!is_age(ages[i]))
            return false;
        ++tally[0][static_cast<std::size_t>(ages[i] - youngest_age)];
    }
    return true;
}

}  // namespace

// Ages take only age_slots values, so counting them and writing each one out as
// often as it occurred sorts in linear time on a table of fixed size. Anything
// else falls back to std::sort, introsort: O(n log n) in the worst case, in
// place. Equal ints cannot be told apart, so stability cannot show either way.
void sort_ages(std::int32_t* ages, std::int32_t count) noexcept
{
    if (count < 2)
        return;
    age_tally tally{};
    if (!tally_ages(ages, count, tally)) {
        std::sort(ages, ages + count);
        return;
    }
    std::int32_t* out = ages;
    for (std::size_t slot = 0; slot < age_slots; ++slot) {
        std::int32_t occurrences = 0;
        for (const auto& way : tally)
            occurrences += way[slot];
        out = std::fill_n(out, occurrences, static_cast<std::int32_t>(slot) + youngest_age);
    }
}
