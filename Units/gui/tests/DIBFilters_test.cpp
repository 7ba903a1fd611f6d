#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

// A bitmap of one repeated pixel value (bytes of V from the lowest up).
void FillAll(TDIB& B, uint32_t V)
{
    for (int32_t y = 0; y < B.Height(); ++y)
        for (int32_t x = 0; x < B.Width(); ++x)
            for (int k = 0; k < B.ByteCount(); ++k)
                B.ImagePBits()[y * B.Stride() + x * B.ByteCount() + k] = uint8_t(V >> (8 * k));
}

// The mean of a box in doubles over an untouched copy.
double BoxMean(const TDIB& Src, int32_t x0, int32_t y0, int32_t w, int32_t h, int k)
{
    double Sum = 0;
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x < x0 + w; ++x)
            Sum += Src.ImagePBits()[y * Src.Stride() + x * Src.ByteCount() + k];
    return Sum / (w * h);
}

// One 3 x 3 pass of the box rule on a mask held as a vector: the interior takes rounded means.
std::vector<int> Box3(const std::vector<int>& M, int W, int H)
{
    std::vector<int> Out = M;
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            int s = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    s += M[(y + j) * W + x + i];
            Out[y * W + x] = int(std::nearbyint(s / 9.0));
        }
    return Out;
}

} // namespace

TEST(DIBFilters, Lightening)
{
    struct Case {
        int Bits;
        uint32_t Pixel;
        const char* Op;
        double Arg;
        uint32_t Want;
    };
    const Case Cases[] = {
        {32, 0x80402010, "mul", 1.0, 0x80402010},  {32, 0x80FF2011, "mul", 0.5, 0x407F1008},
        {24, 0x00FF7F10, "mul", 2.0, 0x00FFFE20},  {24, 0x00FF7F10, "mul", 0.5, 0x00804008},
        {32, 0x80402010, "add", 0, 0x80402010},    {32, 0x80FF2010, "add", -255, 0},
        {32, 0x80F02010, "add", 20, 0x94FF3424},   {24, 0x00402010, "add", -32, 0x00200000},
        {32, 0x80402010, "rgb", 0, 0x80402010},
    };
    for (const Case& c : Cases) {
        TDIB B(3, 2, c.Bits, true);
        FillAll(B, c.Pixel);
        B.SetClipR({0, 0, 2, 2}, 0); // the third column stays out
        const TRect R{-5, -5, 10, 10};
        if (std::string(c.Op) == "mul")
            B.Lighten_Mul(R, float(c.Arg));
        else if (std::string(c.Op) == "add")
            B.Lighten_Add(R, int32_t(c.Arg));
        else
            B.Lighten_RGBAdd(R, 0x11223344, 0x11223344);
        EXPECT_EQ(StorePixel(B, 1, 1), c.Want) << c.Op << " " << c.Arg << " at " << c.Bits;
        EXPECT_EQ(StorePixel(B, 2, 1), c.Pixel) << c.Op << " outside the clip";
    }
    // Mixed deltas: blue up by 0x10, green down by 0x30, red and alpha unchanged.
    TDIB B(1, 1, 32, true);
    FillAll(B, 0x80402010);
    B.Lighten_RGBAdd(B.GetRect(), 0x00005010, 0x00008000);
    EXPECT_EQ(StorePixel(B, 0, 0), 0x80400020u);
}

