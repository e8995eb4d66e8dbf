// The features of an Intel Mac's processor: CPUID's word
// (processor_features_cpuid.h), and for AVX-512 the system's. macOS turns
// the 512-bit state on for a thread only when the thread first uses it, so
// XCR0 leaves it out until then; Apple names the processor's AVX-512 that the
// system supports in the sysctl hw.optional.avx512f instead. Darwin before
// 21.3 (macOS 12.2) may corrupt the mask registers when a signal handler
// returns, so there the tool keeps to AVX2 (doc/design.md).
#include "darwin_release.h"
#include "processor_features.h"
#include "processor_features_cpuid.h"

#include <sys/sysctl.h>

#include <cstddef>

namespace {

// Whether the sysctl NAME is a nonzero integer; false where there is none.
bool sysctl_says_yes(const char* name) noexcept
{
    int value = 0;
    std::size_t size = sizeof value;
    return sysctlbyname(name, &value, &size, nullptr, 0) == 0 && value != 0;
}

// Whether this Darwin keeps the AVX-512 state whole (darwin_release.h); not
// where it does not say its version.
bool this_darwin_keeps_avx512_state() noexcept
{
    char release[64] = {};
    std::size_t size = sizeof release - 1;
    if (sysctlbyname("kern.osrelease", release, &size, nullptr, 0) != 0)
        return false;
    return darwin_keeps_avx512_state(release);
}

processor_features ask_the_processor() noexcept
{
    saved_vector_state state = vector_state_from_xcr0();
    state.zmm =
        state.ymm && sysctl_says_yes("hw.optional.avx512f") && this_darwin_keeps_avx512_state();
    return features_from_cpuid(state);
}

}  // namespace

const processor_features& this_processor() noexcept
{
    static const processor_features features = ask_the_processor();
    return features;
}
