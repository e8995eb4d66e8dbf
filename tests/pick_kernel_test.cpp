// Which kernel the reader runs, for processors of every kind the tool may meet,
// checked without needing those processors: the choice is a function of what
// the processor has, and the tool asks it of this one (read_ages.cpp).
#include "kernel_choice.h"
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

struct pick_case {
    const char* name;
    processor_features cpu;
    // The kernels a processor with `cpu` can run, fastest first. A build
    // without some of them (another machine, or a kernel turned off) must run
    // the first of the others.
    std::vector<std::string> acceptable;
};

void PrintTo(const pick_case& c, std::ostream* out) { *out << c.name; }

class PickKernel : public testing::TestWithParam<pick_case> {};

TEST_P(PickKernel, RunsTheFastestKernelTheProcessorHas)
{
    const std::size_t picked = pick_kernel(GetParam().cpu);
    ASSERT_LT(picked, built_kernel_names().size());
    EXPECT_EQ(built_kernel_names()[picked], first_built(GetParam().acceptable));
}

processor_features with_sse2()
{
    processor_features cpu;
    cpu.sse2 = true;
    return cpu;
}

processor_features with_avx2_and_bit_instructions()
{
    processor_features cpu = with_sse2();
    cpu.avx2 = cpu.bmi1 = cpu.bmi2 = cpu.popcnt = true;
    return cpu;
}

processor_features with_avx512(bool bw, bool vbmi2)
{
    processor_features cpu = with_avx2_and_bit_instructions();
    cpu.avx512f = true;
    cpu.avx512bw = bw;
    cpu.avx512vbmi2 = vbmi2;
    return cpu;
}

processor_features without_bmi2(processor_features cpu)
{
    cpu.bmi2 = false;
    return cpu;
}

// The x86 processors: without SSE2, baseline (SSE2) only, AVX2 with and without the bit
// instructions the kernel also uses, AVX-512 without the byte instructions
// (BW, VBMI2) that its kernel needs, as on Skylake-X, and everything. On the
// other machines the vector kernel of the machine or the portable one runs
// whatever the x86 features say.
INSTANTIATE_TEST_SUITE_P(
    Processors, PickKernel,
    testing::Values(
        pick_case{"without_sse2", processor_features{}, kernels_without_sse2},
        pick_case{"baseline_only", with_sse2(), {"sse2", "neon", "portable"}},
        pick_case{"avx2_without_bmi2",
                  without_bmi2(with_avx2_and_bit_instructions()),
                  {"sse2", "neon", "portable"}},
        pick_case{"avx2", with_avx2_and_bit_instructions(), {"avx2", "sse2", "neon", "portable"}},
        pick_case{"avx512f_without_byte_instructions",
                  with_avx512(false, false),
                  {"avx2", "sse2", "neon", "portable"}},
        pick_case{"avx512bw_without_vbmi2",
                  with_avx512(true, false),
                  {"avx2", "sse2", "neon", "portable"}},
        pick_case{"avx512_without_bmi2",
                  without_bmi2(with_avx512(true, true)),
                  {"sse2", "neon", "portable"}},
        pick_case{
            "everything", with_avx512(true, true), {"avx512", "avx2", "sse2", "neon", "portable"}}),
    [](const testing::TestParamInfo<pick_case>& instance) { return instance.param.name; });

// The kernel at each position that pick_kernel can give is the one the reader
// then runs.
TEST(WithKernelAt, RunsTheKernelAtThePosition)
{
    const std::vector<std::string> built = built_kernel_names();
    for (std::size_t position = 0; position < built.size(); ++position) {
        const std::string ran =
            with_kernel_at(position, []<class Kernel>() { return std::string(Kernel::name); });
        EXPECT_EQ(ran, built[position]) << "position " << position;
        if (built[position] == build_kernel::name)
            break;  // nothing after the kernel that runs everywhere can be picked
    }
}

// This processor gets a kernel it can run.
TEST(ThisProcessor, RunsTheKernelItIsGiven)
{
    const bool runs = with_kernel_at(pick_kernel(this_processor()),
                                     []<class Kernel>() { return runs_here<Kernel>(); });
    EXPECT_TRUE(runs);
}

}  // namespace
