// A portable implementation of the AVX-512 intrinsics that the AVX-512 kernel
// (src/kernels/avx512.h) uses, element by element as Intel's instruction set
// reference defines each one, so that the kernel's logic can be compiled a
// second time over them and tested on a processor without AVX-512
// (intrinsics.h, and doc/design.md). tests/emulated_avx512_test.cpp checks
// each against the real instruction wherever the processor has it.
//
// A vector holds its bytes in memory order, as x86 does; its 16- and 32-bit
// elements are then little-endian, so only a little-endian machine can run
// these as x86 runs them (the kernel stores 32-bit values through them).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace emulated_avx512 {

static_assert(std::endian::native == std::endian::little,
              "x86's vectors are little-endian in memory, as these are");

struct m128i {
    std::array<std::uint8_t, 16> bytes;
};

struct m512i {
    std::array<std::uint8_t, 64> bytes;
};

using mmask8 = std::uint8_t;
using mmask16 = std::uint16_t;
using mmask64 = std::uint64_t;

constexpr bool mask_bit(std::uint64_t k, std::size_t j) noexcept { return ((k >> j) & 1) != 0; }

template <class Operation>
m512i each_byte(m512i a, m512i b, Operation operation) noexcept
{
    m512i d;
    for (std::size_t j = 0; j < d.bytes.size(); ++j)
        d.bytes[j] = static_cast<std::uint8_t>(operation(a.bytes[j], b.bytes[j]));
    return d;
}

template <class Compare>
mmask64 compare_each_byte(m512i a, m512i b, Compare compare) noexcept
{
    mmask64 k = 0;
    for (std::size_t j = 0; j < a.bytes.size(); ++j)
        k |= mmask64{compare(a.bytes[j], b.bytes[j])} << j;
    return k;
}

// VMOVDQU32/64: 512 bits from memory, or to it, at any alignment.
inline m512i loadu_si512(const void* at) noexcept
{
    m512i d;
    std::memcpy(d.bytes.data(), at, d.bytes.size());
    return d;
}

inline void storeu_si512(void* at, m512i a) noexcept
{
    std::memcpy(at, a.bytes.data(), a.bytes.size());
}

// VPBROADCASTB: every byte `a`.
inline m512i set1_epi8(char a) noexcept
{
    m512i d;
    d.bytes.fill(static_cast<std::uint8_t>(a));
    return d;
}

// VPADDB, VPSUBB: byte by byte, wrapping around.
inline m512i add_epi8(m512i a, m512i b) noexcept
{
    return each_byte(a, b, [](unsigned x, unsigned y) { return x + y; });
}

inline m512i sub_epi8(m512i a, m512i b) noexcept
{
    return each_byte(a, b, [](unsigned x, unsigned y) { return x - y; });
}

// VPCMPUB, VPCMPB: bit j of the mask for byte j, the bytes taken unsigned,
// or for equality as they are.
inline mmask64 cmple_epu8_mask(m512i a, m512i b) noexcept
{
    return compare_each_byte(a, b, [](std::uint8_t x, std::uint8_t y) { return x <= y; });
}

inline mmask64 cmpgt_epu8_mask(m512i a, m512i b) noexcept
{
    return compare_each_byte(a, b, [](std::uint8_t x, std::uint8_t y) { return x > y; });
}

inline mmask64 cmpeq_epi8_mask(m512i a, m512i b) noexcept
{
    return compare_each_byte(a, b, [](std::uint8_t x, std::uint8_t y) { return x == y; });
}

// VMOVDQU8 under a mask: byte j of `a` where bit j of k is set, and otherwise
// zero, or byte j of `src`.
inline m512i maskz_mov_epi8(mmask64 k, m512i a) noexcept
{
    m512i d;
    for (std::size_t j = 0; j < d.bytes.size(); ++j)
        d.bytes[j] = mask_bit(k, j) ? a.bytes[j] : std::uint8_t{0};
    return d;
}

inline m512i mask_mov_epi8(m512i src, mmask64 k, m512i a) noexcept
{
    m512i d;
    for (std::size_t j = 0; j < d.bytes.size(); ++j)
        d.bytes[j] = mask_bit(k, j) ? a.bytes[j] : src.bytes[j];
    return d;
}

// VPADDB under a mask: a + b in byte j where bit j of k is set, byte j of
// `src` elsewhere.
inline m512i mask_add_epi8(m512i src, mmask64 k, m512i a, m512i b) noexcept
{
    return mask_mov_epi8(src, k, add_epi8(a, b));
}

// VPSLLW: each 16-bit element shifted left by `count`, zero from 16 on.
inline m512i slli_epi16(m512i a, unsigned int count) noexcept
{
    m512i d;
    for (std::size_t j = 0; j < d.bytes.size(); j += 2) {
        const unsigned element = a.bytes[j] | (unsigned{a.bytes[j + 1]} << 8);
        const unsigned shifted = count > 15 ? 0 : (element << count) & 0xFFFF;
        d.bytes[j] = static_cast<std::uint8_t>(shifted);
        d.bytes[j + 1] = static_cast<std::uint8_t>(shifted >> 8);
    }
    return d;
}

// VPCOMPRESSB with zeroing: the bytes of `a` whose bits of k are set, in
// order, from byte 0 on, and zero in every byte after them.
inline m512i maskz_compress_epi8(mmask64 k, m512i a) noexcept
{
    m512i d{};
    std::size_t next = 0;
    for (std::size_t j = 0; j < a.bytes.size(); ++j) {
        if (mask_bit(k, j))
            d.bytes[next++] = a.bytes[j];
    }
    return d;
}

// VEXTRACTI32X4 with zeroing: the 128 bits of `a` at position imm8 (its low
// two bits), each 32-bit element kept where its bit of k is set, zero elsewhere.
inline m128i maskz_extracti32x4_epi32(mmask8 k, m512i a, int imm8) noexcept
{
    const auto lane = static_cast<std::size_t>(imm8 & 3);
    m128i d;
    for (std::size_t j = 0; j < d.bytes.size(); ++j)
        d.bytes[j] = mask_bit(k, j / 4) ? a.bytes[16 * lane + j] : std::uint8_t{0};
    return d;
}

// VPMOVZXBD with zeroing: byte j of `a`, zero-extended to 32 bits, as element
// j where bit j of k is set, zero elsewhere.
inline m512i maskz_cvtepu8_epi32(mmask16 k, m128i a) noexcept
{
    m512i d{};
    for (std::size_t j = 0; j < a.bytes.size(); ++j)
        d.bytes[4 * j] = mask_bit(k, j) ? a.bytes[j] : std::uint8_t{0};
    return d;
}

}  // namespace emulated_avx512
