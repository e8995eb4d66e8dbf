// What every scanning kernel does for the reader, one 64-byte chunk at a time.
// A kernel is a type with these static members:
//
//   chunk_masks classify(const char* chunk)
//     the bit masks of the whitespace bytes and of the line feeds among the
//     chunk_size bytes at `chunk` (bit i of each mask stands for chunk[i]),
//     and whether every one of them is whitespace or a digit;
//
//   bool classify_digits_and_line_feeds(const char* chunk, chunk_masks& masks)
//     true, with the masks classify would give, for a chunk of nothing but
//     digits and line feeds, as every chunk of a file of one integer per line
//     is; false, with masks of no meaning, for any other chunk. It costs much
//     less than classify, which the scanner uses once a chunk of digits and
//     other whitespace has turned up;
//
//   template <bool with_hundreds = true>
//   void short_values(const char* chunk, short_integer_values& values)
//     for a chunk of nothing but whitespace and digits whose byte before,
//     chunk[-1], is whitespace, or whose three bytes before are all whitespace
//     or digits: for each index i whose byte before, chunk[i - 1], is a digit,
//     values.values[i] is the value of the up to three digits that end there
//     when it is below short_value_limit, and short_value_overflow when it is
//     not. Other indices get values of no meaning. Reads the three bytes
//     before the chunk.
//     Without hundreds, only the values of one or two digits are right: for a
//     chunk without integers of three digits, the usual one.
//
//   static constexpr short_value_store value_store
//     how the scanner stores a chunk's integers in bulk: looked_up, each value
//     looked up by its last two bytes; gathered, each taken from short_values
//     one at a time; or packed, short_values and then pack_marked. A kernel
//     with a compress instruction packs; the others name the one of the first
//     two that executes fewer instructions, as bench/kernel_instructions.sh
//     counts them. A kernel that does not look its values up also has
//
//   template <std::uint8_t limit>
//   std::uint64_t values_at_most(const short_integer_values& values)
//     bit i for each index i below chunk_size whose values.values[i] is no
//     more than limit;
//
//   and a kernel that packs them
//
//   std::size_t pack_marked(const short_integer_values& values,
//                           std::uint64_t marked, std::int32_t* slots)
//     writes values.values[i] for each index i marked, in order, to `slots`,
//     and returns how many. No two indices next to each other may be marked,
//     as no two ends of integers are, so at most max_short_integers_per_chunk
//     are; it may write that many slots, whatever the count;
//
//   static constexpr bool runs_on(const processor_features& cpu)
//     whether a processor with `cpu` can run the kernel: always, but for
//     kernels of instructions that only some processors of a kind have;
//
//   static constexpr bool on_every_processor
//     true when runs_on is true on every processor the build is for.
//
// Whitespace is blank, tab, line feed, vertical tab, form feed and carriage
// return; digits are '0' to '9'. Every kernel gives the same results on every
// byte order; only its speed differs.
#pragma once

#include "../platform/processor_features.h"

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::ptrdiff_t chunk_size = 64;

// A chunk holds at most this many integer ends: each needs a digit before it,
// so no two are next to each other.
inline constexpr std::ptrdiff_t max_short_integers_per_chunk = chunk_size / 2;

enum class short_value_store { looked_up, gathered, packed };

struct chunk_masks {
    std::uint64_t spaces = 0;
    std::uint64_t line_feeds = 0;
    bool only_digits_and_spaces = false;
};

// The values of short integers fit a byte when the large ones, which few uses
// keep, share one mark.
inline constexpr int short_value_limit = 200;
inline constexpr std::uint8_t short_value_overflow = 255;

struct short_integer_values {
    alignas(16) std::array<std::uint8_t, chunk_size> values;
};
