#include "age_report.h"

#include <algorithm>
#include <new>

std::int32_t* grow_age_buffer(std::int32_t& capacity, std::int32_t* ages) noexcept
{
    if (capacity >= max_age_capacity)
        return nullptr;
    const std::int32_t grown_capacity = next_age_capacity(capacity);
    auto* grown = new (std::nothrow) std::int32_t[static_cast<std::size_t>(grown_capacity)];
    if (grown == nullptr)
        return nullptr;
    if (ages != nullptr)
        std::copy_n(ages, capacity, grown);
    capacity = grown_capacity;
    delete[] ages;
    return grown;
}

store_outcome store_if_age(std::int32_t*& ages, std::int32_t& capacity, std::int32_t& count,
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
