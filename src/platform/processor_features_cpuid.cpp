// The CPUID and XGETBV instructions, asked directly (processor_features_cpuid.h).
#include "processor_features_cpuid.h"

#include <cpuid.h>

#include <cstdint>

namespace {

// The bits that CPUID and XCR0 give each feature (Intel's Software
// Developer's Manual, volume 2, CPUID; volume 1, chapter 13 for XCR0).
constexpr std::uint32_t leaf1_edx_sse2 = 1U << 26;
constexpr std::uint32_t leaf1_ecx_popcnt = 1U << 23;
constexpr std::uint32_t leaf1_ecx_osxsave = 1U << 27;
constexpr std::uint32_t leaf7_ebx_bmi1 = 1U << 3;
constexpr std::uint32_t leaf7_ebx_avx2 = 1U << 5;
constexpr std::uint32_t leaf7_ebx_bmi2 = 1U << 8;
constexpr std::uint32_t leaf7_ebx_avx512f = 1U << 16;
constexpr std::uint32_t leaf7_ebx_avx512bw = 1U << 30;
constexpr std::uint32_t leaf7_ecx_avx512vbmi2 = 1U << 6;
// XMM and YMM state; then the mask registers, the upper halves of ZMM0 to
// ZMM15, and ZMM16 to ZMM31.
constexpr std::uint64_t xcr0_ymm = 0x6;
constexpr std::uint64_t xcr0_zmm = 0xe0;

// CPUID's basic LEAF through `cpuid`, or all zero where leaf 0 names a
// lower highest leaf.
cpuid_registers basic_leaf(cpuid_instruction cpuid, unsigned number) noexcept
{
    if (cpuid(0).eax < number)
        return {};
    return cpuid(number);
}

bool has(unsigned word, std::uint32_t bit) noexcept { return (word & bit) != 0; }

}  // namespace

cpuid_registers processor_cpuid(unsigned leaf) noexcept
{
    cpuid_registers result;
    // 0 where there is no CPUID (it tries the ID flag on 32-bit x86). GCC's
    // <cpuid.h> returns the highest leaf unsigned, older Clang's signed.
    if (leaf == 0) {
        result.eax = static_cast<unsigned>(__get_cpuid_max(0, nullptr));
        if (result.eax == 0)
            return result;
    }
    __cpuid_count(leaf, 0, result.eax, result.ebx, result.ecx, result.edx);
    return result;
}

std::uint64_t processor_xcr0() noexcept
{
    unsigned low = 0, high = 0;
    // By inline assembly rather than _xgetbv, which needs the XSAVE target.
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}

saved_vector_state vector_state_from_xcr0(cpuid_instruction cpuid, xcr0_instruction xgetbv) noexcept
{
    if (!has(basic_leaf(cpuid, 1).ecx, leaf1_ecx_osxsave))
        return {};
    const std::uint64_t xcr0 = xgetbv();
    saved_vector_state state;
    state.ymm = (xcr0 & xcr0_ymm) == xcr0_ymm;
    state.zmm = state.ymm && (xcr0 & xcr0_zmm) == xcr0_zmm;
    return state;
}

processor_features features_from_cpuid(saved_vector_state state, cpuid_instruction cpuid) noexcept
{
    const cpuid_registers basic = basic_leaf(cpuid, 1);
    const cpuid_registers extended = basic_leaf(cpuid, 7);
    processor_features features;
    features.sse2 = has(basic.edx, leaf1_edx_sse2);
    features.popcnt = has(basic.ecx, leaf1_ecx_popcnt);
    features.bmi1 = has(extended.ebx, leaf7_ebx_bmi1);
    features.bmi2 = has(extended.ebx, leaf7_ebx_bmi2);
    features.avx2 = state.ymm && has(extended.ebx, leaf7_ebx_avx2);
    features.avx512f = state.zmm && has(extended.ebx, leaf7_ebx_avx512f);
    features.avx512bw = state.zmm && has(extended.ebx, leaf7_ebx_avx512bw);
    features.avx512vbmi2 = state.zmm && has(extended.ecx, leaf7_ecx_avx512vbmi2);
    return features;
}
