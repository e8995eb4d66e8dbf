#include "darwin_release.h"

#include <charconv>
#include <system_error>

bool darwin_at_least(std::string_view release, int major, int minor) noexcept
{
    // The text's bounds, for from_chars, which reads a range and no further.
    const char* const first = release.data();
    const char* const end = first + release.size();
    int has_major = 0, has_minor = 0;
    const auto [dot, major_error] = std::from_chars(first, end, has_major);
    if (major_error != std::errc{} || dot == end || *dot != '.')
        return false;
    if (std::from_chars(dot + 1, end, has_minor).ec != std::errc{})
        return false;
    return has_major > major || (has_major == major && has_minor >= minor);
}

bool darwin_keeps_avx512_state(std::string_view release) noexcept
{
    return darwin_at_least(release, 21, 3);
}
