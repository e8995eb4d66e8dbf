// Streamed fills on x86-64: SSE2's non-temporal stores.
#include "streamed_fill.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

std::int32_t* fill_streamed(std::int32_t* out, std::int32_t count, std::int32_t value) noexcept
{
    // Below this, the stores to align the start cost more than the cache saves.
    constexpr std::int32_t streamed_from = 1024;
    if (count < streamed_from)
        return std::fill_n(out, count, value);
    std::int32_t* const end = out + count;
    while (reinterpret_cast<std::uintptr_t>(out) % sizeof(__m128i) != 0)
        *out++ = value;
    const __m128i four = _mm_set1_epi32(value);
    for (; end - out >= 4; out += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), four);
    std::fill(out, end, value);
    return end;
}

// Streamed stores are weakly ordered.
void finish_streamed_fills() noexcept { _mm_sfence(); }
