#include "utf16_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t replacement_character = 0xFFFD;

constexpr bool is_high_surrogate(std::uint32_t unit) noexcept
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool is_low_surrogate(std::uint32_t unit) noexcept
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code unit whose two bytes, in the file's order, are `first` and `second`.
template <utf16_byte_order order>
constexpr std::uint16_t unit_of(unsigned char first, unsigned char second) noexcept
{
    const unsigned char high = order == utf16_byte_order::little_endian ? second : first;
    const unsigned char low = order == utf16_byte_order::little_endian ? first : second;
    return static_cast<std::uint16_t>(high << 8 | low);
}

template <utf16_byte_order order>
std::uint16_t unit_at(const unsigned char* at) noexcept
{
    return unit_of<order>(at[0], at[1]);
}

char* put_byte(char* out, std::uint32_t byte) noexcept
{
    *out = static_cast<char>(static_cast<unsigned char>(byte));
    return out + 1;
}

// Writes the UTF-8 bytes of `character`, which is no surrogate.
char* put_utf8(char* out, std::uint32_t character) noexcept
{
    if (character < 0x80)
        return put_byte(out, character);
    if (character < 0x800) {
        out = put_byte(out, 0xC0 | character >> 6);
        return put_byte(out, 0x80 | (character & 0x3F));
    }
    if (character < 0x10000) {
        out = put_byte(out, 0xE0 | character >> 12);
        out = put_byte(out, 0x80 | (character >> 6 & 0x3F));
        return put_byte(out, 0x80 | (character & 0x3F));
    }
    out = put_byte(out, 0xF0 | character >> 18);
    out = put_byte(out, 0x80 | (character >> 12 & 0x3F));
    out = put_byte(out, 0x80 | (character >> 6 & 0x3F));
    return put_byte(out, 0x80 | (character & 0x3F));
}

// Writes what the code unit `unit` adds to the text after the units before it.
char* put_unit(utf16_decoder& decoder, std::uint32_t unit, char* out) noexcept
{
    if (decoder.waiting_surrogate != 0) {
        const std::uint32_t high = decoder.waiting_surrogate;
        decoder.waiting_surrogate = 0;
        if (is_low_surrogate(unit))
            return put_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        out = put_utf8(out, replacement_character);
    }
    if (is_high_surrogate(unit)) {
        decoder.waiting_surrogate = static_cast<std::uint16_t>(unit);
        return out;
    }
    return put_utf8(out, is_low_surrogate(unit) ? replacement_character : unit);
}

// Code units taken at a time by the path for ASCII, which most files of ages
// are made of entirely.
constexpr std::size_t ascii_run = 32;

// Converts the whole code units of [p, last): runs of ascii_run units that are
// all ASCII in a loop of fixed length, which the compiler can vectorise, and
// anything else one unit at a time. Returns the end of what it wrote; `p` is
// left at the half unit at the end, or at `last`.
template <utf16_byte_order order>
char* convert_units(utf16_decoder& decoder, const unsigned char*& p, const unsigned char* last,
                    char* out) noexcept
{
    constexpr std::size_t low_byte = order == utf16_byte_order::little_endian ? 0 : 1;
    constexpr std::size_t high_byte = 1 - low_byte;
    while (last - p >= 2) {
        if (decoder.waiting_surrogate == 0 && static_cast<std::size_t>(last - p) >= 2 * ascii_run) {
            // Each unit's low byte, and whether any unit is above 0x7F, in
            // locals, which nothing else can alias.
            std::array<unsigned char, ascii_run> low_bytes;
            unsigned char not_ascii = 0;
            for (std::size_t i = 0; i < ascii_run; ++i) {
                low_bytes[i] = p[2 * i + low_byte];
                not_ascii |=
                    static_cast<unsigned char>(p[2 * i + high_byte] | (low_bytes[i] & 0x80));
            }
            if (not_ascii == 0) {
                std::memcpy(out, low_bytes.data(), ascii_run);
                out += ascii_run;
                p += 2 * ascii_run;
                continue;
            }
        }
        // Up to a run's worth of whole units, one at a time.
        const std::size_t units = std::min(static_cast<std::size_t>(last - p) / 2, ascii_run);
        const unsigned char* const run_end = p + 2 * units;
        for (; p != run_end; p += 2)
            out = put_unit(decoder, unit_at<order>(p), out);
    }
    return out;
}

}  // namespace

std::optional<utf16_byte_order> utf16_byte_order_of(const char* first, const char* last) noexcept
{
    if (last - first < static_cast<std::ptrdiff_t>(utf16_byte_order_mark_size))
        return std::nullopt;
    const auto byte_0 = static_cast<unsigned char>(first[0]);
    const auto byte_1 = static_cast<unsigned char>(first[1]);
    if (byte_0 == 0xFF && byte_1 == 0xFE)
        return utf16_byte_order::little_endian;
    if (byte_0 == 0xFE && byte_1 == 0xFF)
        return utf16_byte_order::big_endian;
    return std::nullopt;
}

char* convert_utf16(utf16_decoder& decoder, const char* first, const char* last, char* out) noexcept
{
    // The file's bytes, read as the unsigned values they are.
    const auto* p = reinterpret_cast<const unsigned char*>(first);
    const auto* const end = reinterpret_cast<const unsigned char*>(last);
    const bool little = decoder.order == utf16_byte_order::little_endian;
    if (decoder.has_half_unit && p != end) {
        const unsigned char second = *p++;
        const std::uint16_t unit =
            little ? unit_of<utf16_byte_order::little_endian>(decoder.half_unit, second)
                   : unit_of<utf16_byte_order::big_endian>(decoder.half_unit, second);
        out = put_unit(decoder, unit, out);
        decoder.has_half_unit = false;
    }
    out = little ? convert_units<utf16_byte_order::little_endian>(decoder, p, end, out)
                 : convert_units<utf16_byte_order::big_endian>(decoder, p, end, out);
    if (p != end) {
        decoder.has_half_unit = true;
        decoder.half_unit = *p;
    }
    return out;
}

char* finish_utf16(utf16_decoder& decoder, char* out) noexcept
{
    if (decoder.waiting_surrogate == 0)
        return out;
    decoder.waiting_surrogate = 0;
    return put_utf8(out, replacement_character);
}
