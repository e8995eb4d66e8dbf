/*
 * Checks sort_ages by running it in place on a plain array and comparing the whole array with a
 * known answer. One group of cases carries its answers written out by hand, while the other draws
 * random values and takes its answer from std::sort. Both compare complete vectors, so a lost,
 * added or changed value fails just as a misplaced one does. The inputs include values on both
 * sides of 0 to 130, up to the extremes of 32 bits.
 */
#include "age_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct sort_case {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::int32_t> input;
    std::vector<std::int32_t> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const sort_case& c, std::ostream* out) { *out << c.name; }

class SortAges : public testing::TestWithParam<sort_case> {};

TEST_P(SortAges, OrdersAscendingInPlace)
{
    std::vector<std::int32_t> ages = GetParam().input;
    ages.push_back(-12345);  // a slot past the count, which must stay untouched
    // The count comes from the parameter, since `ages` is now one longer. For the empty case it is
    // 0, and data() points at the extra slot.
    sort_ages(ages.data(), static_cast<std::int32_t>(GetParam().input.size()));
    EXPECT_EQ(ages.back(), -12345);
    ages.pop_back();
    EXPECT_EQ(ages, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortAges,
    testing::Values(
        sort_case{"empty", {}, {}}, sort_case{"one", {42}, {42}},
        sort_case{"two_out_of_order", {9, 3}, {3, 9}},
        sort_case{"ascending", {1, 2, 3, 130}, {1, 2, 3, 130}},
        sort_case{"descending", {130, 64, 3, 0}, {0, 3, 64, 130}},
        sort_case{"duplicates_become_adjacent", {30, 20, 30, 20}, {20, 20, 30, 30}},
        sort_case{"all_equal", {7, 7, 7}, {7, 7, 7}},
        sort_case{"one_value_past_the_oldest_age", {130, 0, 7, 7, 131, 5}, {0, 5, 7, 7, 130, 131}},
        sort_case{"one_value_below_the_youngest_age", {-1, 130, 0, 64, 64}, {-1, 0, 64, 64, 130}},
        // Values are tallied eight ways: one outside value in
        // the last way, among full groups of eight.
        sort_case{"one_value_past_the_oldest_age_among_sixteen",
                  {9, 8, 7, 6, 5, 4, 3, 131, 9, 8, 7, 6, 5, 4, 3, 2},
                  {2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 131}},
        sort_case{"one_value_below_the_youngest_age_among_sixteen",
                  {9, 8, 7, 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, -1, 2},
                  {-1, 2, 2, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
        sort_case{"any_32_bit_values",
                  {INT_MAX, 0, INT_MIN, -1, 131, 5},
                  {INT_MIN, -1, 0, 5, 131, INT_MAX}}),
    [](const testing::TestParamInfo<sort_case>& instance) { return instance.param.name; });

struct random_case {
    // Also seeds the generator.
    std::int32_t count;
    // Both bounds are inclusive, as uniform_int_distribution takes them.
    std::int32_t low;
    std::int32_t high;
};

class SortAgesRandom : public testing::TestWithParam<random_case> {};

// Large inputs also show the time: a quadratic sort would not finish here.
TEST_P(SortAgesRandom, GivesTheSortedPermutation)
{
    // A fixed seed per case makes a failure repeatable with the same standard library.
    std::mt19937 random(static_cast<std::uint32_t>(GetParam().count));
    std::uniform_int_distribution<std::int32_t> value(GetParam().low, GetParam().high);
    std::vector<std::int32_t> ages(static_cast<std::size_t>(GetParam().count));
    for (auto& age : ages)
        age = value(random);
    // Copied before sort_ages runs, so the reference starts from the same unsorted draws.
    std::vector<std::int32_t> expected = ages;
    std::sort(expected.begin(), expected.end());
    sort_ages(ages.data(), GetParam().count);
    EXPECT_EQ(ages, expected);
}

// 1003 is 125 groups of eight and three left over, and 3 does not fill one group.
INSTANTIATE_TEST_SUITE_P(Sizes, SortAgesRandom,
                         testing::Values(random_case{1000, 0, 130}, random_case{1000000, 0, 130},
                                         random_case{1003, 0, 130}, random_case{3, 0, 130},
                                         random_case{100001, -1, 131},
                                         random_case{100000, INT_MIN, INT_MAX},
                                         random_case{100000, -200, 300}),
                         [](const testing::TestParamInfo<random_case>& instance) {
                             const auto bound = [](std::int32_t value) {
                                 // Widened before negating, because -INT_MIN overflows 32 bits;
                                 // INT_MIN gives "minus_2147483648".
                                 return value < 0 ? "minus_" + std::to_string(-std::int64_t{value})
                                                  : std::to_string(value);
                             };
                             // For example "100001_from_minus_1_to_131". The bounds keep the two
                             // cases of 100000 values apart.
                             return std::to_string(instance.param.count) + "_from_" +
                                    bound(instance.param.low) + "_to_" + bound(instance.param.high);
                         });

}  // namespace
