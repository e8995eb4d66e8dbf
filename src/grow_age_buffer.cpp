#include "age_report.h"
#include "platform/huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>

namespace {

// The size in bytes of an array of `capacity` ages, or nothing when no array
// that large can exist here: with a 32-bit size_t the product would wrap
// around at 4 GiB, and no object may be larger than ptrdiff_t can span.
std::optional<std::size_t> age_array_bytes(std::int32_t capacity) noexcept
{
    constexpr auto largest_object =
        static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    const std::uint64_t bytes = static_cast<std::uint64_t>(capacity) * sizeof(std::int32_t);
    if (bytes > largest_object)
        return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

// An array of a huge page or more starts on a huge-page boundary. Otherwise the
// allocator's header in front of it would leave its first and last huge page
// partly outside, and up to 4 MiB of each array would fault in 4 KiB at a time.
bool starts_on_huge_page(std::size_t bytes) noexcept
{
    const std::size_t huge_page = huge_page_size();
    return huge_page != 0 && bytes >= huge_page;
}

}  // namespace

std::int32_t* allocate_age_array(std::int32_t capacity) noexcept
{
    const std::optional<std::size_t> bytes = age_array_bytes(capacity);
    if (!bytes)
        return nullptr;
    if (!starts_on_huge_page(*bytes))
        return new (std::nothrow) std::int32_t[static_cast<std::size_t>(capacity)];
    void* storage = ::operator new[](*bytes, std::align_val_t{huge_page_size()}, std::nothrow);
    // The stores that fill the array touch every page of it; on a large one,
    // huge pages save most of the page faults.
    if (storage != nullptr)
        prefer_huge_pages(storage, *bytes);
    return static_cast<std::int32_t*>(storage);
}

void release_age_array(std::int32_t* ages, std::int32_t capacity) noexcept
{
    // An array too large to exist was never allocated, so `ages` is nullptr then.
    const std::optional<std::size_t> bytes = age_array_bytes(capacity);
    if (bytes && starts_on_huge_page(*bytes))
        ::operator delete[](ages, std::align_val_t{huge_page_size()});
    else
        delete[] ages;
}

std::int32_t* grow_age_buffer(std::int32_t& capacity, std::int32_t* ages) noexcept
{
    if (capacity >= max_age_capacity)
        return nullptr;
    const std::int32_t grown_capacity = next_age_capacity(capacity);
    std::int32_t* grown = allocate_age_array(grown_capacity);
    if (grown == nullptr)
        return nullptr;
    if (ages != nullptr)
        std::copy_n(ages, capacity, grown);
    release_age_array(ages, capacity);
    capacity = grown_capacity;
    return grown;
}
