// Huge pages where the system offers no way to ask for them: none.
#include "huge_pages.h"

std::size_t huge_page_size() noexcept { return 0; }

void prefer_huge_pages(void*, std::size_t) noexcept {}
