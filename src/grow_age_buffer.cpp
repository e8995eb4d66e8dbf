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
