#include "age_report.h"
#include "huge_pages.h"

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
    // The copy and the stores that follow touch every page of the new array;
    // on a large one, huge pages save most of the page faults.
    prefer_huge_pages(grown, static_cast<std::size_t>(grown_capacity) * sizeof *grown);
    if (ages != nullptr)
        std::copy_n(ages, capacity, grown);
    capacity = grown_capacity;
    delete[] ages;
    return grown;
}
