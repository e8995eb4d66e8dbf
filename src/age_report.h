// Age statistics: the buffer that holds the kept ages, its growth, the sort
// and the scan for the most frequent age.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

inline constexpr std::int32_t initial_age_capacity = 2;

// The largest capacity a 32-bit signed count can address.
inline constexpr std::int32_t max_age_capacity = std::numeric_limits<std::int32_t>::max();

inline constexpr std::int32_t youngest_age = 0;
inline constexpr std::int32_t oldest_age = 130;

// Takes a 64-bit value so that integers beyond the 32-bit range can be asked too.
constexpr bool is_age(std::int64_t value) noexcept
{
    return value >= youngest_age && value <= oldest_age;
}

// The capacity after one growth: twice `capacity`, clamped at max_age_capacity so
// that the last growth before the limit still gains room instead of overflowing.
// Requires 0 < capacity < max_age_capacity.
constexpr std::int32_t next_age_capacity(std::int32_t capacity) noexcept
{
    return capacity > max_age_capacity / 2 ? max_age_capacity : capacity * 2;
}

// A new array of `capacity` uninitialised slots, or nullptr when there is not
// enough memory, as on a 32-bit system for any array of 2 GiB or more. Array
// allocation (new[]); a large array is aligned so that it can take huge pages
// whole, which is why it must be released with release_age_array and the same
// capacity. Requires capacity > 0.
std::int32_t* allocate_age_array(std::int32_t capacity) noexcept;

// Releases an array from allocate_age_array(capacity), or nothing for nullptr.
void release_age_array(std::int32_t* ages, std::int32_t capacity) noexcept;

// Moves the `capacity` ages of a full buffer into a new array of
// next_age_capacity(capacity) slots, releases `ages` (from allocate_age_array
// with this capacity) and stores the new capacity. The caller owns the
// returned array.
// Returns nullptr when the new array cannot be allocated or `capacity` is already
// max_age_capacity; `capacity` and `ages` are then untouched and still the caller's.
std::int32_t* grow_age_buffer(std::int32_t& capacity, std::int32_t* ages) noexcept;

enum class store_outcome { stored, dropped, buffer_at_limit, out_of_memory };

// Offers one integer read from the file to the buffer. A full buffer grows first,
// whatever the value, and then the value is stored when it is an age.
// A full buffer at max_age_capacity cannot grow: a value that is not an age is
// still dropped, an age gives buffer_at_limit. out_of_memory means the growth
// failed. In both failures the buffer is left as it was.
// Inline, because the reader calls it once for every integer in the file.
inline store_outcome store_if_age(std::int32_t*& ages, std::int32_t& capacity, std::int32_t& count,
                                  std::int64_t value) noexcept
{
    if (count >= capacity) {
        if (capacity >= max_age_capacity)
            return is_age(value) ? store_outcome::buffer_at_limit : store_outcome::dropped;
        std::int32_t* grown = grow_age_buffer(capacity, ages);
        if (grown == nullptr)
            return store_outcome::out_of_memory;
        ages = grown;
    }
    if (!is_age(value))
        return store_outcome::dropped;
    ages[count] = static_cast<std::int32_t>(value);
    ++count;
    return store_outcome::stored;
}

// Where `wanted` more ages can be written without growth: ages + count, or
// nullptr when the buffer has fewer free slots. A caller that stores many ages
// at once checks the room once, and then sets the count itself.
inline std::int32_t* free_age_slots(std::int32_t* ages, std::int32_t capacity, std::int32_t count,
                                    std::ptrdiff_t wanted) noexcept
{
    return capacity - count >= wanted ? ages + count : nullptr;
}

// Puts ages[0] to ages[count - 1] into ascending order in place, without heap
// allocation: in O(count) time when every value is an age, in O(count log count)
// otherwise. A count below 2 leaves the array alone.
void sort_ages(std::int32_t* ages, std::int32_t count) noexcept;

// The value with the longest run in an ascending array; the smallest such value
// on a tie. No value when count is 0.
std::optional<std::int32_t> most_frequent_age(const std::int32_t* sorted_ages,
                                              std::int32_t count) noexcept;
