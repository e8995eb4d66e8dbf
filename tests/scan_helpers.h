// Helpers shared by the reader's tests and its fuzz target: scanning a text in
// blocks of chosen sizes, and what the standard formatted extraction makes of it.
#pragma once

#include "integer_tokens.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

inline bool fits_int32(std::int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

struct scan_result {
    std::vector<std::int64_t> values;
    scan_status status = scan_status::more;
    std::string quoted;  // the offending token, when status is not_an_integer
    std::uint64_t line = 0;

    bool operator==(const scan_result&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const scan_result& r)
{
    out << "values {";
    for (auto v : r.values)
        out << ' ' << v;
    return out << " } status " << static_cast<int>(r.status) << " token " << r.quoted << " line "
               << r.line;
}

// Calls body(Kernel{}) for each Kernel of available_kernels.
template <class Body>
void for_each_kernel(Body body)
{
    std::apply([&](auto... kernels) { (body(kernels), ...); }, available_kernels{});
}

// Scans `text` as consecutive blocks that end at `cuts` (ascending), then finishes.
template <class Kernel = build_kernel>
scan_result scan_in_blocks(std::string_view text, const std::vector<std::size_t>& cuts = {})
{
    scan_result result;
    token_scanner scanner;
    auto collect = [&](std::int64_t value) {
        result.values.push_back(value);
        return true;
    };
    std::size_t start = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(text.size());
    for (std::size_t end : ends) {
        result.status = scan_bytes<Kernel>(scanner, text.data() + start, text.data() + end, collect);
        start = end;
        if (result.status != scan_status::more)
            break;
    }
    if (result.status == scan_status::more)
        result.status = finish_scan(scanner, collect);
    if (result.status == scan_status::not_an_integer) {
        result.quoted = quote_token(scanner);
        result.line = scanner.token_line;
    }
    return result;
}

// What the stream reader makes of a whole stream: its status, every value it
// handed on, and, when it stopped at a token that is not an integer, that
// token quoted and its line (otherwise "" and 0).
struct read_result {
    read_status status = read_status::complete;
    std::vector<std::int64_t> values;
    std::string quoted;
    std::uint64_t token_line = 0;
};

template <class Kernel = build_kernel>
read_result read_all(std::istream& in, std::optional<std::uint64_t> expected_size = std::nullopt)
{
    read_result result;
    token_scanner scanner;
    result.status = read_integers<Kernel>(in, scanner, [&](std::int64_t value) {
        result.values.push_back(value);
        return true;
    }, expected_size);
    if (result.status == read_status::not_an_integer) {
        result.quoted = quote_token(scanner);
        result.token_line = scanner.token_line;
    }
    return result;
}

// Cuts after every `block_size` bytes of a text of `size` bytes.
inline std::vector<std::size_t> cuts_every(std::size_t size, std::size_t block_size)
{
    std::vector<std::size_t> cuts;
    for (std::size_t cut = block_size; cut < size; cut += block_size)
        cuts.push_back(cut);
    return cuts;
}

// A 32-bit integer as the reader's values are judged: the value, or nothing
// when it lies outside the 32-bit range.
using int32_or_out_of_range = std::optional<std::int32_t>;

// What repeated `>>` into a 32-bit int makes of `text`: each value, and nothing
// for each integer it fails on as out of range (it stores the nearest extreme
// then). Stops at the first failure of any other kind, which for a text of
// integers and whitespace is its end.
inline std::vector<int32_or_out_of_range> extract_int32s(const std::string& text)
{
    std::vector<int32_or_out_of_range> values;
    std::istringstream in(text);
    for (;;) {
        std::int32_t value = 12345;
        if (in >> value) {
            values.emplace_back(value);
            continue;
        }
        if (value != INT32_MAX && value != INT32_MIN)
            return values;
        values.emplace_back(std::nullopt);
        if (in.eof())
            return values;
        in.clear();
    }
}

// The reader's values judged the same way.
inline std::vector<int32_or_out_of_range> judged(const std::vector<std::int64_t>& values)
{
    std::vector<int32_or_out_of_range> result;
    for (std::int64_t value : values)
        result.push_back(fits_int32(value) ? int32_or_out_of_range(static_cast<std::int32_t>(value))
                                           : std::nullopt);
    return result;
}
