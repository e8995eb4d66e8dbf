// The kernels this build has, in one list, fastest first. The reader runs the
// first one that runs on this processor (read_ages.cpp), and the tests and the
// benchmark go through them all. The portable kernel is always there, last;
// before it stand the vector kernel that every processor the build is for has
// (SSE2 on x86-64, NEON on aarch64), unless AGE_REPORT_SIMD is OFF, and on
// x86-64 the AVX-512 and AVX2 kernels, which only some processors can run.
#pragma once

#include "../platform/platform.h"
#include "swar.h"

#if AGE_REPORT_SSE2
#include "sse2.h"
#endif
#if AGE_REPORT_NEON
#include "neon.h"
#endif
#if AGE_REPORT_AVX2
#include "avx2.h"
#endif
#if AGE_REPORT_AVX512
#include "avx512.h"
#endif

#include <tuple>

using available_kernels = std::tuple<
#if AGE_REPORT_AVX512
    avx512_kernel,
#endif
#if AGE_REPORT_AVX2
    avx2_kernel,
#endif
#if AGE_REPORT_SSE2
    sse2_kernel,
#endif
#if AGE_REPORT_NEON
    neon_kernel,
#endif
    swar_kernel>;

namespace kernels_detail {

template <class Kernel, class... Rest>
constexpr auto first_on_every_processor(std::tuple<Kernel, Rest...>)
{
    if constexpr (Kernel::on_every_processor)
        return Kernel{};
    else
        return first_on_every_processor(std::tuple<Rest...>{});
}

}  // namespace kernels_detail

// The fastest kernel that runs on every processor the build is for: the one
// the reader falls back on, and the one it runs on unless told otherwise.
using build_kernel = decltype(kernels_detail::first_on_every_processor(available_kernels{}));
