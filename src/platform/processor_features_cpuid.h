// What an x86 processor reports of itself through CPUID, and which vector
// registers the system saves for each thread (XGETBV): the processor check
// of a build whose compiler's runtime has none of its own. GCC's and Clang's
// __builtin_cpu_supports reads a table (__cpu_model) that their runtimes
// fill in, and Zig's runtime for macOS has no such table.
//
// The check reads CPUID through a function it is given, the processor's own
// instruction unless a test gives another, so that it can be held to the
// words of processors that no machine here has, nor any emulator presents.
#pragma once

#include "processor_features.h"

#include <cstdint>

// What CPUID puts in its four registers for one leaf (subleaf 0).
struct cpuid_registers {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
};

// CPUID for a leaf: the processor's own, or a test's.
using cpuid_instruction = cpuid_registers (*)(unsigned leaf) noexcept;

// The processor's CPUID for LEAF, subleaf 0; all zero for leaf 0, which
// names the highest basic leaf, where the processor has no CPUID at all (a
// 32-bit x86 before the late 486s).
cpuid_registers processor_cpuid(unsigned leaf) noexcept;

// The vector registers whose state the system keeps for each thread, so that
// a program may use them: the 256-bit ones (AVX, AVX2), and the 512-bit ones
// with their mask registers (AVX-512).
struct saved_vector_state {
    bool ymm = false;
    bool zmm = false;
};

// XGETBV for XCR0: the processor's own, or a test's.
using xcr0_instruction = std::uint64_t (*)() noexcept;

// The processor's XCR0, by XGETBV: only where the system has turned on XSAVE.
std::uint64_t processor_xcr0() noexcept;

// The states that the system has turned on in XCR0, read by `xgetbv`; none,
// and XCR0 not read, where the system has not turned on XSAVE (CPUID's
// OSXSAVE, which the system sets, not XSAVE, the processor's).
saved_vector_state vector_state_from_xcr0(cpuid_instruction cpuid = processor_cpuid,
                                          xcr0_instruction xgetbv = processor_xcr0) noexcept;

// The features that CPUID reports, each instruction set on vector registers
// counted only where `state` says that the system saves those registers, as
// the compilers' own check counts them. A leaf above the highest that leaf 0
// names is not asked: a processor answers it with another leaf's words.
processor_features features_from_cpuid(saved_vector_state state,
                                       cpuid_instruction cpuid = processor_cpuid) noexcept;
