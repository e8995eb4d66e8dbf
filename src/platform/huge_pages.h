// Huge pages for the program's large arrays, where the system has them.
#pragma once

#include <cstddef>

// The size of the huge pages that prefer_huge_pages asks for, or 0 where the
// system offers no way to ask. An array that starts on a multiple of it can be
// covered by huge pages from its first byte to its last.
std::size_t huge_page_size() noexcept;

// Asks for the whole huge pages inside [start, start + bytes) to be backed by
// huge pages (Linux transparent huge pages), so that first touching a large
// fresh array takes one page fault per 2 MiB instead of one per 4 KiB. Only a
// hint: memory contents and ownership do not change, and failure or an
// unsupported system changes nothing.
void prefer_huge_pages(void* start, std::size_t bytes) noexcept;
