#include "age_report.h"

#include <algorithm>
#include <cstdint>

namespace {

// The position after the run of equal values that starts at `start`. Gallops
// (steps of 1, 2, 4, ...) and then bisects, so a run of length L costs about
// 2 log2 L comparisons: a long run is not walked, and a run of one costs two.
std::int64_t run_end(const std::int32_t* sorted_ages, std::int64_t start, std::int64_t count)
{
    const std::int32_t value = sorted_ages[start];
    std::int64_t inside = start;  // known to hold `value`
    std::int64_t step = 1;
    while (step < count - inside && sorted_ages[inside + step] == value) {
        inside += step;
        step *= 2;
    }
    const std::int64_t beyond = std::min(inside + step, count);  // holds another value, or is count
    return std::upper_bound(sorted_ages + inside + 1, sorted_ages + beyond, value) - sorted_ages;
}

}  // namespace

std::optional<std::int32_t> most_frequent_age(const std::int32_t* sorted_ages,
                                              std::int32_t count) noexcept
{
    if (count <= 0)
        return std::nullopt;
    std::int32_t best = sorted_ages[0];
    std::int64_t best_run = 0;
    for (std::int64_t start = 0; start < count;) {
        const std::int64_t end = run_end(sorted_ages, start, count);
        // Strictly longer: an equally long later run holds a larger age.
        if (end - start > best_run) {
            best = sorted_ages[start];
            best_run = end - start;
        }
        start = end;
    }
    return best;
}
