// How the reader's hot loop is compiled: flattened into one function, and, where
// the compiler and system allow it, in a copy for each kind of processor.
#pragma once

// GCC and Clang attributes, left out for compilers that would warn about them.
#if defined(__GNUC__)
#define AGE_REPORT_FLATTEN [[gnu::flatten]]
#else
#define AGE_REPORT_FLATTEN
#endif

// The reader's loop runs about a fifth faster with BMI1, BMI2 and POPCNT (tzcnt,
// blsr and shlx for its bit masks, popcnt for its line count), whichever kernel
// it runs on. Where g++ can, it builds a second copy for processors that have
// them, picked as the program starts. The pick needs ifunc, which only ELF
// systems with glibc's loader have. Every processor that would pick the copy
// has AVX2 too, so in an x86-64 build with the AVX2 kernel it runs that
// kernel's reader instead; the copy serves builds without it (the portable
// build, and the benchmark's SSE2 one).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) && \
    defined(__GLIBC__)
#define AGE_REPORT_PER_PROCESSOR [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define AGE_REPORT_PER_PROCESSOR
#endif
