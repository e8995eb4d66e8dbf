// The fuzz target's seed inputs, every file of tests/fuzz/corpus/, built into
// the tests by tests/CMakeLists.txt, so that they run on every row, under any
// emulator, without reading files at run time.
#pragma once

#include <cstddef>

struct fuzz_seed {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};

extern const fuzz_seed fuzz_seeds[];
extern const std::size_t fuzz_seed_count;
