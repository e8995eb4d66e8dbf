/*
 * Checks that most_frequent_age returns the value with the longest run in a sorted array, the
 * smallest such value on a tie, and no value for an empty array. Small cases carry answers written
 * by hand, while larger arrays are generated and compared with a separate count of each value.
 * Both kinds depend on ascending input, where equal values lie side by side.
 */
#include "age_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

struct mode_case {
    const char* name;
    // Must be ascending: equal values that are apart would count as separate runs.
    std::vector<std::int32_t> sorted;
    std::optional<std::int32_t> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const mode_case& c, std::ostream* out) { *out << c.name; }

class MostFrequentAge : public testing::TestWithParam<mode_case> {};

TEST_P(MostFrequentAge, NamesTheLongestRunSmallestFirst)
{
    const auto& ages = GetParam().sorted;
    // For the empty case data() may be null, so a count of 0 must keep the array from being read.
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
    [](const testing::TestParamInfo<mode_case>& instance) { return instance.param.name; });

struct runs_case {
    const char* name;
    std::size_t runs;
    // An upper bound for the random lengths, which no run need reach.
    std::size_t longest_run;
};

void PrintTo(const runs_case& c, std::ostream* out) { *out << c.name; }

class MostFrequentAgeRandomRuns : public testing::TestWithParam<runs_case> {};

// Runs of random lengths, checked against a plain count of every value.
TEST_P(MostFrequentAgeRandomRuns, AgreesWithCountingEveryValue)
{
    std::mt19937 random(static_cast<unsigned>(GetParam().runs * 31 + GetParam().longest_run));
    // The lower bound of 1 makes every value occur, so the map is never empty and max_element has
    // an element to return.
    std::uniform_int_distribution<std::size_t> run_length(1, GetParam().longest_run);
    std::vector<std::int32_t> sorted;
    std::map<std::int32_t, std::size_t> occurrences;
    for (std::int32_t value = 0; value < static_cast<std::int32_t>(GetParam().runs); ++value) {
        const std::size_t length = run_length(random);
        // Values are appended in rising order, so the array is sorted as built.
        sorted.insert(sorted.end(), length, value);
        occurrences[value] = length;
    }
    // The map iterates by rising value and max_element keeps the first of equal maxima, so lengths
    // 2, 3, 3 for the values 0, 1, 2 give 1.
    const auto most =
        std::max_element(occurrences.begin(), occurrences.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        });  // first of the longest
    EXPECT_EQ(most_frequent_age(sorted.data(), static_cast<std::int32_t>(sorted.size())),
              most->first);
}

INSTANTIATE_TEST_SUITE_P(Cases, MostFrequentAgeRandomRuns,
                         testing::Values(runs_case{"many_short_runs_with_ties", 5000, 3},
                                         runs_case{"runs_of_every_length", 2000, 300},
                                         runs_case{"few_long_runs", 131, 200000},
                                         runs_case{"one_long_run", 1, 3000000}),
                         [](const testing::TestParamInfo<runs_case>& instance) {
                             return instance.param.name;
                         });

}  // namespace
