#include "age_report.h"

#include <algorithm>

// std::sort is introsort: O(n log n) in the worst case, in place, no allocation.
// Equal ints cannot be told apart, so its lack of stability cannot show.
void sort_ages(std::int32_t* ages, std::int32_t count) noexcept
{
    if (count > 1)
        std::sort(ages, ages + count);
}
