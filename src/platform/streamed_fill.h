// Filling a long run of an array with one value without passing it through the
// cache, where the processor has stores that do so.
#pragma once

#include <cstdint>

// Writes `count` copies of `value` from `out` on and returns the end. Long runs
// bypass the cache where the processor can: the sorted array is written once
// and then hardly read. Call finish_streamed_fills before the array is read.
std::int32_t* fill_streamed(std::int32_t* out, std::int32_t count, std::int32_t value) noexcept;

// Makes every fill_streamed store visible to the loads that follow.
void finish_streamed_fills() noexcept;
