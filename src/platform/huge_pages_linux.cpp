// Huge pages on Linux: transparent huge pages, asked for by madvise.
#include "huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

std::size_t huge_page_size() noexcept { return std::size_t{1} << 21; }

void prefer_huge_pages(void* start, std::size_t bytes) noexcept
{
    const std::uintptr_t huge_page = huge_page_size();
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    // The start rounds up and the end down: 4 MiB from address 3 MiB leaves 4 to 6 MiB, one page.
    const std::uintptr_t aligned_first = (first + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t aligned_last = (first + bytes) & ~(huge_page - 1);
    // With no whole page inside, the unsigned difference could wrap to an enormous length.
    if (aligned_first < aligned_last)
        madvise(static_cast<char*>(start) + (aligned_first - first), aligned_last - aligned_first,
                MADV_HUGEPAGE);
}