TEST(DIBFilters, AlphaConversionsAndPremultiplication)
{
    TDIB B(3, 1, 32, true);
    const uint32_t Px[3] = {0x80404040, 0x00123456, 0xFF123456};
    for (int x = 0; x < 3; ++x)
        B.DrawPixel_32(x, 0, Px[x]);
    B.AlphaPreMul_Invert({-1, -1, 9, 9}); // cut to the store
    EXPECT_EQ(StorePixel(B, 0, 0), 0x807F7F7Fu);
    EXPECT_EQ(StorePixel(B, 1, 0), Px[1]);
    EXPECT_EQ(StorePixel(B, 2, 0), Px[2]);
    B.DrawPixel_32(0, 0, 0x80FFFFFF);
    B.AlphaPreMul({0, 0, 1, 1});
    EXPECT_EQ(StorePixel(B, 0, 0), 0x80808080u);

    // Mask and picture of different sizes: only the common part moves.
    TDIB Wide(5, 3, 32, true), Mask(3, 4, 8, true);
    FillRandom(Wide, 3);
    FillAll(Mask, 0xEE);
    Mask.RGBAToAlpha(Wide);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(StorePixel(Mask, x, y), y < 3 ? StorePixel(Wide, x, y) >> 24 : 0xEEu) << x << "," << y;
    Wide.AlphaToRGBA(Mask);
    EXPECT_EQ(StorePixel(Wide, 1, 2), StorePixel(Mask, 1, 2) << 24);
    EXPECT_NE(StorePixel(Wide, 4, 0) & 0xFFFFFF, 0u); // beyond the mask: untouched random bytes
}

TEST(DIBFilters, BoxBlursFollowAnchorsAndTheBoundsRule)
{
    for (int Bits : {24, 32}) {
        TDIB B(12, 9, Bits, true);
        FillRandom(B, uint32_t(Bits));
        const TDIB Before(B, true);
        B.SetClipR({0, 0, 1, 1}, 0); // ignored by the unclipped blurs
        const TRect R{1, 2, 11, 9};
        const TPoint Mask{4, 3}, Anchor{1, 2};
        B.BlurRect(R, Mask, Anchor);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                const bool Blurred = x >= R.Left + Anchor.X && x < R.Left + Anchor.X + 7 && y >= R.Top + Anchor.Y &&
                                     y < R.Top + Anchor.Y + 5;
                for (int k = 0; k < B.ByteCount(); ++k) {
                    const int Got = B.ImagePBits()[y * B.Stride() + x * B.ByteCount() + k];
                    const int Old = Before.ImagePBits()[y * Before.Stride() + x * Before.ByteCount() + k];
                    if (!Blurred)
                        ASSERT_EQ(Got, Old) << x << "," << y;
                    else
                        ASSERT_NEAR(Got, BoxMean(Before, x - Anchor.X, y - Anchor.Y, Mask.X, Mask.Y, k), 1)
                            << x << "," << y;
                }
            }
    }
    // R.Left + 2 x Anchor.X + MaskSize.X beyond the width: nothing happens, even though boxes fit.
    TDIB M(8, 8, 8, true);
    FillRandom(M, 9);
    const TDIB Same(M, true);
    M.BlurRect_8({2, 0, 8, 8}, {3, 3}, {2, 1});
    EXPECT_TRUE(SamePixels(M, Same));
    // A rectangle reaching beyond the store is cut to it first.
    M.BlurRect_8({-4, -4, 20, 20}, {3, 3}, {1, 1});
    EXPECT_NEAR(StorePixel(M, 1, 1), BoxMean(Same, 0, 0, 3, 3, 0), 1);
    EXPECT_EQ(StorePixel(M, 0, 0), StorePixel(Same, 0, 0));
}

