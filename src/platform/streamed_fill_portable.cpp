// Streamed fills where the processor has no stores that bypass the cache, or
// the build uses none: plain stores.
#include "streamed_fill.h"

#include <algorithm>

std::int32_t* fill_streamed(std::int32_t* out, std::int32_t count, std::int32_t value) noexcept
{
    return std::fill_n(out, count, value);
}

void finish_streamed_fills() noexcept {}
