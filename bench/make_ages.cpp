// Writes a benchmark data file to standard output, the same for the same
// arguments:
//   make_ages COUNT [SEED] [lines]  COUNT ages one per line, uniformly random
//                                   from 0 to 100;
//   make_ages COUNT SEED mixed      COUNT integers, mostly ages from 0 to 130,
//                                   with negative ones, ones above 130 and
//                                   ones beyond 32 bits among them, between
//                                   blanks, tabs and line ends of both kinds;
//   make_ages COUNT SEED crlf       the ages of lines, each line ended with a
//                                   carriage return and a line feed, as
//                                   Windows programs write lines;
//   make_ages COUNT SEED signed     the ages of lines, each written with a
//                                   plus sign, as programs that show the sign
//                                   of every number write them.
// With --utf-16 first, the same text in UTF-16 little-endian after its byte
// order mark, as Windows PowerShell 5.1 writes text; with --utf-16be, in
// UTF-16 big-endian after its byte order mark.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

namespace {

// One integer of a mixed file: 17 in 20 an age, the others outside 0 to 130.
std::string mixed_integer(std::mt19937_64& random)
{
    const std::uint64_t pick = random();
    switch (pick % 20) {
    case 0: {
        std::string negative(1, '-');
        negative += std::to_string(1 + (pick >> 8) % 999);
        return negative;
    }
    case 1: return std::to_string(131 + (pick >> 8) % 869);
    case 2: return std::to_string(4294967296 + (pick >> 8) % 1000000);
    default: return std::to_string((pick >> 8) % 131);
    }
}

std::string_view mixed_whitespace(std::mt19937_64& random)
{
    static constexpr std::array<std::string_view, 8> pieces{" ",   "\n", "\t", "\r\n",
                                                            "   ", "\n", " ",  " \t "};
    return pieces[random() % pieces.size()];
}

enum class encoding { utf8, utf16_little_endian, utf16_big_endian };

// Writes `text`, which is ASCII, to standard output in `how`: in UTF-16 each
// of its characters becomes a zero byte and the character, in the order the
// encoding names.
void write_text(const std::string& text, encoding how)
{
    if (how == encoding::utf8) {
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    std::string units;
    units.reserve(2 * text.size());
    for (const char c : text) {
        if (how == encoding::utf16_big_endian)
            units += '\0';
        units += c;
        if (how == encoding::utf16_little_endian)
            units += '\0';
    }
    std::cout.write(units.data(), static_cast<std::streamsize>(units.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    encoding how = encoding::utf8;
    if (argc > 1 && std::string_view(argv[1]).starts_with("--")) {
        const std::string_view option = argv[1];
        if (option == "--utf-16") {
            how = encoding::utf16_little_endian;
        } else if (option == "--utf-16be") {
            how = encoding::utf16_big_endian;
        } else {
            std::cerr << "make_ages: unknown option " << option << "\n";
            return 2;
        }
        --argc;
        ++argv;
    }
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: make_ages [--utf-16|--utf-16be] COUNT [SEED] [lines|mixed|crlf|signed]"
                     " > ages.dat\n";
        return 2;
    }
    const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t seed = argc >= 3 ? std::strtoull(argv[2], nullptr, 10) : 20261214;
    const std::string_view kind = argc == 4 ? argv[3] : "lines";
    if (kind != "lines" && kind != "mixed" && kind != "crlf" && kind != "signed") {
        std::cerr << "make_ages: the kind of file is lines, mixed, crlf or signed, not " << kind
                  << "\n";
        return 2;
    }
    if (how == encoding::utf16_little_endian)
        std::cout.write("\xFF\xFE", 2);
    if (how == encoding::utf16_big_endian)
        std::cout.write("\xFE\xFF", 2);
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> age(0, 100);

    std::string chunk;
    chunk.reserve(1 << 20);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (kind == "mixed") {
            chunk += mixed_integer(random);
            chunk += mixed_whitespace(random);
        } else {
            if (kind == "signed")
                chunk += '+';
            char digits[4];
            const auto end = std::to_chars(digits, digits + sizeof digits, age(random)).ptr;
            chunk.append(digits, end);
            chunk += kind == "crlf" ? "\r\n" : "\n";
        }
        if (chunk.size() >= (1 << 20) - 32) {
            write_text(chunk, how);
            chunk.clear();
        }
    }
    write_text(chunk, how);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "make_ages: failed to write the data\n";
        return 1;
    }
    return 0;
}
