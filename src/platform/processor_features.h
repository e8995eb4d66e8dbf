// What the processor can do beyond the baseline of the machine the build is
// for: the instructions that only some of the kernels need, and only some
// processors of the kind have. Which kernel the reader runs is a function of
// these (pick_kernel in kernels/kernels.h), so that the choice can be checked
// against any processor, not only the one the tests run on.
#pragma once

// The x86 instruction sets that the SSE2 (on 32-bit x86), AVX2 and AVX-512
// kernels use, each false unless the processor has it. SSE2 is part of every
// x86-64, and of 32-bit x86 processors from the Pentium 4 on.
struct processor_features {
    bool sse2 = false;
    bool avx2 = false;
    bool bmi1 = false;
    bool bmi2 = false;
    bool popcnt = false;
    bool avx512f = false;
    bool avx512bw = false;
    bool avx512vbmi2 = false;
};

// The features of the processor this program runs on, asked of it once. Where
// no kernel depends on them, none.
const processor_features& this_processor() noexcept;
