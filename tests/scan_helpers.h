// Helpers shared by the reader's tests and its fuzz target: scanning a text in
// blocks of chosen sizes, and what the standard formatted extraction makes of it.
#pragma once

#include "reader/block_reader.h"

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

inline bool fits_int32(std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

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

// Calls body(Kernel{}) for each Kernel of available_kernels that this
// processor can run.
template <class Body>
void for_each_kernel(Body body)
{
    std::apply(
        [&](auto... kernels) { ((runs_here<decltype(kernels)>() ? body(kernels) : void()), ...); },
        available_kernels{});
}

// Scans `text` with `scanner` into `sink` as consecutive blocks that end at
// `cuts` (ascending), then finishes; returns how the scan ended.
template <class Kernel, class Sink>
scan_status scan_blocks(std::string_view text, const std::vector<std::size_t>& cuts,
                        token_scanner& scanner, Sink& sink)
{
    std::size_t start = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(text.size());
    for (std::size_t end : ends) {
        const scan_status status =
            scan_bytes<Kernel>(scanner, text.data() + start, text.data() + end, sink);
        start = end;
        if (status != scan_status::more)
            return status;
    }
    return finish_scan(scanner, sink);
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
    result.status = scan_blocks<Kernel>(text, cuts, scanner, collect);
    if (result.status == scan_status::not_an_integer) {
        result.quoted = quote_token(scanner);
        result.line = scanner.token_line;
    }
    return result;
}

// Keeps the integers from 0 to `largest`, as the tool's age buffer keeps ages,
// and takes the short integers of a chunk in bulk when the reader offers to,
// except at every refuse_every-th offer, which it refuses as a full buffer does.
template <std::int32_t largest>
class bulk_collector {
public:
    static constexpr std::int32_t largest_kept = largest;

    bulk_collector(std::vector<std::int32_t>& slots, std::size_t& count, unsigned refuse_every)
        : slots_(slots), count_(count), refuse_every_(refuse_every)
    {
    }

    bool operator()(std::int64_t value)
    {
        if (value >= 0 && value <= largest)
            slots_.at(count_++) = static_cast<std::int32_t>(value);
        return true;
    }

    std::int32_t* short_integer_slots(std::ptrdiff_t wanted)
    {
        ++offers_;
        if (offers_ % refuse_every_ == 0 ||
            slots_.size() - count_ < static_cast<std::size_t>(wanted))
            return nullptr;
        return slots_.data() + count_;
    }

    void short_integers_written(const std::int32_t* end)
    {
        count_ = static_cast<std::size_t>(end - slots_.data());
    }

private:
    std::vector<std::int32_t>& slots_;
    std::size_t& count_;
    unsigned refuse_every_;
    unsigned offers_ = 0;
};

// The integers from 0 to `largest` in `text`, scanned in blocks that end at
// `cuts` into a bulk_collector.
template <class Kernel, std::int32_t largest>
std::vector<std::int32_t> scan_kept_in_bulk(std::string_view text,
                                            const std::vector<std::size_t>& cuts,
                                            unsigned refuse_every)
{
    // Room for every integer, and a chunk's worth beyond them.
    std::vector<std::int32_t> slots(text.size() / 2 + 2 * chunk_size);
    std::size_t count = 0;
    bulk_collector<largest> collect(slots, count, refuse_every);
    token_scanner scanner;
    scan_blocks<Kernel>(text, cuts, scanner, collect);
    slots.resize(count);
    return slots;
}

// The values of `values` from 0 to `largest`.
inline std::vector<std::int32_t> values_up_to(const std::vector<std::int64_t>& values,
                                              std::int32_t largest)
{
    std::vector<std::int32_t> kept;
    for (std::int64_t value : values) {
        if (value >= 0 && value <= largest)
            kept.push_back(static_cast<std::int32_t>(value));
    }
    return kept;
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
    result.status = read_integers<Kernel>(
        in, scanner,
        [&](std::int64_t value) {
            result.values.push_back(value);
            return true;
        },
        expected_size);
    if (result.status == read_status::not_an_integer) {
        result.quoted = quote_token(scanner);
        result.token_line = scanner.token_line;
    }
    return result;
}

// The bytes of the UTF-16 code units `units` in `order`, after its byte order
// mark unless `with_mark` is false.
inline std::string utf16_bytes(std::u16string_view units, utf16_byte_order order,
                               bool with_mark = true)
{
    const bool little = order == utf16_byte_order::little_endian;
    std::string bytes;
    if (with_mark)
        bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : units) {
        const auto high = static_cast<char>(static_cast<unsigned char>(unit >> 8));
        const auto low = static_cast<char>(static_cast<unsigned char>(unit & 0xFF));
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

// The UTF-16 code units of `text`, which must be valid UTF-8.
inline std::u16string utf16_of_utf8(std::string_view text)
{
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            character = character << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (character < 0x10000) {
            units += static_cast<char16_t>(character);
        } else {
            units += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
        }
    }
    return units;
}

// The UTF-8 of the UTF-16 code units `units`, read plainly: a surrogate
// pair as its character, and a surrogate without its other half as U+FFFD.
inline std::string utf8_of_utf16(std::u16string_view units)
{
    auto is_high = [](char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    auto is_low = [](char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t character = units[i];
        if (is_high(character) && i + 1 < units.size() && is_low(units[i + 1])) {
            character = 0x10000 + ((character - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (is_high(character) || is_low(character)) {
            character = 0xFFFD;
        }
        auto put = [&](char32_t byte) {
            text += static_cast<char>(static_cast<unsigned char>(byte));
        };
        if (character < 0x80) {
            put(character);
        } else if (character < 0x800) {
            put(0xC0 | character >> 6);
            put(0x80 | (character & 0x3F));
        } else if (character < 0x10000) {
            put(0xE0 | character >> 12);
            put(0x80 | (character >> 6 & 0x3F));
            put(0x80 | (character & 0x3F));
        } else {
            put(0xF0 | character >> 18);
            put(0x80 | (character >> 12 & 0x3F));
            put(0x80 | (character >> 6 & 0x3F));
            put(0x80 | (character & 0x3F));
        }
    }
    return text;
}

// The code units of the UTF-16 bytes `bytes`, without a byte order mark, in
// `order`; a last byte of half a unit is left out.
inline std::u16string utf16_units(std::string_view bytes, utf16_byte_order order)
{
    const bool little = order == utf16_byte_order::little_endian;
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(little ? second << 8 | first : first << 8 | second);
    }
    return units;
}

// `piece`, `times` over.
inline std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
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
    result.reserve(values.size());
    for (std::int64_t value : values)
        result.push_back(fits_int32(value) ? int32_or_out_of_range(static_cast<std::int32_t>(value))
                                           : std::nullopt);
    return result;
}