TEST(DIBFilters, FilterRectIsAReversedKernelConvolution)
{
    TDIB Src(9, 7, 32, true), Dst(12, 10, 32, true);
    FillRandom(Src, 21);
    FillAll(Dst, 0);
    const int32_t Mask[6] = {1, -2, 3, 0, 5, 2}; // 2 wide, 3 high
    const TRect R{1, 1, 9, 7};
    const TPoint Size{2, 3}, Anchor{1, 1};
    Src.FilterRect(Dst, 3, 2, R, Size, Anchor, Mask, 8);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 7; ++i)
            for (int k = 0; k < 4; ++k) {
                int64_t Sum = 0;
                for (int b = 0; b < 3; ++b)
                    for (int a = 0; a < 2; ++a)
                        Sum += Mask[(2 - b) * 2 + (1 - a)] *
                               int64_t(Src.ImagePBits()[(R.Top + j + b) * Src.Stride() + (R.Left + i + a) * 4 + k]);
                const int Want = int(std::clamp(std::nearbyint(Sum / 8.0), 0.0, 255.0));
                ASSERT_EQ(Dst.ImagePBits()[(2 + Anchor.Y + j) * Dst.Stride() + (3 + Anchor.X + i) * 4 + k], Want)
                    << i << "," << j;
            }
    EXPECT_EQ(StorePixel(Dst, 3, 2), 0u); // the anchor margin is not written
    // Landing partly outside the destination writes only inside it.
    Src.FilterRect(Dst, 8, 8, R, Size, Anchor, Mask, 8);
}

TEST(DIBFilters, RoundBlurWeights)
{
    TDIB B(15, 11, 32, true);
    FillRandom(B, 4);
    const TDIB Before(B, true);
    B.BlurRectEx_Safe(B.GetRect(), {0.4f, 0.4f});
    EXPECT_TRUE(SamePixels(B, Before));

    // One white pixel on black spreads out as its kernel: out = round(255 x weight / sum).
    FillAll(B, 0);
    B.DrawPixel_32(7, 5, 0xFFFFFFFF);
    const float MX = 2.5f, MY = 1.5f;
    B.BlurRectEx_Safe({-3, -3, 40, 40}, {MX, MY});
    const int hx = 1, hy = 1; // round(2.99999997) = 3 and round(1.99999997) = 2, halved
    double W[3][3], Sum = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const double t = (i - hx) / (MX * 0.5 + 1), u = (j - hy) / (MY * 0.5 + 1);
            W[j][i] = std::nearbyint(std::sqrt(std::max(1 - std::sqrt(t * t + u * u), 0.0)) * 4096);
            Sum += W[j][i];
        }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(StorePixel(B, 6 + i, 4 + j) & 0xFF, uint32_t(std::nearbyint(255 * W[j][i] / Sum)))
                << i << "," << j;
    EXPECT_EQ(StorePixel(B, 5, 5), 0u);
}

TEST(DIBFilters, ShadowGrowsAndBlursTheAlpha)
{
    // A 4 x 4 picture: an opaque red 2 x 2 block on transparent pixels.
    TDIB P(4, 4, 32, true);
    FillAll(P, 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            P.DrawPixel_32(x, y, 0xFFFF0000);
    {
        TDIB S(P, true);
        S.Shadow(0, 16, 0, 0);
        ASSERT_EQ(S.Width(), 4);
        EXPECT_TRUE(SamePixels(S, P));
    }
    TDIB S(P, true);
    S.Shadow(2, 16, 3, 3);
    ASSERT_EQ(S.Width(), 8);
    ASSERT_EQ(S.Height(), 8);
    // The mask grown by b = 3, blurred twice, then the picture at (0, 0) and 1 cut from each side.
    const int W = 10;
    std::vector<int> M(W * W, 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            M[(y + 3) * W + x + 3] = 255;
    M = Box3(Box3(M, W, W), W, W);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int px = x + 1, py = y + 1; // in the grown bitmap
            const bool OnPicture = px >= 1 && px < 3 && py >= 1 && py < 3;
            const uint32_t Got = StorePixel(S, x, y);
            if (OnPicture)
                EXPECT_EQ(Got, 0xFFFF0000u) << x << "," << y;
            else
                EXPECT_EQ(Got, uint32_t(M[py * W + px]) << 24) << x << "," << y;
        }
    TDIB Half(P, true);
    Half.Shadow(-1, 8, 0, 0); // one 3 x 3 box, half opacity
    EXPECT_EQ(Half.Width(), 6);
}
