// Which kernel a build must run for a processor, said as the kernels that the
// processor can run, fastest first: the first of them that the build has. For
// the tests of the kernel choice (pick_kernel_test.cpp) and of the processor
// check on named processors (processor_features_test.cpp).
#pragma once

#include "kernels/kernels.h"

#include <string>
#include <tuple>
#include <vector>

// The names of the kernels in available_kernels, in its order.
inline std::vector<std::string> built_kernel_names()
{
    return std::apply([](auto... kernels) { return std::vector<std::string>{kernels.name...}; },
                      available_kernels{});
}

// The first of `acceptable` that this build has: what the reader must run when
// the processor can run exactly those kernels, fastest first.
inline std::string first_built(const std::vector<std::string>& acceptable)
{
    const std::vector<std::string> built = built_kernel_names();
    for (const std::string& name : acceptable) {
        for (const std::string& kernel : built) {
            if (kernel == name)
                return name;
        }
    }
    return "none";
}

// The kernels that a 32-bit x86 processor from before the Pentium 4, without
// SSE2, can run: a build for x86-64 (or for a newer 32-bit x86) takes SSE2
// for granted, and its SSE2 kernel runs anyway.
#if defined(__SSE2__)
inline const std::vector<std::string> kernels_without_sse2{"sse2", "neon", "portable"};
#else
inline const std::vector<std::string> kernels_without_sse2{"neon", "portable"};
#endif
