#include "age_report.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct mode_case {
    const char* name;
    std::vector<std::int32_t> sorted;
    std::optional<std::int32_t> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const mode_case& c, std::ostream* out) { *out << c.name; }

class MostFrequentAge : public testing::TestWithParam<mode_case> {};

TEST_P(MostFrequentAge, NamesTheLongestRunSmallestFirst)
{
    const auto& ages = GetParam().sorted;
    EXPECT_EQ(most_frequent_age(ages.data(), static_cast<std::int32_t>(ages.size())),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MostFrequentAge,
    testing::Values(mode_case{"none_kept", {}, std::nullopt}, mode_case{"single", {42}, 42},
                    mode_case{"all_distinct_gives_smallest", {18, 45, 90}, 18},
                    mode_case{"tie_gives_smallest", {5, 5, 7, 7}, 5},
                    mode_case{"later_longer_run_wins", {1, 1, 2, 2, 2}, 2},
                    mode_case{"longest_run_in_the_middle", {3, 4, 4, 4, 9, 9}, 4},
                    mode_case{"run_at_the_end", {0, 1, 130, 130}, 130}),
    [](const testing::TestParamInfo<mode_case>& info) { return info.param.name; });

}  // namespace
