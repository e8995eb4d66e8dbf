// The kernels this build has, in one list, fastest first. The reader runs the
// first one that runs on this processor (pick_kernel, and read_ages.cpp), and
// the tests and the benchmark go through them all. The portable kernel is
// always there, last; before it stand the vector kernel that every processor
// the build is for has (SSE2 on x86-64, NEON on aarch64), unless
// AGE_REPORT_SIMD is OFF, and on x86-64 the AVX-512 and AVX2 kernels, which
// only some processors can run.
#pragma once

#include "../platform/platform.h"
#include "../platform/processor_features.h"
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

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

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

template <class... Kernels>
constexpr std::size_t first_that_runs_on(std::tuple<Kernels...>,
                                         const processor_features& cpu) noexcept
{
    const std::array<bool, sizeof...(Kernels)> runs{Kernels::runs_on(cpu)...};
    std::size_t position = 0;
    while (!runs[position])
        ++position;
    return position;
}

template <std::size_t position, class Kernel, class... Rest, class Body>
decltype(auto) with_kernel_from(std::size_t wanted, std::tuple<Kernel, Rest...>, Body&& body)
{
    // Nothing after the first kernel that runs everywhere is ever picked, so
    // nothing after it is instantiated.
    if constexpr (!Kernel::on_every_processor) {
        if (wanted != position)
            return with_kernel_from<position + 1>(wanted, std::tuple<Rest...>{},
                                                  std::forward<Body>(body));
    }
    return std::forward<Body>(body).template operator()<Kernel>();
}

}  // namespace kernels_detail

// The fastest kernel that runs on every processor the build is for: the one
// the reader falls back on, and the one it runs on unless told otherwise.
using build_kernel = decltype(kernels_detail::first_on_every_processor(available_kernels{}));

// The position in available_kernels of the kernel the reader runs on a
// processor with `cpu`: the first, and so the fastest, whose instructions it
// has. The last kernel runs on every processor, so there always is one.
constexpr std::size_t pick_kernel(const processor_features& cpu) noexcept
{
    return kernels_detail::first_that_runs_on(available_kernels{}, cpu);
}

// body.template operator()<Kernel>() for the kernel at `position` in
// available_kernels, which pick_kernel gave.
template <class Body>
decltype(auto) with_kernel_at(std::size_t position, Body&& body)
{
    return kernels_detail::with_kernel_from<0>(position, available_kernels{},
                                               std::forward<Body>(body));
}

// Whether this processor can run Kernel.
template <class Kernel>
bool runs_here() noexcept
{
    return Kernel::runs_on(this_processor());
}
