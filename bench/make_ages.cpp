// Writes a benchmark data file to standard output: `count` ages, one per line,
// uniformly random from 0 to 100, the same for the same count and seed.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_ages COUNT [SEED] > ages.dat\n";
        return 2;
    }
    const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 20261214;
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> age(0, 100);

    std::string chunk;
    chunk.reserve(1 << 20);
    for (std::uint64_t i = 0; i < count; ++i) {
        char digits[4];
        const auto end = std::to_chars(digits, digits + sizeof digits, age(random)).ptr;
        chunk.append(digits, end);
        chunk += '\n';
        if (chunk.size() >= (1 << 20) - 8) {
            std::cout.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
    std::cout.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "make_ages: failed to write the data\n";
        return 1;
    }
    return 0;
}
