// Reading whitespace-separated decimal integers from a stream, in fixed-size
// blocks, with exact rules for what counts as an integer.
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
#include <istream>
#include <string>

inline constexpr std::size_t token_preview_size = 40;

// Magnitudes at or above this are outside the 32-bit range whatever the sign,
// so accumulation stops here.
inline constexpr std::uint64_t integer_magnitude_cap = std::uint64_t{1} << 32;

inline constexpr std::size_t read_block_size = std::size_t{1} << 16;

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
    bool well_formed = true;        // nothing but an optional sign and digits so far
    std::uint64_t magnitude = 0;    // saturates at integer_magnitude_cap
    std::size_t length = 0;         // bytes seen, counted up to token_preview_size + 1
    std::array<char, token_preview_size> preview{};
};

enum class scan_status { more, not_an_integer, stopped };

namespace integer_tokens_detail {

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
    if (c >= '0' && c <= '9') {
        const std::uint64_t grown = s.magnitude * 10 + (c - '0');
        s.magnitude = grown < integer_magnitude_cap ? grown : integer_magnitude_cap;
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

}  // namespace integer_tokens_detail

// Scans the bytes [first, last), which continue whatever was scanned before, and
// calls on_integer(std::int64_t) for each integer token that ends inside them;
// on_integer returns false to stop the scan. A token still open at `last` is
// carried in `s`. Returns not_an_integer as soon as a token is known not to be
// one (at its end, or once it is longer than the preview), with `s` describing it.
template <class OnInteger>
scan_status scan_bytes(token_scanner& s, const char* first, const char* last,
                       OnInteger& on_integer)
{
    for (const char* p = first; p != last; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (is_token_space(c)) {
            const scan_status status = integer_tokens_detail::end_token(s, on_integer);
            if (status != scan_status::more)
                return status;
            if (c == '\n')
                ++s.line;
            continue;
        }
        integer_tokens_detail::take_token_byte(s, c);
        if (!s.well_formed && s.length > token_preview_size)
            return scan_status::not_an_integer;
    }
    return scan_status::more;
}

// Ends the scan at the end of the input: a token still open there is complete.
template <class OnInteger>
scan_status finish_scan(token_scanner& s, OnInteger& on_integer)
{
    return integer_tokens_detail::end_token(s, on_integer);
}

// The current token as it appears in messages: in double quotes, its first
// token_preview_size bytes, then "..." when it is longer; bytes outside
// printable ASCII as \xHH, '"' as \" and '\' as \\.
std::string quote_token(const token_scanner& s);

enum class read_status {
    complete,        // the whole stream was scanned
    unreadable,      // the very first read failed
    read_error,      // a later read failed
    not_an_integer,  // the scanner describes the offending token
    stopped,         // on_integer asked to stop
};

// Reads `in` to its end in blocks of read_block_size bytes and scans them.
template <class OnInteger>
read_status read_integers(std::istream& in, token_scanner& s, OnInteger on_integer)
{
    std::array<char, read_block_size> block;
    bool first_read = true;
    for (;;) {
        // istream::read turns a throwing stream buffer (libstdc++'s file buffer
        // on a directory, say) into the bad bit.
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (in.bad())
            return first_read ? read_status::unreadable : read_status::read_error;
        first_read = false;
        scan_status status =
            scan_bytes(s, block.data(), block.data() + in.gcount(), on_integer);
        if (status == scan_status::more && in.eof())
            status = finish_scan(s, on_integer);
        if (status == scan_status::not_an_integer)
            return read_status::not_an_integer;
        if (status == scan_status::stopped)
            return read_status::stopped;
        if (in.eof())
            return read_status::complete;
    }
}
