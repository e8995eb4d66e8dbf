// The floor of the buffer design: everything age_report does with a file of
// N ages except finding them. It opens ages.dat the same way, reads it through
// the same stream in the same 64 KiB blocks, and after each block stores that
// block's share of N values (N from the command line) through the same buffer
// code: store_if_age with its growth by doubling and the huge-page hint, and
// stores without a check for each value while the buffer has room, as the tool
// stores most of its ages. Then it sorts them with sort_ages, finds the mode
// with most_frequent_age and prints the same line. No reader that keeps every
// age in that buffer can make a whole run faster than this one.
//
// The values are copied from a table of the ages 0 to 100 over and over, so
// that making them up costs no more than storing them. Worked out one at a
// time, they would cost a noticeable share of a whole run, which the floor
// would then hide from whatever it is compared with (doc/performance.md).
#include "age_report.h"
#include "reader/block_reader.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// The ages 0 to 100 over and over, so that any stretch of up to stretch_length
// of them, starting at any age, is one copy.
constexpr std::int32_t cycle_length = 101;
constexpr std::int64_t stretch_length = 4096;
constexpr auto cycling_ages = [] {
    std::array<std::int32_t, cycle_length + stretch_length> ages{};
    for (std::size_t i = 0; i < ages.size(); ++i)
        ages[i] = static_cast<std::int32_t>(i % cycle_length);
    return ages;
}();

// Writes `count` ages to `slots`, going on from `age`, and leaves `age` at the next one.
void store_cycling_ages(std::int32_t* slots, std::int64_t count, std::int32_t& age)
{
    while (count > 0) {
        const std::int64_t stretch = count < stretch_length ? count : stretch_length;
        std::memcpy(slots, cycling_ages.data() + age,
                    static_cast<std::size_t>(stretch) * sizeof(std::int32_t));
        slots += stretch;
        count -= stretch;
        age = static_cast<std::int32_t>((age + stretch) % cycle_length);
    }
}

std::int32_t next_age(std::int32_t age) { return age + 1 == cycle_length ? 0 : age + 1; }

}  // namespace

int main(int argc, char** argv)
{
    std::int64_t ages = 0;
    if (argc != 2 ||
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), ages).ec != std::errc{} ||
        ages < 0 || ages > max_age_capacity) {
        std::cerr << "usage: floor N, the number of ages in ./ages.dat\n";
        return 2;
    }
    std::error_code error;
    const std::uintmax_t file_size = std::filesystem::file_size("ages.dat", error);
    std::ifstream file("ages.dat", std::ios::binary);
    if (error || !file || file_size == 0) {
        std::cerr << "Failed to open ages.dat\n";
        return 1;
    }

    std::int32_t capacity = initial_age_capacity;
    std::int32_t count = 0;
    std::int32_t* buffer = allocate_age_array(initial_age_capacity);
    if (buffer == nullptr) {
        std::cerr << "Failed to read ages.dat: not enough memory\n";
        return 1;
    }
    std::array<char, read_block_size> block;
    std::uint64_t bytes_read = 0;
    std::int32_t age = 0;  // the ages run through 0 to 100, as in the benchmark's files
    while (file.read(block.data(), static_cast<std::streamsize>(block.size())) ||
           file.gcount() > 0) {
        bytes_read += static_cast<std::uint64_t>(file.gcount());
        const auto due =
            static_cast<std::int64_t>(static_cast<double>(ages) * static_cast<double>(bytes_read) /
                                      static_cast<double>(file_size));
        // As the tool stores: all at once while the buffer has room for them,
        // one at a time through its growth otherwise.
        while (count < due) {
            if (std::int32_t* slots = free_age_slots(buffer, capacity, count, due - count)) {
                store_cycling_ages(slots, due - count, age);
                count = static_cast<std::int32_t>(due);
            } else {
                if (store_if_age(buffer, capacity, count, age) != store_outcome::stored) {
                    std::cerr << "Failed to read ages.dat: not enough memory\n";
                    return 1;
                }
                age = next_age(age);
            }
        }
    }
    sort_ages(buffer, count);
    const auto mode = most_frequent_age(buffer, count);
    std::cout << "The file contained " << count << " ages. The most frequently occurring age is "
              << (mode ? std::to_string(*mode) : std::string("none")) << ".\n";
    release_age_array(buffer, capacity);
    return 0;
}
