// What the program finds this processor has, against what Linux says it has:
// a processor check that missed an instruction set would leave the reader on
// a slower kernel, and every other test would still pass. Run natively: under
// an emulator that presents another processor (qemu-x86_64 -cpu MODEL),
// /proc/cpuinfo still describes the host's. The CPUID check of the builds
// whose compiler has no check of its own (macOS's on Intel): against the
// compiler's, on every x86 row; on the CPUID words of named processors,
// AVX-512 ones among them, that no machine or emulator here presents, through
// a CPUID and an XGETBV of the test's own; and, on the 32-bit x86 row, with
// the compiler's check and the kernel that follows, on named processor models
// of qemu-user, the same on every machine whatever its own processor. And the
// macOS rule on Darwin's version, which every build compiles.
#include "kernel_choice.h"
#include "kernels/kernels.h"
#include "platform/darwin_release.h"
#include "platform/platform.h"
#include "platform/processor_features.h"
#if AGE_REPORT_X86
#include "platform/processor_features_cpuid.h"
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

#if AGE_REPORT_WIDE_X86

// The words of the first "flags" line of /proc/cpuinfo, or none.
std::set<std::string> linux_cpu_flags()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("flags", 0) != 0)
            continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::set<std::string> flags;
        for (std::string flag; words >> flag;)
            flags.insert(flag);
        return flags;
    }
    return {};
}

#endif

TEST(ThisProcessor, HasWhatLinuxSaysItHas)
{
#if AGE_REPORT_WIDE_X86
    const std::set<std::string> flags = linux_cpu_flags();
    if (flags.empty())
        GTEST_SKIP() << "no /proc/cpuinfo to say what this processor has";
    const processor_features& cpu = this_processor();
    EXPECT_EQ(cpu.sse2, flags.count("sse2") == 1);
    EXPECT_EQ(cpu.avx2, flags.count("avx2") == 1);
    EXPECT_EQ(cpu.bmi1, flags.count("bmi1") == 1);
    EXPECT_EQ(cpu.bmi2, flags.count("bmi2") == 1);
    EXPECT_EQ(cpu.popcnt, flags.count("popcnt") == 1);
    EXPECT_EQ(cpu.avx512f, flags.count("avx512f") == 1);
    EXPECT_EQ(cpu.avx512bw, flags.count("avx512bw") == 1);
    EXPECT_EQ(cpu.avx512vbmi2, flags.count("avx512_vbmi2") == 1);
#elif AGE_REPORT_SSE2 && defined(__i386__)
    GTEST_SKIP() << "32-bit x86 runs here under an emulator, whose processor is not the one "
                    "/proc/cpuinfo describes";
#else
    GTEST_SKIP() << "this build asks the processor nothing: its kernels run on every processor";
#endif
}

#if AGE_REPORT_COMPILER_CPU_CHECK

