// Reading a stream to its end in fixed-size blocks, each scanned for integers,
// after a UTF-8 byte order mark at its very start, or as UTF-16 text after a
// UTF-16 one; and the check for a UTF-32 one, which the caller makes first.
#pragma once

#include "../kernels/kernels.h"
#include "chunk_scan.h"
#include "integer_tokens.h"
#include "utf16_text.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>

inline constexpr std::size_t read_block_size = std::size_t{1} << 16;

enum class read_status {
    complete,        // the whole stream was scanned
    unreadable,      // nothing could be read at all
    read_error,      // a read failed after part of the stream had been read
    not_an_integer,  // the scanner describes the offending token
    stopped,         // on_integer asked to stop
    // UTF-16 text that ends in the middle of a code unit: an odd number of bytes
    ends_mid_character,
    // not read: the stream starts with a UTF-32 byte order mark (see
    // starts_with_utf32_byte_order_mark; read_integers never returns it)
    utf32_text,
};

// The UTF-8 encoding of U+FEFF, which Windows editors and spreadsheet exports
// put at the start of text files to mark them as UTF-8.
inline constexpr std::array<unsigned char, 3> utf8_byte_order_mark{0xEF, 0xBB, 0xBF};

// The number of bytes of a whole UTF-8 byte order mark at the start of
// [first, last): 3 or 0.
inline std::size_t byte_order_mark_size(const char* first, const char* last) noexcept
{
    const auto size = utf8_byte_order_mark.size();
    if (static_cast<std::size_t>(last - first) < size)
        return 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(first[i]) != utf8_byte_order_mark[i])
            return 0;
    }
    return size;
}

// The bytes of a UTF-32 byte order mark, U+FEFF: FF FE 00 00 little-endian,
// 00 00 FE FF big-endian. Little-endian's starts as little-endian UTF-16's.
inline constexpr std::array<unsigned char, 4> utf32_little_endian_mark{0xFF, 0xFE, 0x00, 0x00};
inline constexpr std::array<unsigned char, 4> utf32_big_endian_mark{0x00, 0x00, 0xFE, 0xFF};

// Whether `in`, not yet read from, starts with a UTF-32 byte order mark. It
// looks at the bytes that a peek brings into the stream's buffer and takes
// none of them, so that the reader then reads the stream from its first byte,
// and meets again whatever end or failure the peek met: a failed peek leaves
// the stream bad, whether the stream buffer threw (libstdc++'s file buffer
// on a read error) or reported the end with errno at EIO (libc++'s), so that
// the reader meets the failure even where a second read would give bytes. A
// stream whose buffer
// holds fewer than four bytes after the peek, a shorter file or a pipe whose
// writer gave fewer at first, is taken not to start with one. The caller does
// this once, before read_integers, whose loop is then compiled as without it
// (doc/design.md, "Text in UTF-16").
inline bool starts_with_utf32_byte_order_mark(std::istream& in)
{
    errno = 0;
    const std::istream::int_type first = in.peek();
    if (first == std::istream::traits_type::eof()) {
        if (errno == EIO)
            in.setstate(std::ios_base::badbit);
        else if (!in.bad())
            in.clear();
        return false;
    }
    if (first != utf32_little_endian_mark[0] && first != utf32_big_endian_mark[0])
        return false;
    std::streambuf& buffer = *in.rdbuf();
    std::array<unsigned char, 4> start{};
    if (buffer.in_avail() < static_cast<std::streamsize>(start.size()))
        return false;
    // Taken from the buffer, so each can be given back.
    for (unsigned char& byte : start)
        byte = static_cast<unsigned char>(buffer.sbumpc());
    for (std::size_t i = 0; i < start.size(); ++i)
        buffer.sungetc();
    return start == utf32_little_endian_mark || start == utf32_big_endian_mark;
}

