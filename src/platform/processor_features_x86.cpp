// The features of an x86 processor, as its CPUID instruction reports them
// through the compiler's run-time check.
#include "processor_features.h"

namespace {

processor_features ask_the_processor() noexcept
{
    processor_features features;
    features.sse2 = __builtin_cpu_supports("sse2") != 0;
    features.avx2 = __builtin_cpu_supports("avx2") != 0;
    features.bmi1 = __builtin_cpu_supports("bmi") != 0;
    features.bmi2 = __builtin_cpu_supports("bmi2") != 0;
    features.popcnt = __builtin_cpu_supports("popcnt") != 0;
    features.avx512f = __builtin_cpu_supports("avx512f") != 0;
    features.avx512bw = __builtin_cpu_supports("avx512bw") != 0;
    features.avx512vbmi2 = __builtin_cpu_supports("avx512vbmi2") != 0;
    return features;
}

}  // namespace

const processor_features& this_processor() noexcept
{
    static const processor_features features = ask_the_processor();
    return features;
}
