// Which vector instructions the build may use. Defining AGE_REPORT_NO_SIMD
// (the CMake option AGE_REPORT_SIMD=OFF) leaves only the portable code, the
// code that processors without SSE2 run, so that it can be built and tested
// on any machine.
#pragma once

#if defined(__SSE2__) && !defined(AGE_REPORT_NO_SIMD)
#define AGE_REPORT_SSE2 1
#else
#define AGE_REPORT_SSE2 0
#endif