TEST(CpuidCheck, SaysWhatTheCompilersOwnCheckSays)
{
    const processor_features cpuid = features_from_cpuid(vector_state_from_xcr0());
    EXPECT_EQ(cpuid.sse2, __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(cpuid.avx2, __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(cpuid.bmi1, __builtin_cpu_supports("bmi") != 0);
    EXPECT_EQ(cpuid.bmi2, __builtin_cpu_supports("bmi2") != 0);
    EXPECT_EQ(cpuid.popcnt, __builtin_cpu_supports("popcnt") != 0);
    EXPECT_EQ(cpuid.avx512f, __builtin_cpu_supports("avx512f") != 0);
    EXPECT_EQ(cpuid.avx512bw, __builtin_cpu_supports("avx512bw") != 0);
    EXPECT_EQ(cpuid.avx512vbmi2, __builtin_cpu_supports("avx512vbmi2") != 0);
}

// Without the system's word, no instruction set on vector registers counts,
// whatever the processor has; the others do not depend on it.
TEST(CpuidCheck, CountsNoVectorSetTheSystemDoesNotSave)
{
    const processor_features none = features_from_cpuid(saved_vector_state{});
    EXPECT_FALSE(none.avx2);
    EXPECT_FALSE(none.avx512f);
    EXPECT_FALSE(none.avx512bw);
    EXPECT_FALSE(none.avx512vbmi2);
    const processor_features ymm = features_from_cpuid(saved_vector_state{true, false});
    EXPECT_FALSE(ymm.avx512f);
    EXPECT_FALSE(ymm.avx512bw);
    EXPECT_FALSE(ymm.avx512vbmi2);
    EXPECT_EQ(none.sse2, __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(none.bmi2, __builtin_cpu_supports("bmi2") != 0);
    EXPECT_EQ(none.popcnt, __builtin_cpu_supports("popcnt") != 0);
}

#endif

#if AGE_REPORT_X86

// The features, named as the tables below name them, in one line.
std::string named(const processor_features& cpu)
{
    std::string names;
    const auto add = [&](bool has, const char* name) {
        if (has)
            names += names.empty() ? name : std::string(" ") + name;
    };
    add(cpu.sse2, "sse2");
    add(cpu.popcnt, "popcnt");
    add(cpu.bmi1, "bmi1");
    add(cpu.bmi2, "bmi2");
    add(cpu.avx2, "avx2");
    add(cpu.avx512f, "avx512f");
    add(cpu.avx512bw, "avx512bw");
    add(cpu.avx512vbmi2, "avx512vbmi2");
    return names;
}

// A processor by the CPUID words the check reads and the XCR0 its system sets.
struct named_cpuid {
    const char* name;
    unsigned highest_leaf;  // leaf 0's EAX
    cpuid_registers leaf1;
    cpuid_registers leaf7;
    std::uint64_t xcr0;
    bool system_uses_xsave;  // XCR0 may be read (leaf 1's OSXSAVE)
    const char* features;    // what the check must report, as named() names them
};

void PrintTo(const named_cpuid& c, std::ostream* out) { *out << c.name; }

// The processor that the test's CPUID and XGETBV answer for, and how often
// XGETBV was executed.
const named_cpuid* asked = nullptr;
int xgetbv_runs = 0;

// Answers as a processor does: leaf 0 with the highest basic leaf, and a leaf
// above it with other words (Intel's give the highest leaf's), here every bit
// set, so that a check that reads one finds features the processor lacks.
cpuid_registers test_cpuid(unsigned leaf) noexcept
{
    const cpuid_registers every_bit{~0U, ~0U, ~0U, ~0U};
    if (leaf > asked->highest_leaf)
        return every_bit;
    switch (leaf) {
    case 0: return {asked->highest_leaf, 0, 0, 0};
    case 1: return asked->leaf1;
    case 7: return asked->leaf7;
    default: return {};
    }
}

std::uint64_t test_xgetbv() noexcept
{
    ++xgetbv_runs;
    return asked->xcr0;
}

class NamedProcessor : public testing::TestWithParam<named_cpuid> {};

TEST_P(NamedProcessor, ReportsWhatItHas)
{
    asked = &GetParam();
    xgetbv_runs = 0;
    const saved_vector_state state = vector_state_from_xcr0(test_cpuid, test_xgetbv);
    EXPECT_EQ(xgetbv_runs, GetParam().system_uses_xsave ? 1 : 0) << "XGETBV executed";
    EXPECT_EQ(named(features_from_cpuid(state, test_cpuid)), GetParam().features);
}

// Leaf 1's EDX and ECX, leaf 7's EBX and ECX, from processors of each kind
// (their CPUID dumps, the bits that do not matter here left as they are), and
// sets of bits that tell apart each bit the check reads from its neighbours.
// XCR0: 0x3 the SSE state, 0x7 with the AVX state, 0xe7 with AVX-512's.
constexpr unsigned p4_edx = 0xbfebfbff;
constexpr unsigned haswell_ecx = 0x7ffafbff;     // OSXSAVE (27), XSAVE (26), POPCNT (23)
constexpr unsigned haswell_ebx7 = 0x000027ab;    // BMI2 (8), AVX2 (5), BMI1 (3)
constexpr unsigned skylake_x_ebx7 = 0xd39ffffb;  // AVX512VL (31), AVX512BW (30), AVX512F (16)
constexpr unsigned avx512bw = 1U << 30;
constexpr unsigned avx512vl = 1U << 31;
constexpr unsigned osxsave = 1U << 27;

INSTANTIATE_TEST_SUITE_P(
    Words, NamedProcessor,
    testing::Values(
        // SSE (EDX bit 25) without SSE2 (26)
        named_cpuid{"pentium_iii", 3, {0, 0, 0, 0x0383fbff}, {}, 0, false, ""},
        named_cpuid{"pentium_4", 2, {0, 0, 0, p4_edx}, {}, 0, false, "sse2"},
        named_cpuid{"atom_n270", 10, {0, 0, 0x0040c39d, p4_edx}, {}, 0, false, "sse2"},
        named_cpuid{"nehalem", 11, {0, 0, 0x0098e3bd, p4_edx}, {}, 0, false, "sse2 popcnt"},
        named_cpuid{"haswell",
                    13,
                    {0, 0, haswell_ecx, p4_edx},
                    {0, haswell_ebx7, 0, 0},
                    0x7,
                    true,
                    "sse2 popcnt bmi1 bmi2 avx2"},
        // The system saves no 256-bit state: no AVX2, the rest as it is.
        named_cpuid{"haswell_ymm_not_saved",
                    13,
                    {0, 0, haswell_ecx, p4_edx},
                    {0, haswell_ebx7, 0, 0},
                    0x3,
                    true,
                    "sse2 popcnt bmi1 bmi2"},
        // The processor's XSAVE without the system's OSXSAVE: XGETBV may not run.
        named_cpuid{"haswell_xsave_off",
                    13,
                    {0, 0, haswell_ecx & ~osxsave, p4_edx},
                    {0, haswell_ebx7, 0, 0},
                    0x7,
                    false,
                    "sse2 popcnt bmi1 bmi2"},
        // Leaf 7 the highest: it is read; leaf 6 the highest: it is not.
        named_cpuid{"highest_leaf_7",
                    7,
                    {0, 0, haswell_ecx, p4_edx},
                    {0, haswell_ebx7, 0, 0},
                    0x7,
                    true,
                    "sse2 popcnt bmi1 bmi2 avx2"},
        named_cpuid{"highest_leaf_6",
                    6,
                    {0, 0, haswell_ecx, p4_edx},
                    {0, haswell_ebx7, 0, 0},
                    0x7,
                    true,
                    "sse2 popcnt"},
        named_cpuid{"skylake_x",
                    22,
                    {0, 0, 0x7ffefbff, p4_edx},
                    {0, skylake_x_ebx7, 0x00000018, 0},
                    0xe7,
                    true,
                    "sse2 popcnt bmi1 bmi2 avx2 avx512f avx512bw"},
        named_cpuid{"skylake_x_zmm_not_saved",
                    22,
                    {0, 0, 0x7ffefbff, p4_edx},
                    {0, skylake_x_ebx7, 0x00000018, 0},
                    0x7,
                    true,
                    "sse2 popcnt bmi1 bmi2 avx2"},
        named_cpuid{"avx512vl_without_bw",
                    22,
                    {0, 0, 0x7ffefbff, p4_edx},
                    {0, skylake_x_ebx7 & ~avx512bw, 0x00000018, 0},
                    0xe7,
                    true,
                    "sse2 popcnt bmi1 bmi2 avx2 avx512f"},
        named_cpuid{"avx512bw_without_vl",
                    22,
                    {0, 0, 0x7ffefbff, p4_edx},
                    {0, skylake_x_ebx7 & ~avx512vl, 0x00000018, 0},
                    0xe7,
                    true,
                    "sse2 popcnt bmi1 bmi2 avx2 avx512f avx512bw"},
        // AVX512F without BW or VL
        named_cpuid{"knights_landing",
                    13,
                    {0, 0, 0x7ff8f3bf, p4_edx},
                    {0, 0x1c0d23ab, 0, 0},
                    0xe7,
                    true,
                    "sse2 popcnt bmi1 bmi2 avx2 avx512f"},
        // VBMI2 (leaf 7 ECX bit 6)
        named_cpuid{"ice_lake",
                    27,
                    {0, 0, 0x7ffefbff, p4_edx},
                    {0, 0xf3bfb7ef, 0x40417f5e, 0},
                    0xe7,
                    true,
                    "sse2 popcnt bmi1 bmi2 avx2 avx512f avx512bw avx512vbmi2"}),
    [](const testing::TestParamInfo<named_cpuid>& instance) { return instance.param.name; });

// Under qemu-user, on the processor model that AGE_REPORT_EMULATED_CPU names
// (tests/CMakeLists.txt sets it, and QEMU_CPU, for each model): the features
// that both checks, the compiler's and CPUID's, must report there, and the
// kernels it can run, fastest first. qemu presents no AVX-512 (the words
// above hold those bits); each model with a feature taken away tells that
// bit apart from the others. Debian 12's qemu 7.2 and 13's 10 present these
// alike.
struct emulated_model {
    const char* model;
    const char* features;
};

const std::vector<emulated_model> emulated_models{
    {"pentium2", ""},
    {"pentium3", ""},  // SSE without SSE2
    {"n270", "sse2"},
    {"max", "sse2 popcnt bmi1 bmi2 avx2"},
    {"max,level=7", "sse2 popcnt bmi1 bmi2 avx2"},
    {"max,-xsave", "sse2 popcnt bmi1 bmi2"},
    {"max,-sse2", "popcnt bmi1 bmi2 avx2"},
    {"max,-popcnt", "sse2 bmi1 bmi2 avx2"},
    {"max,-bmi1", "sse2 popcnt bmi2 avx2"},
    {"max,-bmi2", "sse2 popcnt bmi1 avx2"},
    {"max,-avx2", "sse2 popcnt bmi1 bmi2"},
};

TEST(EmulatedProcessor, ReportsWhatItsModelHasAndGetsItsKernel)
{
    const char* const model = std::getenv("AGE_REPORT_EMULATED_CPU");
    if (model == nullptr)
        GTEST_SKIP() << "not run on a processor model of qemu-user";
    const emulated_model* found = nullptr;
    for (const emulated_model& entry : emulated_models)
        found = std::string_view(entry.model) == model ? &entry : found;
    ASSERT_NE(found, nullptr) << model << " is no model of this test's table";
    EXPECT_EQ(named(this_processor()), found->features) << "the compiler's check";
    EXPECT_EQ(named(features_from_cpuid(vector_state_from_xcr0())), found->features)
        << "the CPUID check";
    const std::vector<std::string> acceptable =
        std::string_view(found->features).find("sse2") == std::string_view::npos
            ? kernels_without_sse2
            : std::vector<std::string>{"sse2", "portable"};
    EXPECT_EQ(built_kernel_names()[pick_kernel(this_processor())], first_built(acceptable));
}

#endif

// The Darwin version from which macOS keeps the AVX-512 state whole: at its
// edges, by number and not by text, and nothing taken from a text without a
// version in it.
struct darwin_case {
    const char* release;
    bool keeps;
};

void PrintTo(const darwin_case& c, std::ostream* out) { *out << '"' << c.release << '"'; }

class DarwinRelease : public testing::TestWithParam<darwin_case> {};

TEST_P(DarwinRelease, KeepsTheAvx512StateFrom21Point3)
{
    EXPECT_EQ(darwin_keeps_avx512_state(GetParam().release), GetParam().keeps);
}

INSTANTIATE_TEST_SUITE_P(Versions, DarwinRelease,
                         testing::Values(darwin_case{"20.6.0", false}, darwin_case{"21.2.0", false},
                                         darwin_case{"21.3.0", true}, darwin_case{"21.4.0", true},
                                         darwin_case{"21.10.0", true}, darwin_case{"22.0.0", true},
                                         darwin_case{"23.6", true}, darwin_case{"21.3", true},
                                         darwin_case{"21", false}, darwin_case{"21.", false},
                                         darwin_case{"", false}, darwin_case{"x21.3", false},
                                         darwin_case{"100.0.0", true}),
                         [](const testing::TestParamInfo<darwin_case>& instance) {
                             std::string name = instance.param.release;
                             for (char& c : name)
                                 c = c == '.' ? '_' : c;
                             return "release_" + name +
                                    (instance.param.release[0] == '\0' ? "empty" : "");
                         });

}  // namespace
