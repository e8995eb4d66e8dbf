// The scan of a block of bytes: whole 64-byte chunks through a kernel while
// they hold nothing but short integers and whitespace, each other integer
// token read straight from the bytes, and anything else left to the careful
// path of reader/integer_tokens.h.
#pragma once

#include "../kernels/kernels.h"
#include "integer_tokens.h"
#include "short_integers.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace reader_detail {

// The masks of the chunk at `chunk`. While `lines_first`, tries the kernel's
// classify for chunks of digits and line feeds first; a chunk of digits and
// other whitespace clears `lines_first`, since the text around it most likely
// holds more of it.
template <class Kernel>
chunk_masks classify_chunk(const char* chunk, bool& lines_first) noexcept
{
    chunk_masks masks;
    if (lines_first && Kernel::classify_digits_and_line_feeds(chunk, masks))
        return masks;
    masks = Kernel::classify(chunk);
    lines_first = lines_first && !masks.only_digits_and_spaces;
    return masks;
}

// Scans whole chunks from `p` while a chunk fits before `last`, where `last`
// follows a whitespace byte and `first` is the first readable byte. `p` must be
// at whitespace or at the start of a token. Takes the integers of chunks that
// hold nothing but short unsigned integers and whitespace, one chunk after
// the other, an integer that runs from one such chunk into the next being
// taken with the next. Stops at the first token of any other chunk, with `p`
// at the token, `line` counted up to it and `chunk_end` at the end of its
// chunk; otherwise stops with `p` and `chunk_end` at the first byte that no
// whole chunk took: the start of an integer that ran out of the last one
// taken, or else the first byte of the chunk that does not fit.
template <class Kernel, class OnInteger>
scan_status scan_chunks(const char* first, const char*& p, const char* last, std::uint64_t& line,
                        const char*& chunk_end, OnInteger& on_integer)
{
    bool lines_first = true;
    // The digits of the chunk before `p` when it was taken whole, 0 otherwise.
    // The next chunk starts right after it, so that where it starts does not
    // wait for the bit masks of the one before; up to three digits at its end
    // belong to an integer not handed on yet.
    std::uint64_t digits_before = 0;
    while (last - p >= chunk_size) {
        const chunk_masks masks = classify_chunk<Kernel>(p, lines_first);
        const std::uint64_t spaces = masks.spaces;
        // With nothing but digits and whitespace, and no integer longer than
        // three digits, every value is ready at the byte after its integer.
        const std::uint64_t digits = ~spaces;
        const std::uint64_t four_digits = digits & lagged_mask(digits, digits_before, 1) &
                                          lagged_mask(digits, digits_before, 2) &
                                          lagged_mask(digits, digits_before, 3);
        if (masks.only_digits_and_spaces && four_digits == 0 && p - first >= 3) {
            if (!deliver_short_integers<Kernel>(p, spaces, digits_before, on_integer))
                return scan_status::stopped;
            line += static_cast<std::uint64_t>(std::popcount(masks.line_feeds));
            digits_before = digits;
            p += chunk_size;
            continue;
        }
        const int carried = std::countl_one(digits_before);
        digits_before = 0;
        if (carried != 0) {
            // Back to the start of the integer that runs into this chunk, with
            // whitespace before it, as every chunk below starts.
            p -= carried;
            continue;
        }
        // The byte before the chunk is whitespace: the chunk starts at a token
        // or at whitespace, and every token that started before it was taken.
        const std::uint64_t starts = ~spaces & ((spaces << 1) | 1);
        if (starts != 0) {
            const int start = std::countr_zero(starts);
            line += static_cast<std::uint64_t>(
                std::popcount(masks.line_feeds & ((std::uint64_t{1} << start) - 1)));
            chunk_end = p + chunk_size;
            p += start;
            return scan_status::more;
        }
        line += static_cast<std::uint64_t>(std::popcount(masks.line_feeds));
        p += chunk_size;
    }
    p -= std::countl_one(digits_before);
    chunk_end = p;
    return scan_status::more;
}

}  // namespace reader_detail

// Scans the bytes [first, last), which continue whatever was scanned before, and
// calls on_integer(std::int64_t) for each integer token that ends inside them;
// on_integer returns false to stop the scan. A token still open at `last` is
// carried in `s`. Returns not_an_integer as soon as a token is known not to be
// one (at its end, or once it is longer than the preview), with `s` describing it.
// Kernel is the chunk scanner (see kernels/chunk.h); every one gives the same result.
template <class Kernel = build_kernel, class OnInteger>
scan_status scan_bytes(token_scanner& s, const char* first, const char* last, OnInteger& on_integer)
{
    using reader_detail::is_digit;
    using reader_detail::take_token_bytes;
    const char* p = first;
    if (s.in_token) {
        const scan_status status = take_token_bytes(s, p, last, on_integer);
        if (status != scan_status::more || p == last)
            return status;
    }
    // Every token that starts before `whole_tokens_end` ends at a whitespace
    // byte before it, so the loop below can walk a token without checking for
    // the end.
    const char* whole_tokens_end = last;
    while (whole_tokens_end != p &&
           !is_token_space(static_cast<unsigned char>(whole_tokens_end[-1])))
        --whole_tokens_end;
    // Kept in a register here, and put back into `s` before anything reads it there.
    std::uint64_t line = s.line;
    // The chunk scan leaves the rest of a chunk it cannot take to this loop, and
    // takes over again once the loop has passed the end of that chunk. At the top
    // of the loop, `p` is at whitespace or at a token that follows whitespace.
    const char* chunk_end = p;
    while (p != whole_tokens_end) {
        if (p >= chunk_end) {
            if (reader_detail::scan_chunks<Kernel>(first, p, whole_tokens_end, line, chunk_end,
                                                   on_integer) == scan_status::stopped)
                return scan_status::stopped;
            if (p == whole_tokens_end)
                break;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (is_token_space(c)) {
            line += c == '\n';
            ++p;
            continue;
        }
        const char* const digits = c == '-' || c == '+' ? p + 1 : p;
        const char* q = digits;
        std::uint64_t magnitude = 0;
        for (; is_digit(static_cast<unsigned char>(*q)); ++q)
            magnitude = magnitude * 10 + static_cast<unsigned char>(*q - '0');
        const auto end = static_cast<unsigned char>(*q);
        if (q == digits || !is_token_space(end)) {
            // Not an integer: the careful path takes it again for the message.
            s.line = line;
            const scan_status status = take_token_bytes(s, p, last, on_integer);
            if (status != scan_status::more)
                return status;
            continue;
        }
        if (q - digits > reader_detail::exact_digits)
            magnitude = reader_detail::capped_magnitude(digits, q);
        const auto value = static_cast<std::int64_t>(
            magnitude < integer_magnitude_cap ? magnitude : integer_magnitude_cap);
        if (!on_integer(c == '-' ? -value : value)) {
            s.line = line;
            return scan_status::stopped;
        }
        line += end == '\n';
        p = q + 1;
    }
    s.line = line;
    // What is left is the start of a token that may go on in the next block.
    return take_token_bytes(s, p, last, on_integer);
}