namespace reader_detail {

// One read of up to a block from the stream.
struct block_read {
    std::size_t size = 0;  // the bytes it put in the block
    bool failed = false;   // the read failed (see read_integers)
    bool at_end = false;   // the stream ended with these bytes
};

// Reads the next block of `in`, which has given `bytes_before` bytes so far.
inline block_read read_block(std::istream& in, std::array<char, read_block_size>& block,
                             std::uint64_t bytes_before, std::optional<std::uint64_t> expected_size)
{
    // istream::read turns a throwing stream buffer (libstdc++'s file buffer
    // on a directory, say) into the bad bit.
    errno = 0;
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    const bool ended_short = in.eof() && expected_size && bytes_before + got < *expected_size;
    const bool ended_in_error = in.eof() && errno == EIO;
    return {got, in.bad() || ended_short || ended_in_error, in.eof()};
}

// The read status of a scan that ended before the end of the stream.
inline read_status stopped_scan(scan_status status) noexcept
{
    return status == scan_status::not_an_integer ? read_status::not_an_integer
                                                 : read_status::stopped;
}

// The rest of read_integers for a stream that starts with a UTF-16 byte order
// mark, in the `order` it names: `block` holds the first block as `read` read
// it, mark included. Each block's code units are turned into UTF-8 (see
// reader/utf16_text.h), which is scanned as any other text is, and `s` is
// marked as scanning that text rather than the stream's own bytes. A UTF-8
// byte order mark in that text is not skipped: it is a character like any
// other there.
template <class Kernel, class OnInteger>
read_status read_utf16_integers(std::istream& in, std::array<char, read_block_size>& block,
                                block_read read, utf16_byte_order order, token_scanner& s,
                                OnInteger& on_integer, std::optional<std::uint64_t> expected_size)
{
    std::array<char, utf8_size_bound(read_block_size)> text;
    utf16_decoder decoder{order};
    s.scans_utf16_text = true;
    const char* first = block.data() + utf16_byte_order_mark_size;
    std::uint64_t bytes_read = 0;
    for (;;) {
        bytes_read += read.size;
        char* text_end = convert_utf16(decoder, first, block.data() + read.size, text.data());
        // Half a code unit at the end leaves open whether a high surrogate
        // before it had its low one.
        if (read.at_end && !decoder.has_half_unit)
            text_end = finish_utf16(decoder, text_end);
        scan_status status = scan_bytes<Kernel>(s, text.data(), text_end, on_integer);
        if (status != scan_status::more)
            return stopped_scan(status);
        if (read.at_end) {
            if (decoder.has_half_unit)
                return read_status::ends_mid_character;
            status = finish_scan(s, on_integer);
            return status == scan_status::more ? read_status::complete : stopped_scan(status);
        }
        read = read_block(in, block, bytes_read, expected_size);
        if (read.failed)
            return read_status::read_error;
        first = block.data();
    }
}

}  // namespace reader_detail

// Reads `in` to its end in blocks of read_block_size bytes and scans them,
// after a UTF-8 byte order mark at the very start, which is skipped. A stream
// that starts with a UTF-16 byte order mark is read as that text instead.
// Some stream buffers (libc++'s file buffer) report a read error as the end of
// the stream, so an end is a failed read too when it comes before
// `expected_size` bytes, the stream's size when it is known (a regular
// file's), or when the read that met it left errno at EIO, the error of a
// read that failed (a file under /proc that has no size to compare).
template <class Kernel = build_kernel, class OnInteger>
read_status read_integers(std::istream& in, token_scanner& s, OnInteger on_integer,
                          std::optional<std::uint64_t> expected_size = std::nullopt)
{
    using reader_detail::stopped_scan;
    std::array<char, read_block_size> block;
    std::uint64_t bytes_read = 0;
    for (;;) {
        const reader_detail::block_read read =
            reader_detail::read_block(in, block, bytes_read, expected_size);
        if (read.failed)
            return bytes_read + read.size == 0 ? read_status::unreadable : read_status::read_error;
        const char* first = block.data();
        const char* const last = first + read.size;
        if (bytes_read == 0) {
            if (const std::optional<utf16_byte_order> order = utf16_byte_order_of(first, last))
                return reader_detail::read_utf16_integers<Kernel>(in, block, read, *order, s,
                                                                  on_integer, expected_size);
            first += byte_order_mark_size(first, last);
        }
        bytes_read += read.size;
        scan_status status = scan_bytes<Kernel>(s, first, last, on_integer);
        if (status == scan_status::more && read.at_end)
            status = finish_scan(s, on_integer);
        if (status != scan_status::more)
            return stopped_scan(status);
        if (read.at_end)
            return read_status::complete;
    }
}
