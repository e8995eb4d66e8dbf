/*
 * Rounds the range inward to 2 MiB boundaries and advises the kernel on that part alone.
 */
#include "huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void prefer_huge_pages([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge_page = std::uintptr_t{1} << 21;
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned_first = (first + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t aligned_last = (first + bytes) & ~(huge_page - 1);
    // A range from 1 MiB to 1.5 MiB rounds to 2 MiB and 0, whose unsigned difference would wrap
    // around.
    if (aligned_first < aligned_last)
        madvise(reinterpret_cast<void*>(aligned_first), aligned_last - aligned_first,
                MADV_HUGEPAGE);
#endif
}
