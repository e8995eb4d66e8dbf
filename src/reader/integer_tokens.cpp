#include "integer_tokens.h"

std::string quote_token(const token_scanner& s)
{
    static constexpr char hex_digits[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    const std::size_t shown = shown_token_size(s);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(s.preview[i]);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (!is_printable_ascii(c)) {
            quoted += "\\x";
            quoted += hex_digits[c >> 4];
            quoted += hex_digits[c & 0xF];
        } else {
            quoted += static_cast<char>(c);
        }
    }
    if (s.length > token_preview_size)
        quoted += "...";
    quoted += '"';
    return quoted;
}
