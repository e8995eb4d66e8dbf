#include "age_report.h"

std::optional<std::int32_t> most_frequent_age(const std::int32_t* sorted_ages,
                                              std::int32_t count) noexcept
{
    if (count <= 0)
        return std::nullopt;
    std::int32_t best = sorted_ages[0];
    std::int32_t best_run = 1;
    std::int32_t run = 1;
    for (std::int32_t i = 1; i < count; ++i) {
        run = sorted_ages[i] == sorted_ages[i - 1] ? run + 1 : 1;
        // Strictly longer: an equally long later run holds a larger age.
        if (run > best_run) {
            best = sorted_ages[i];
            best_run = run;
        }
    }
    return best;
}
