// Text in UTF-16, as Windows PowerShell and Excel write it, turned into UTF-8
// a block at a time, so that the scan reads it exactly as it reads the same
// text in UTF-8: the same token rules, the same kernels, the same line count
// and the same quoting of a bad token.
//
// A code unit is read from its two bytes in the order the file's byte order
// mark names, never loaded in the processor's own order, so that a file reads
// the same on a little- and a big-endian processor. A surrogate pair becomes
// its character; a surrogate without its other half, which no character is,
// becomes U+FFFD, the replacement character, so that the message naming its
// token shows it as the escaped bytes of a valid character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

enum class utf16_byte_order { little_endian, big_endian };

// The bytes of a UTF-16 byte order mark, U+FEFF: FF FE little-endian, FE FF
// big-endian.
inline constexpr std::size_t utf16_byte_order_mark_size = 2;

// The byte order that a UTF-16 byte order mark at the start of [first, last)
// names, or nothing when the bytes do not start with one.
std::optional<utf16_byte_order> utf16_byte_order_of(const char* first, const char* last) noexcept;

// Everything the conversion must remember between blocks: half a code unit
// when a block ends in the middle of one, and a high surrogate whose low one
// has not come yet.
struct utf16_decoder {
    utf16_byte_order order = utf16_byte_order::little_endian;
    bool has_half_unit = false;
    unsigned char half_unit = 0;          // the first byte of that code unit
    std::uint16_t waiting_surrogate = 0;  // a high surrogate, or 0 for none
};

// The most UTF-8 bytes that convert_utf16 writes for `bytes` bytes of UTF-16,
// together with what finish_utf16 may write after them. Every code unit takes
// at most 3 (a pair takes 4 for its two), and a surrogate carried in from the
// block before may add the 3 of its U+FFFD.
constexpr std::size_t utf8_size_bound(std::size_t bytes) noexcept
{
    return 3 * ((bytes + 1) / 2) + 3;
}

// Converts the UTF-16 bytes [first, last), which continue whatever `decoder`
// converted before, to UTF-8 at `out`, which has room for
// utf8_size_bound(last - first) bytes, and returns the end of what it wrote.
// Half a code unit or a high surrogate at the end is kept in `decoder`.
char* convert_utf16(utf16_decoder& decoder, const char* first, const char* last,
                    char* out) noexcept;

// Ends the text: writes U+FFFD to `out` for a high surrogate still waiting for
// its low one, and returns the end of what it wrote. Half a code unit left in
// `decoder` is the caller's to report.
char* finish_utf16(utf16_decoder& decoder, char* out) noexcept;
