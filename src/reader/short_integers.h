// The bulk store: the short unsigned integers of a 64-byte chunk of nothing but
// digits and whitespace, handed to the sink in one go where it has room for
// them, or one at a time where it has not. Values are looked up by their last
// two bytes in a table, or taken from what the kernel works out for the whole
// chunk, whichever the kernel says costs less (kernels/chunk.h).
#pragma once

#include "../kernels/kernels.h"
#include "integer_tokens.h"

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A sink of integers (see scan_bytes) that keeps just those from 0 to
// Sink::largest_kept can also take the short unsigned integers of a chunk
// without a call for each one:
//   short_integer_slots(n) is where n values may be written one after another,
//     or nullptr when the sink has less room than that;
//   short_integers_written(end) takes the values before `end`.
// Values that are not kept are written too, and written over.
// Left as written: clang-format before 15 breaks a requires-expression apart.
// clang-format off
template <class Sink>
concept short_integer_sink =
    requires(Sink& sink, std::int32_t* slot) {
        { Sink::largest_kept } -> std::convertible_to<std::int32_t>;
        { sink.short_integer_slots(std::ptrdiff_t{}) } -> std::same_as<std::int32_t*>;
        sink.short_integers_written(slot);
    } && Sink::largest_kept < short_value_limit;
// clang-format on

namespace reader_detail {

// Two bytes of memory, from `at` on, as one 16-bit number in the processor's
// byte order: a single load.
inline std::uint16_t byte_pair_at(const unsigned char* at) noexcept
{
    std::uint16_t pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

// byte_pair_at of the bytes `first` and `second`, worked out.
constexpr std::uint16_t byte_pair(unsigned first, unsigned second) noexcept
{
    return static_cast<std::uint16_t>(
        std::endian::native == std::endian::little ? first | (second << 8) : (first << 8) | second);
}

// The value of one or two digits by the two bytes that end them, indexed by
// byte_pair: the second byte's digit, plus ten times the first's when the
// first is a digit too. 0 where the second byte is not a digit.
inline constexpr auto two_digit_values = [] {
    std::array<std::uint8_t, std::size_t{1} << 16> values{};
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = '0'; second <= '9'; ++second)
            values[byte_pair(first, second)] = static_cast<std::uint8_t>(
                (second - '0') +
                (is_digit(static_cast<unsigned char>(first)) ? 10 * (first - '0') : 0));
    }
    return values;
}();

// Writes value_at(i) for each bit i set in `mask`, in order, to `slots`,
// and returns how many. In groups of eight, so that the loop ends where the
// processor predicts it will; the last group writes value_at(chunk_size) to up
// to seven slots past the others, so value_at must take that index too. The
// index of no bit is left to std::countr_zero, which most processors find
// without a branch.
template <class ValueAt>
std::size_t store_in_groups(std::uint64_t mask, std::int32_t* slots, ValueAt value_at)
{
    constexpr int group = 8;
    const int count = std::popcount(mask);
    for (int first = 0; first < count; first += group) {
        for (int k = 0; k < group; ++k) {
            slots[first + k] = value_at(static_cast<std::size_t>(std::countr_zero(mask)));
            mask &= mask - 1;
        }
    }
    return static_cast<std::size_t>(count);
}

// Keeps those of the `count` values at `slots` that are at most `largest`, in
// order, at the front, and returns how many.
template <std::int32_t largest>
std::size_t keep_at_most(std::int32_t* slots, std::size_t count) noexcept
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t value = slots[i];
        slots[kept] = value;
        kept += value <= largest;
    }
    return kept;
}

