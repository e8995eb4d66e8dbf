// The rules for what counts as an integer, and the byte-by-byte path that
// applies them to a token at a time: the careful path, which the fast scan
// leaves every token to that is not a plain integer (reader/chunk_scan.h).
//
// A token is a longest run of bytes other than blank, tab, line feed, vertical
// tab, form feed and carriage return. It is an integer when it is an optional
// '+' or '-' followed by one or more decimal digits and nothing else. An
// integer of any length is accepted; values beyond the 32-bit range come out
// clamped (see integer_magnitude_cap), never overflowed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t token_preview_size = 40;

// Magnitudes at or above this are outside the 32-bit range whatever the sign,
// so accumulation stops here.
inline constexpr std::uint64_t integer_magnitude_cap = std::uint64_t{1} << 32;

constexpr bool is_token_space(unsigned char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Everything the scan must remember between blocks. A token is never held
// whole: only its first token_preview_size bytes, for the error message.
struct token_scanner {
    std::uint64_t line = 1;        // line of the next byte, counting line feeds from 1
    std::uint64_t token_line = 0;  // line on which the current token starts
    bool in_token = false;
    bool negative = false;
    bool has_digits = false;
    bool well_formed = true;      // nothing but an optional sign and digits so far
    std::uint64_t magnitude = 0;  // saturates at integer_magnitude_cap
    std::size_t length = 0;       // bytes seen, counted up to token_preview_size + 1
    std::array<char, token_preview_size> preview{};
    // The bytes scanned are UTF-8 converted from the file's UTF-16, not the
    // file's own: the preview shows its characters, not its bytes.
    bool scans_utf16_text = false;
};

enum class scan_status { more, not_an_integer, stopped };

namespace reader_detail {

constexpr bool is_digit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

// `magnitude` (at most integer_magnitude_cap) with the decimal digit `c` appended,
// saturated at integer_magnitude_cap.
constexpr std::uint64_t append_digit(std::uint64_t magnitude, unsigned char c) noexcept
{
    const std::uint64_t grown = magnitude * 10 + static_cast<unsigned char>(c - '0');
    return grown < integer_magnitude_cap ? grown : integer_magnitude_cap;
}

inline void take_token_byte(token_scanner& s, unsigned char c) noexcept
{
    if (!s.in_token) {
        s.in_token = true;
        s.token_line = s.line;
        s.negative = false;
        s.has_digits = false;
        s.well_formed = true;
        s.magnitude = 0;
        s.length = 0;
    }
    const bool first = s.length == 0;
    if (s.length < token_preview_size)
        s.preview[s.length] = static_cast<char>(c);
    if (s.length <= token_preview_size)
        ++s.length;
    if (is_digit(c)) {
        s.magnitude = append_digit(s.magnitude, c);
        s.has_digits = true;
    } else if (first && (c == '+' || c == '-')) {
        s.negative = c == '-';
    } else {
        s.well_formed = false;
    }
}

template <class OnInteger>
scan_status end_token(token_scanner& s, OnInteger& on_integer)
{
    if (!s.in_token)
        return scan_status::more;
    if (!s.well_formed || !s.has_digits)
        return scan_status::not_an_integer;
    s.in_token = false;
    const auto magnitude = static_cast<std::int64_t>(s.magnitude);
    return on_integer(s.negative ? -magnitude : magnitude) ? scan_status::more
                                                           : scan_status::stopped;
}

// Any run of this many decimal digits fits in 64 bits.
inline constexpr std::ptrdiff_t exact_digits = 19;

// The magnitude of the digits [first, last), saturated at integer_magnitude_cap.
inline std::uint64_t capped_magnitude(const char* first, const char* last) noexcept
{
    std::uint64_t magnitude = 0;
    for (; first != last && magnitude < integer_magnitude_cap; ++first)
        magnitude = append_digit(magnitude, static_cast<unsigned char>(*first));
    return magnitude;
}

// Takes the current token's bytes from `p` on, one at a time, up to the token's
// end or `last`, and ends the token when its end is found. `p` is left at the
// byte after the last one taken.
template <class OnInteger>
scan_status take_token_bytes(token_scanner& s, const char*& p, const char* last,
                             OnInteger& on_integer)
{
    for (; p != last && !is_token_space(static_cast<unsigned char>(*p)); ++p) {
        take_token_byte(s, static_cast<unsigned char>(*p));
        if (!s.well_formed && s.length > token_preview_size)
            return scan_status::not_an_integer;
    }
    return p == last ? scan_status::more : end_token(s, on_integer);
}

}  // namespace reader_detail

// Ends the scan at the end of the input: a token still open there is complete.
template <class OnInteger>
scan_status finish_scan(token_scanner& s, OnInteger& on_integer)
{
    return reader_detail::end_token(s, on_integer);
}

// How many of the current token's bytes its preview holds, and messages show.
constexpr std::size_t shown_token_size(const token_scanner& s) noexcept
{
    return s.length < token_preview_size ? s.length : token_preview_size;
}

// Whether C is printable ASCII, space to '~': the bytes that a message shows
// as themselves (quote_token escapes '"' and '\' besides).
constexpr bool is_printable_ascii(unsigned char c) noexcept { return c >= 0x20 && c <= 0x7E; }

// The current token as it appears in messages: in double quotes, its first
// token_preview_size bytes, then "..." when it is longer; bytes outside
// printable ASCII as \xHH, '"' as \" and '\' as \\.
std::string quote_token(const token_scanner& s);
