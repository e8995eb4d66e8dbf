// The AVX-512 intrinsics and types that the AVX-512 kernel uses, by their
// usual names, taken from the portable implementation in emulated_avx512.h:
// what src/kernels/avx512.h includes instead of <immintrin.h> when a test
// build defines AGE_REPORT_AVX512_EMULATION as the path of this file. Nothing
// in such a build may include <immintrin.h> after it.
#pragma once

#include "emulated_avx512.h"

// The names are the compiler's own, reserved, which is the point: the kernel
// is compiled unchanged over these instead.
// NOLINTBEGIN(bugprone-reserved-identifier)
#define __m128i emulated_avx512::m128i
#define __m512i emulated_avx512::m512i
#define __mmask64 emulated_avx512::mmask64

#define _mm512_loadu_si512 emulated_avx512::loadu_si512
#define _mm512_storeu_si512 emulated_avx512::storeu_si512
#define _mm512_set1_epi8 emulated_avx512::set1_epi8
#define _mm512_add_epi8 emulated_avx512::add_epi8
#define _mm512_sub_epi8 emulated_avx512::sub_epi8
#define _mm512_cmple_epu8_mask emulated_avx512::cmple_epu8_mask
#define _mm512_cmpgt_epu8_mask emulated_avx512::cmpgt_epu8_mask
#define _mm512_cmpeq_epi8_mask emulated_avx512::cmpeq_epi8_mask
#define _mm512_maskz_mov_epi8 emulated_avx512::maskz_mov_epi8
#define _mm512_mask_mov_epi8 emulated_avx512::mask_mov_epi8
#define _mm512_mask_add_epi8 emulated_avx512::mask_add_epi8
#define _mm512_slli_epi16 emulated_avx512::slli_epi16
#define _mm512_maskz_compress_epi8 emulated_avx512::maskz_compress_epi8
#define _mm512_maskz_extracti32x4_epi32 emulated_avx512::maskz_extracti32x4_epi32
#define _mm512_maskz_cvtepu8_epi32 emulated_avx512::maskz_cvtepu8_epi32
// NOLINTEND(bugprone-reserved-identifier)
