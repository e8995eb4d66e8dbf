// The huge-page hint where the system offers no way to ask: nothing to do.
#include "huge_pages.h"

void prefer_huge_pages(void*, std::size_t) noexcept {}
