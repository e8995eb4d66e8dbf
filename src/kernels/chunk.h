// What every scanning kernel does for the reader, one 64-byte chunk at a time.
// A kernel is a type with two static functions:
//
//   chunk_masks classify(const char* chunk)
//     marks the whitespace bytes and the line feeds among the chunk_size
//     bytes at `chunk` (bit i of each mask stands for chunk[i]), and tells
//     whether every one of them is whitespace or a digit;
//
//   void short_values(const char* chunk, short_integer_values& values)
//     for a chunk of nothing but whitespace and digits whose byte before,
//     chunk[-1], is whitespace: for each index i whose byte before, chunk[i - 1],
//     is a digit, the value of the up to three digits that end there, split as
//     last_two[i] (that digit plus ten times the digit before it, if chunk[i - 2]
//     is one) and hundreds[i] (chunk[i - 3], if it and chunk[i - 2] are both
//     digits; else 0). Other indices get values of no meaning. Reads the three
//     bytes before the chunk, and needs only the first of them to be whitespace.
//
// Whitespace is blank, tab, line feed, vertical tab, form feed and carriage
// return; digits are '0' to '9'. Every kernel gives the same results on every
// byte order; only its speed differs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::ptrdiff_t chunk_size = 64;

struct chunk_masks {
    std::uint64_t spaces = 0;
    std::uint64_t line_feeds = 0;
    bool only_digits_and_spaces = false;
};

struct short_integer_values {
    alignas(16) std::array<std::uint8_t, chunk_size> last_two;
    alignas(16) std::array<std::uint8_t, chunk_size> hundreds;
};