// Writes the values of the integers of the chunk at `chunk` that end before the
// whitespace bytes set in the bit mask `ends` to `slots`, keeps those at most
// `largest` and returns how many it kept. `three_digit_ends` has the ends of the
// integers of three digits. Looks each value up by its last two bytes, which
// costs less than working out all 64 at once eight bytes at a time, and then
// adds the hundreds of the few integers of three digits: a branch for each
// integer on whether it has three would be mispredicted about once a chunk.
template <std::int32_t largest>
std::size_t store_short_integers_looked_up(const char* chunk, std::uint64_t ends,
                                           std::uint64_t three_digit_ends, std::int32_t* slots)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk);
    // Signed, since an integer that ends near the chunk's start starts before
    // it. Index chunk_size, for store_in_groups, reads the chunk's last two bytes.
    const auto last_two = [bytes](std::size_t end) {
        const auto at = static_cast<std::ptrdiff_t>(end);
        return std::int32_t{two_digit_values[byte_pair_at(bytes + at - 2)]};
    };
    const std::size_t count = store_in_groups(ends, slots, last_two);
    if (largest >= 99 && three_digit_ends == 0)
        return count;
    bool all_kept = largest >= 99;
    for (; three_digit_ends != 0; three_digit_ends &= three_digit_ends - 1) {
        const int end = std::countr_zero(three_digit_ends);
        std::int32_t& slot = slots[std::popcount(ends & ((std::uint64_t{1} << end) - 1))];
        slot += 100 * (bytes[end - 3] - '0');
        all_kept = all_kept && slot <= largest;
    }
    return all_kept ? count : keep_at_most<largest>(slots, count);
}

// The bit mask `mask` of a chunk lagged by `lag` (1 to 3) bytes, with the top
// bits of `mask_before`, the same mask of the 64 bytes before, moved in: bit i
// tells of the byte `lag` before byte i.
constexpr std::uint64_t lagged_mask(std::uint64_t mask, std::uint64_t mask_before, int lag) noexcept
{
    return (mask << lag) | (mask_before >> (64 - lag));
}

// Delivers the integers that end in the chunk at `chunk`, which holds nothing
// but whitespace (the bit mask `spaces`) and digits, to on_integer; false when
// it asks to stop. `digits_before` is the bit mask of the digits of the 64
// bytes before the chunk (of which it reads the last three): an integer of up
// to three digits may run into the chunk from there, and every integer that
// ends in the chunk, counting those digits, has at most three. One that runs
// on into the next chunk is left to it.
template <class Kernel, class OnInteger>
bool deliver_short_integers(const char* chunk, std::uint64_t spaces, std::uint64_t digits_before,
                            OnInteger& on_integer)
{
    const std::uint64_t digits = ~spaces;
    // Whitespace after a digit.
    const std::uint64_t ends = spaces & lagged_mask(digits, digits_before, 1);
    if constexpr (short_integer_sink<OnInteger>) {
        // One check of the room for the whole chunk, and neither a check nor a
        // branch for each value.
        if (std::int32_t* slots = on_integer.short_integer_slots(max_short_integers_per_chunk)) {
            constexpr std::int32_t largest = OnInteger::largest_kept;
            // The ends of integers of three digits. Without them every value
            // is below 100.
            const std::uint64_t three_digit_ends = ends & lagged_mask(digits, digits_before, 2) &
                                                   lagged_mask(digits, digits_before, 3);
            std::size_t count = 0;
            if constexpr (Kernel::value_store == short_value_store::looked_up) {
                count =
                    store_short_integers_looked_up<largest>(chunk, ends, three_digit_ends, slots);
            } else {
                const bool all_kept = largest >= 99 && three_digit_ends == 0;
                short_integer_values values;
                std::uint64_t kept = ends;
                if (all_kept) {
                    Kernel::template short_values<false>(chunk, values);
                } else {
                    Kernel::short_values(chunk, values);
                    kept &= Kernel::template values_at_most<largest>(values);
                }
                if constexpr (Kernel::value_store == short_value_store::packed) {
                    count = Kernel::pack_marked(values, kept, slots);
                } else {
                    // Index chunk_size, past the values, is taken as 0: its
                    // slots are written over.
                    count = store_in_groups(kept, slots, [&values](std::size_t i) {
                        return std::int32_t{values.values[i % std::size(values.values)]};
                    });
                }
            }
            on_integer.short_integers_written(slots + count);
            return true;
        }
    }
    short_integer_values values;
    Kernel::short_values(chunk, values);
    for (std::uint64_t left = ends; left != 0; left &= left - 1) {
        const auto end = static_cast<std::size_t>(std::countr_zero(left));
        std::int32_t value = values.values[end];
        // Only an integer of three digits reaches short_value_overflow.
        if (value == short_value_overflow)
            value = static_cast<std::int32_t>(capped_magnitude(chunk + end - 3, chunk + end));
        if (!on_integer(value))
            return false;
    }
    return true;
}

}  // namespace reader_detail
