#include "age_report.h"
#include "platform/huge_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct capacity_case {
    std::int32_t capacity;
    std::int32_t next;
};

class NextAgeCapacity : public testing::TestWithParam<capacity_case> {};

TEST_P(NextAgeCapacity, DoublesUntilTheLastStepReachesTheLimit)
{
    EXPECT_EQ(next_age_capacity(GetParam().capacity), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(GrowthRule, NextAgeCapacity,
                         testing::Values(capacity_case{2, 4}, capacity_case{4, 8},
                                         capacity_case{1 << 29, 1 << 30},
                                         capacity_case{(1 << 30) - 1, 2147483646},
                                         capacity_case{1 << 30, max_age_capacity},
                                         capacity_case{max_age_capacity - 1, max_age_capacity}),
                         [](const testing::TestParamInfo<capacity_case>& instance) {
                             return "from_" + std::to_string(instance.param.capacity);
                         });

struct growth_case {
    std::int32_t growths;
    std::int32_t expected_capacity;
};

class GrowAgeBuffer : public testing::TestWithParam<growth_case> {};

// Each growth starts from a full buffer, as in the reader, so every value
// ever stored must survive every later move.
TEST_P(GrowAgeBuffer, KeepsEveryStoredAgeInOrder)
{
    std::int32_t capacity = initial_age_capacity;
    std::int32_t* ages = allocate_age_array(initial_age_capacity);
    ages[0] = 5;
    ages[1] = 9;
    std::vector<std::int32_t> stored{5, 9};
    for (std::int32_t g = 0; g < GetParam().growths; ++g) {
        if (g > 0) {
            while (static_cast<std::int32_t>(stored.size()) < capacity) {
                stored.push_back(static_cast<std::int32_t>(stored.size()) * 3);
                ages[stored.size() - 1] = stored.back();
            }
        }
        ages = grow_age_buffer(capacity, ages);
        ASSERT_NE(ages, nullptr);
    }
    EXPECT_EQ(capacity, GetParam().expected_capacity);
    EXPECT_EQ(std::vector<std::int32_t>(ages, ages + stored.size()), stored);
    release_age_array(ages, capacity);
}

// The last case grows to an array of 16 MiB, so that arrays smaller and larger
// than a huge page, which are allocated differently, are moved and released.
INSTANTIATE_TEST_SUITE_P(FromTwo, GrowAgeBuffer,
                         testing::Values(growth_case{1, 4}, growth_case{3, 16},
                                         growth_case{10, 2048}, growth_case{21, 1 << 22}),
                         [](const testing::TestParamInfo<growth_case>& instance) {
                             return std::to_string(instance.param.growths) + "_growths";
                         });

class AllocateAgeArray : public testing::TestWithParam<std::int32_t> {};

// Huge pages are backed only where a whole one lies inside the array, so an
// array of one huge page or more must start on a huge-page boundary.
TEST_P(AllocateAgeArray, LargeArraysStartOnAHugePage)
{
    const std::size_t huge_page = huge_page_size();
    if (huge_page == 0)
        GTEST_SKIP() << "this system has no huge pages to ask for";
    const auto huge_page_slots = static_cast<std::int32_t>(huge_page / sizeof(std::int32_t));
    const std::int32_t capacity = huge_page_slots * GetParam();
    std::int32_t* ages = allocate_age_array(capacity);
    ASSERT_NE(ages, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ages) % huge_page, 0U);
    // Written at both ends: the whole capacity is the caller's.
    ages[0] = 1;
    ages[capacity - 1] = 2;
    EXPECT_EQ(ages[0] + ages[capacity - 1], 3);
    release_age_array(ages, capacity);
}

INSTANTIATE_TEST_SUITE_P(HugePages, AllocateAgeArray, testing::Values(1, 2, 3, 16),
                         [](const testing::TestParamInfo<std::int32_t>& instance) {
                             return std::to_string(instance.param) + "_huge_pages";
                         });

// On a 32-bit system an array of 2^29 ages or more (2 GiB) cannot exist, and
// the size of 2^30 ages does not even fit in a size_t: the allocation must be
// refused, not wrapped around to a small array or thrown as bad_array_new_length.
class AllocateBeyondAddressSpace : public testing::TestWithParam<std::int32_t> {};

TEST_P(AllocateBeyondAddressSpace, GivesNullptr)
{
    if (sizeof(std::size_t) > 4)
        GTEST_SKIP() << "a 64-bit address space holds arrays of every capacity";
    EXPECT_EQ(allocate_age_array(GetParam()), nullptr);
}

TEST_P(AllocateBeyondAddressSpace, GrowthToItKeepsTheBuffer)
{
    if (sizeof(std::size_t) > 4)
        GTEST_SKIP() << "a 64-bit address space holds arrays of every capacity";
    // The growth that asks for GetParam() slots; the old array is never read
    // when the new one cannot be had.
    std::int32_t capacity = GetParam() == max_age_capacity ? 1 << 30 : GetParam() / 2;
    const std::int32_t before = capacity;
    std::int32_t sentinel = 7;
    EXPECT_EQ(grow_age_buffer(capacity, &sentinel), nullptr);
    EXPECT_EQ(capacity, before);
    EXPECT_EQ(sentinel, 7);
}

INSTANTIATE_TEST_SUITE_P(ThirtyTwoBit, AllocateBeyondAddressSpace,
                         testing::Values(1 << 29, 1 << 30, max_age_capacity),
                         [](const testing::TestParamInfo<std::int32_t>& instance) {
                             return std::to_string(instance.param) + "_slots";
                         });

TEST(GrowAgeBufferAtLimit, RefusesWithoutTouchingTheBuffer)
{
    std::int32_t capacity = max_age_capacity;
    std::int32_t sentinel = 7;
    EXPECT_EQ(grow_age_buffer(capacity, &sentinel), nullptr);
    EXPECT_EQ(capacity, max_age_capacity);
    EXPECT_EQ(sentinel, 7);
}

struct store_case {
    const char* name;
    std::int32_t capacity;
    std::int32_t count;
    std::int64_t value;
    store_outcome expected;
    std::int32_t expected_capacity;
    std::int32_t expected_count;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const store_case& c, std::ostream* out) { *out << c.name; }

class StoreIfAge : public testing::TestWithParam<store_case> {};

TEST_P(StoreIfAge, GrowsFirstThenKeepsOnlyAges)
{
    const store_case& c = GetParam();
    std::int32_t capacity = c.capacity;
    std::int32_t count = c.count;
    // At the limit the buffer is never read or written, so it need not exist.
    std::int32_t* ages = nullptr;
    if (c.capacity != max_age_capacity) {
        ages = allocate_age_array(c.capacity);
        std::fill_n(ages, c.capacity, 0);
    }
    EXPECT_EQ(store_if_age(ages, capacity, count, c.value), c.expected);
    EXPECT_EQ(capacity, c.expected_capacity);
    EXPECT_EQ(count, c.expected_count);
    if (c.expected == store_outcome::stored) {
        EXPECT_EQ(ages[count - 1], c.value);
    }
    release_age_array(ages, capacity);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreIfAge,
    testing::Values(
        store_case{"youngest", 2, 0, 0, store_outcome::stored, 2, 1},
        store_case{"oldest", 2, 1, 130, store_outcome::stored, 2, 2},
        store_case{"below_range", 2, 0, -1, store_outcome::dropped, 2, 0},
        store_case{"above_range", 2, 0, 131, store_outcome::dropped, 2, 0},
        store_case{"beyond_32_bits", 2, 0, std::int64_t{1} << 32, store_outcome::dropped, 2, 0},
        store_case{"full_grows_for_an_age", 2, 2, 30, store_outcome::stored, 4, 3},
        store_case{"full_grows_even_for_a_dropped_value", 2, 2, 500, store_outcome::dropped, 4, 2},
        store_case{"at_limit_drops_a_non_age", max_age_capacity, max_age_capacity, 131,
                   store_outcome::dropped, max_age_capacity, max_age_capacity},
        store_case{"at_limit_refuses_an_age", max_age_capacity, max_age_capacity, 30,
                   store_outcome::buffer_at_limit, max_age_capacity, max_age_capacity}),
    [](const testing::TestParamInfo<store_case>& instance) { return instance.param.name; });

}  // namespace
