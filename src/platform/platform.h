// The platform layer: what the compiler, the processor and the system let the
// build use, and how the reader's hot loop is compiled. Every #if on a
// processor or a compiler outside src/kernels/ and src/read_ages.h is here;
// the code for one system sits in a file of its own beside this one, with a
// portable one that always builds (huge_pages_*.cpp, streamed_fill_*.cpp).
#pragma once

// Which vector instructions the build may use: SSE2 on x86, NEON on
// little-endian aarch64, which every processor of those kinds has, and on
// x86-64 AVX2 and AVX-512 too, for the processors that turn out to have them.
// Defining AGE_REPORT_NO_SIMD (the CMake option AGE_REPORT_SIMD=OFF) leaves
// only the portable code, the code that other processors run, so that it can
// be built and tested on any machine.
// On 32-bit x86, whose first processors lack SSE2, the SSE2 kernel carries its
// own target and runs where the processor has it (src/kernels/sse2.h).
#if (defined(__SSE2__) || (defined(__i386__) && defined(__GNUC__))) && !defined(AGE_REPORT_NO_SIMD)
#define AGE_REPORT_SSE2 1
#else
#define AGE_REPORT_SSE2 0
#endif

#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) &&                      \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && !defined(AGE_REPORT_NO_SIMD)
#define AGE_REPORT_NEON 1
#else
#define AGE_REPORT_NEON 0
#endif

// The wider x86-64 kernels, AVX2 and AVX-512, which the program picks at run
// time. On Windows, MinGW's g++ may spill a 32- or 64-byte vector to a stack
// slot that Windows does not align to its size, so the build there assembles
// every aligned vector move as an unaligned one (see CMakeLists.txt).
// AGE_REPORT_NO_AVX2 and AGE_REPORT_NO_AVX512 (the CMake options
// AGE_REPORT_AVX2=OFF and AGE_REPORT_AVX512=OFF) leave each out, for
// comparison.
#if AGE_REPORT_SSE2 && defined(__x86_64__) && defined(__GNUC__)
#define AGE_REPORT_WIDE_X86 1
#else
#define AGE_REPORT_WIDE_X86 0
#endif

#if AGE_REPORT_WIDE_X86 && !defined(AGE_REPORT_NO_AVX2)
#define AGE_REPORT_AVX2 1
#else
#define AGE_REPORT_AVX2 0
#endif

// A test build that emulates the AVX-512 intrinsics has the kernel on any
// processor (src/kernels/avx512.h).
#if (AGE_REPORT_WIDE_X86 && !defined(AGE_REPORT_NO_AVX512)) || defined(AGE_REPORT_AVX512_EMULATION)
#define AGE_REPORT_AVX512 1
#else
#define AGE_REPORT_AVX512 0
#endif

// How the reader's hot loop is compiled: flattened into one function.

// GCC and Clang attributes, left out for compilers that would warn about them.
#if defined(__GNUC__)
#define AGE_REPORT_FLATTEN [[gnu::flatten]]
#else
#define AGE_REPORT_FLATTEN
#endif
