// A hint to the operating system about large arrays of the program.
#pragma once

#include <cstddef>

// Asks for the whole 2 MiB pages inside [start, start + bytes) to be backed by
// huge pages where the system offers them (Linux transparent huge pages), so that
// first touching a large fresh array takes one page fault per 2 MiB instead of
// one per 4 KiB. Only a hint: memory contents and ownership do not change, and
// failure or an unsupported system changes nothing.
void prefer_huge_pages(void* start, std::size_t bytes) noexcept;
