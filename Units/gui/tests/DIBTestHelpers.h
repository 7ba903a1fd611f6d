#pragma once
// Bitmaps with known content for the drawing tests.
#include <cmath>
#include <cstdint>
#include <random>

#include "Units/gui/DIBmp.h"

// Expected values of the tests: a byte limited to 0..255, and floor(v / 256) for any sign.
inline uint8_t Clamp8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
inline int32_t FloorDiv256(int32_t v) { return int32_t(std::floor(v / 256.0)); }

// A W x H bitmap of BitCount bits whose bytes are random from Seed.
inline void FillRandom(TDIB& B, uint32_t Seed)
{
    std::mt19937 Rng(Seed);
    for (int32_t y = 0; y < B.Height(); ++y) {
        uint8_t* Row = B.ImagePBits() + y * B.Stride();
        for (int64_t i = 0; i < B.Stride(); ++i)
            Row[i] = uint8_t(Rng());
    }
}

inline bool SamePixels(const TDIB& A, const TDIB& B)
{
    for (int32_t y = 0; y < A.Height(); ++y)
        for (int32_t x = 0; x < A.Width() * A.ByteCount(); ++x)
            if (A.ImagePBits()[y * A.Stride() + x] != B.ImagePBits()[y * B.Stride() + x])
                return false;
    return true;
}

inline uint32_t StorePixel(const TDIB& B, int32_t x, int32_t y)
{
    const uint8_t* p = B.ImagePBits() + y * B.Stride() + x * B.ByteCount();
    uint32_t v = 0;
    for (int k = 0; k < B.ByteCount(); ++k)
        v |= uint32_t(p[k]) << (8 * k);
    return v;
}

// A colour's byte k: 0 blue, 1 green, 2 red, 3 alpha.
inline int32_t ColorByte(uint32_t C, int32_t k) { return int32_t(C >> (8 * k) & 255); }

// Each of the first Channels bytes of two colours within Tolerance (3 where alpha is not shown).
inline bool NearColor(uint32_t A, uint32_t B, int32_t Tolerance, int32_t Channels = 4)
{
    for (int32_t k = 0; k < Channels; ++k)
        if (std::abs(ColorByte(A, k) - ColorByte(B, k)) > Tolerance)
            return false;
    return true;
}
