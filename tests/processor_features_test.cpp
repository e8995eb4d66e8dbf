// What the program finds this processor has, against what Linux says it has:
// a processor check that missed an instruction set would leave the reader on
// a slower kernel, and every other test would still pass. Run natively: under
// an emulator that presents another processor (qemu-x86_64 -cpu MODEL),
// /proc/cpuinfo still describes the host's.
#include "platform/platform.h"
#include "platform/processor_features.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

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

}  // namespace
