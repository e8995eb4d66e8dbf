// The kernels this build has, and the one the reader runs on by default: the
// vector kernel that every processor the build is for has, or the portable one
// where there is none or AGE_REPORT_SIMD is OFF. On x86-64 the reader runs on
// the AVX-512 kernel instead where the processor has it, or else the AVX2
// kernel where it has that (see main.cpp).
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

#if AGE_REPORT_AVX2
#include "avx2.h"
#endif
#if AGE_REPORT_AVX512
#include "avx512.h"
#endif

#include <tuple>

// Every kernel this build has: the portable one always, and the vector kernels
// of the processor the build is for. The tests run each one that runs_here().
using available_kernels = std::tuple<swar_kernel
#if AGE_REPORT_SSE2
                                     , sse2_kernel
#endif
#if AGE_REPORT_AVX2
                                     , avx2_kernel
#endif
#if AGE_REPORT_AVX512
                                     , avx512_kernel
#endif
#if AGE_REPORT_NEON
                                     , neon_kernel
#endif
                                     >;
