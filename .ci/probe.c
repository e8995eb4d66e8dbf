/*
 * One instruction that an emulated processor must refuse: .ci/processors
 * builds this for a newer processor than the model it checks (the compiler
 * flags in its table), with one PROBE_ name, and runs it there, where it must
 * stop with SIGILL, and on a model that has the instruction, where it must
 * print "probe ran". A model that runs it is not the processor it says it is,
 * and a run on it proves nothing about that processor.
 */
#include <stdio.h>

#if defined(PROBE_AVX2)
#include <immintrin.h>
#elif defined(PROBE_SSE2)
#include <emmintrin.h>
#endif

/* Volatile, so that the compiler can neither work the answer out itself nor
   turn the comparison of the result into one without the instruction. */
static volatile unsigned input = 8;
static volatile unsigned result;

static unsigned probe(void)
{
#if defined(PROBE_AVX2) /* x86-64-v3: AVX2's integer vectors */
    int values[8];
    for (int i = 0; i < 8; ++i)
        values[i] = (int)input + i;
    __m256i vector = _mm256_loadu_si256((const __m256i*)values);
    vector = _mm256_add_epi32(vector, vector);
    _mm256_storeu_si256((__m256i*)values, vector);
    return values[7] == 2 * ((int)input + 7);
#elif defined(PROBE_SSE2) /* Pentium 4 and later: SSE2's integer vectors */
    int values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = (int)input + i;
    __m128i vector = _mm_loadu_si128((const __m128i*)values);
    vector = _mm_add_epi32(vector, vector);
    _mm_storeu_si128((__m128i*)values, vector);
    return values[3] == 2 * ((int)input + 3);
#elif defined(PROBE_COUNT_TRAILING_ZEROS) /* ARMv6T2 rbit; POWER9 cnttzw */
    result = (unsigned)__builtin_ctz(input);
    return result == 3;
#elif defined(PROBE_BYTE_SWAP) /* ARMv6 rev */
    result = __builtin_bswap32(input);
    return result == 0x08000000u;
#elif defined(PROBE_DIVIDE) /* ARMv7VE sdiv and udiv */
    static volatile unsigned divisor = 2;
    result = input / divisor;
    return result == 4;
#elif defined(PROBE_ATOMIC_ADD) /* ARMv8.1 ldadd */
    static unsigned counter;
    __atomic_fetch_add(&counter, input, __ATOMIC_SEQ_CST);
    return counter == input;
#elif defined(PROBE_POPULATION_COUNT) /* RISC-V Zbb cpop */
    result = (unsigned)__builtin_popcountll(input);
    return result == 1;
#else
#error "name one PROBE_"
#endif
}

int main(void)
{
    if (!probe()) {
        puts("probe gave a wrong answer");
        return 1;
    }
    puts("probe ran");
    return 0;
}
