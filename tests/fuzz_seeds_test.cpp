// The fuzz target's checks on each of its seed inputs, on every kernel of the
// build: on every row, where the fuzz run itself needs libFuzzer and the
// sanitizer build. A check that fails ends the process, after the name of its
// seed has been printed.
#include "fuzz/seeds.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FuzzSeeds, PassTheFuzzTargetsChecks)
{
    ASSERT_GT(fuzz_seed_count, 0u);
    for (std::size_t i = 0; i < fuzz_seed_count; ++i) {
        const fuzz_seed& seed = fuzz_seeds[i];
        // Flushed now: a failed check ends the process before any later flush.
        std::cout << "seed " << seed.name << '\n' << std::flush;
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.bytes, seed.size), 0) << seed.name;
    }
}

}  // namespace
