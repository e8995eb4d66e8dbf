// The kernels this build has, and the one the reader runs on: the vector
// kernel of the processor the build is for, or the portable one where there
// is none or AGE_REPORT_SIMD is OFF.
#pragma once

#include "../simd.h"
#include "swar.h"

#if AGE_REPORT_SSE2
#include "sse2.h"
using build_kernel = sse2_kernel;
#elif AGE_REPORT_NEON
#include "neon.h"
using build_kernel = neon_kernel;
#else
using build_kernel = swar_kernel;
#endif

#include <tuple>

// Every kernel this build has: the portable one always, and the vector kernel
// of the processor the build is for. Every processor of that kind can run them
// all, so the tests run each of them.
using available_kernels = std::tuple<swar_kernel
#if AGE_REPORT_SSE2
                                     , sse2_kernel
#endif
#if AGE_REPORT_NEON
                                     , neon_kernel
#endif
                                     >;
