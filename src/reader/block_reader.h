// Reading a stream to its end in fixed-size blocks, each scanned for integers,
// after a UTF-8 byte order mark at its very start.
#pragma once

#include "../kernels/kernels.h"
#include "chunk_scan.h"
#include "integer_tokens.h"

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

// Reads `in` to its end in blocks of read_block_size bytes and scans them,
// after a UTF-8 byte order mark at the very start, which is skipped.
// Some stream buffers (libc++'s file buffer) report a read error as the end of
// the stream, so an end is a failed read too when it comes before
// `expected_size` bytes, the stream's size when it is known (a regular
// file's), or when the read that met it left errno at EIO, the error of a
// read that failed (a file under /proc that has no size to compare).
template <class Kernel = build_kernel, class OnInteger>
read_status read_integers(std::istream& in, token_scanner& s, OnInteger on_integer,
                          std::optional<std::uint64_t> expected_size = std::nullopt)
{
    std::array<char, read_block_size> block;
    std::uint64_t bytes_read = 0;
    for (;;) {
        // istream::read turns a throwing stream buffer (libstdc++'s file buffer
        // on a directory, say) into the bad bit.
        errno = 0;
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        const bool ended_short = in.eof() && expected_size && bytes_read + got < *expected_size;
        const bool ended_in_error = in.eof() && errno == EIO;
        if (in.bad() || ended_short || ended_in_error)
            return bytes_read + got == 0 ? read_status::unreadable : read_status::read_error;
        const char* first = block.data();
        if (bytes_read == 0)
            first += byte_order_mark_size(first, first + got);
        bytes_read += got;
        scan_status status = scan_bytes<Kernel>(s, first, block.data() + got, on_integer);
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
