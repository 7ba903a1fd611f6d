#pragma once
// Reading back what the anti-aliased primitives drew: white drawn onto transparent black leaves
// byte A - 1 for every opacity A in 1..256, so the opacity of a pixel is its byte plus one
// (opacity 1 reads as 0).
#include <cstdint>
#include <random>

#include "Units/gui/DIBmp.h"

struct TBlackDIB : TDIB {
    TBlackDIB(int32_t W, int32_t H, int32_t Bits = 32) : TDIB(W, H, Bits, true) { FillRect(GetRect(), 0, 256); }
};

inline int32_t OpacityAt(const TDIB& B, int32_t x, int32_t y, int32_t Byte = 0)
{
    const int32_t v = B.GetPixelP(x, y)[Byte];
    return v ? v + 1 : 0;
}

inline int64_t OpacitySum(const TDIB& B)
{
    int64_t Sum = 0;
    for (int32_t y = 0; y < B.Height(); ++y)
        for (int32_t x = 0; x < B.Width(); ++x)
            Sum += OpacityAt(B, x, y);
    return Sum;
}

// Sub-pixel points inside [Lo, Hi) from a fixed seed.
class TRandomPoints {
public:
    explicit TRandomPoints(uint32_t Seed) : Rng(Seed) {}
    float Next(float Lo, float Hi) { return std::uniform_real_distribution<float>(Lo, Hi)(Rng); }

private:
    std::mt19937 Rng;
};
