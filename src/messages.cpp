#include "messages.h"

namespace {

constexpr const char* cannot_read = "Failed to read ages.dat";

constexpr const char* utf16_without_mark_hint =
    " (the file looks like UTF-16 without a byte order mark: save it as UTF-8, or as UTF-16 with "
    "a byte order mark)";

// Whether the bytes of the token that the message shows look like UTF-16 text
// read as bytes: printable ASCII and zero bytes by turns, starting with either,
// two bytes at least. Only the shown bytes are judged, which are all the
// scanner holds (doc/design.md, "The messages"). A token of text converted
// from UTF-16 never looks so: that file has its mark, and a zero byte there is
// a U+0000 of its own.
bool looks_like_utf16_read_as_bytes(const token_scanner& s) noexcept
{
    const std::size_t shown = shown_token_size(s);
    if (s.scans_utf16_text || shown < 2)
        return false;
    const bool zero_first = s.preview[0] == '\0';
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(s.preview[i]);
        const bool zero_here = (i % 2 == 0) == zero_first;
        if (zero_here ? c != 0 : !is_printable_ascii(c))
            return false;
    }
    return true;
}

}  // namespace

void write_store_failure(std::ostream& out, store_outcome failed_store)
{
    out << cannot_read;
    // Every outcome but out_of_memory gets the limit wording, so pass only a refusal here.
    if (failed_store == store_outcome::out_of_memory)
        out << ": not enough memory";
    else
        out << ": it holds more than " << max_age_capacity << " ages";
}

void write_read_failure(std::ostream& out, const read_outcome& read)
{
    switch (read.status) {
    case read_status::unreadable: out << cannot_open_message; return;
    case read_status::not_an_integer:
        out << cannot_read << ": " << quote_token(read.token) << " on line "
            << read.token.token_line << " is not an integer";
        if (looks_like_utf16_read_as_bytes(read.token))
            out << utf16_without_mark_hint;
        return;
    case read_status::stopped: write_store_failure(out, read.failed_store); return;
    case read_status::ends_mid_character:
        out << cannot_read << ": it ends in the middle of a UTF-16 character";
        return;
    case read_status::utf32_text:
        out << cannot_read
            << ": it is UTF-32 text (save it as UTF-8, or as UTF-16 with a byte order mark)";
        return;
    case read_status::complete:
    case read_status::read_error: break;
    }
    out << cannot_read;
}
