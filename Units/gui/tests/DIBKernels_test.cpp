/*
 * Compares the row kernels of DIBKernels.h byte for byte with plain formulas written out in the
 * tests. Check builds two random rows for each width, lets the formula rewrite Expected in place,
 * runs the kernel on Dst and demands that both buffers agree in full, so the slack after each row
 * must stay untouched too. Kernels that take no stride are called once per row by their lambda.
 * The 24-bit, glow, column, quarter-turn and clipping cases need other buffers and have loops of
 * their own. Fixed seeds make a failure repeatable.
 */
#include "Units/gui/DIBKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

// For width 5 the stride is 32 bytes, 20 of pixels and 12 of slack, so a kernel that writes past
// its width changes bytes that the formula never visits.
struct Rows {
    // Width pixels a row plus some slack, two rows, strides odd in pixels.
    explicit Rows(int32_t Width, uint32_t Seed) : Stride(4 * (Width + 3)), Src(2 * Stride), Dst(2 * Stride)
    {
        std::mt19937 Rng(Seed);
        for (auto& b : Src)
            b = uint8_t(Rng());
        for (auto& b : Dst)
            b = uint8_t(Rng());
        // Some fully transparent and some opaque source pixels.
        if (Width > 2) {
            // Pixel 0 of the first row becomes all zero, and byte 7 is the alpha of pixel 1;
            // random bytes alone would seldom hit these two ends.
            std::fill_n(Src.begin(), 4, 0);
            Src[7] = 255;
        }
        // Copied after Dst is filled, since the formula reads the old destination from here.
        Expected = Dst;
    }
    // Must stay declared before the vectors: members are initialised in declaration order, and the
    // sizes of Src and Dst are computed from it.
    int32_t Stride;
    std::vector<uint8_t> Src, Dst, Expected;
};

// Each kernel against its per-pixel form, on rows of 0..40 pixels.
template <typename Kernel, typename PerByte> void Check(const char* Name, Kernel Run, PerByte Byte)
{
    for (int32_t Width = 0; Width <= 40; ++Width) {
        Rows R(Width, uint32_t(Width) * 7 + 1);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < Width; ++x) {
                const uint8_t* s = &R.Src[y * R.Stride + 4 * x];
                uint8_t* e = &R.Expected[y * R.Stride + 4 * x];
                // e is both the old destination and the place for the result, so the four bytes
                // are gathered first and Byte sees the whole old pixel for each k.
                uint8_t Out[4];
                for (int k = 0; k < 4; ++k)
                    Out[k] = Byte(s, e, k, x);
                std::copy(Out, Out + 4, e);
            }
        Run(R, Width);
        ASSERT_EQ(R.Dst, R.Expected) << Name << " width " << Width;
    }
}

} // namespace

TEST(DIBKernels, AlphaBlendKernels)
{
    // The d + 1 keeps the destination exact under a transparent source: d = 100 with alpha 0 gives
    // 101 * 255 / 256 = 100.6, rounded down to 100. The random source is not premultiplied, so
    // s[k] may exceed its alpha and the sum may pass 255.
    Check("BlendPremulRow",
          [](Rows& R, int32_t W) { BlendPremulRow(R.Src.data(), R.Dst.data(), W, 2, R.Stride, R.Stride); },
          [](const uint8_t* s, const uint8_t* d, int k, int32_t) { return Clamp8(s[k] + FloorDiv256((d[k] + 1) * (255 - s[3]))); });
    for (int32_t a : {1, 77, 128, 255})
        Check("BlendPremulRowAlpha",
              [a](Rows& R, int32_t W) { BlendPremulRowAlpha(R.Src.data(), R.Dst.data(), W, 2, R.Stride, R.Stride, a); },
              [a](const uint8_t* s, const uint8_t* d, int k, int32_t) {
                  // Colour and alpha are both scaled and rounded down before the blend. With a =
                  // 128, s[k] = 200, alpha 255 and d = 50 this gives sk = 100, sA = 127 and 100 +
                  // 51 * 128 / 256 = 125.
                  const int32_t sk = FloorDiv256(s[k] * a), sA = FloorDiv256(s[3] * a);
                  return Clamp8(sk + FloorDiv256((d[k] + 1) * (255 - sA)));
              });
    // 256 yields the source exactly, while 300 runs past it: d = 100 and s = 200 give 100 + 117 =
    // 217. The overshoot can leave the byte range at either end, hence the limit.
    for (int32_t a : {0, 1, 128, 256, 300})
        Check("BlendRowAlpha",
              [a](Rows& R, int32_t W) { BlendRowAlpha(R.Src.data(), R.Dst.data(), W, 2, R.Stride, R.Stride, a); },
              [a](const uint8_t* s, const uint8_t* d, int k, int32_t) { return Clamp8(d[k] + FloorDiv256((s[k] - d[k]) * a)); });
}

TEST(DIBKernels, PremulEdges)
{
    std::vector<uint8_t> Clear(4 * 5, 0), Opaque(4 * 5), Dst(4 * 5);
    for (int i = 0; i < 20; ++i) {
        Opaque[i] = uint8_t(i % 4 == 3 ? 255 : 40 + i);
        Dst[i] = uint8_t(i * 13);
    }
    std::vector<uint8_t> D = Dst;
    BlendPremulRow(Clear.data(), D.data(), 5, 1, 20, 20);
    EXPECT_EQ(D, Dst); // a transparent source leaves every byte
    // D still equals Dst here, so the second call starts from the same bytes as the first.
    BlendPremulRow(Opaque.data(), D.data(), 5, 1, 20, 20);
    EXPECT_EQ(D, Opaque); // an opaque one replaces it
}

TEST(DIBKernels, FillAndScaleKernels)
{
    const uint32_t Color = 0x80C04020;
    for (int32_t A : {1, 100, 255}) {
        // The colour times A, one byte in each 16-bit lane: the low byte 0x20 with A = 100 gives
        // 3200. Adding d * (256 - A) cannot carry into the next lane, as 255 * 256 = 65280 is the
        // largest sum.
        uint64_t CA = 0;
        for (int k = 0; k < 4; ++k)
            CA |= uint64_t(((Color >> (8 * k)) & 255) * A) << (16 * k);
        Check("BlendFillRow32", [&](Rows& R, int32_t W) { BlendFillRow32(R.Dst.data(), R.Dst.data(), W, CA, 256 - A);
                                                          BlendFillRow32(R.Dst.data() + R.Stride, R.Dst.data() + R.Stride, W, CA, 256 - A); },
              [&](const uint8_t*, const uint8_t* d, int k, int32_t) {
                  return uint8_t((((Color >> (8 * k)) & 255) * A + d[k] * (256 - A)) / 256);
              });
    }
    // Factors that keep every product below 2^16, take some above it and take all of them there.
    for (const uint16_t m : {uint16_t(0), uint16_t(77), uint16_t(256), uint16_t(300), uint16_t(0xFFFF)})
        Check("ScaleRow", [m](Rows& R, int32_t W) { ScaleRow(R.Dst.data(), R.Dst.data(), W, m);
                                                    // With 0xFFFF even a byte of 1 reaches 255, since
                                                    // 65535 / 256 is 255, so only zero bytes stay below
                                                    // the limit.
                                                    ScaleRow(R.Dst.data() + R.Stride, R.Dst.data() + R.Stride, W, m); },
              [m](const uint8_t*, const uint8_t* d, int k, int32_t) { return Clamp8(d[k] * m / 256); });
    // One factor per byte of the pixel: 0 clears, 128 halves, 256 keeps, and 600 meets the limit
    // for larger bytes, as 110 * 600 / 256 is 257.
    const uint16_t F[4] = {0, 128, 256, 600};
    Check("ScaleRowTo", [&](Rows& R, int32_t W) { ScaleRowTo(R.Src.data(), R.Dst.data(), W, F);
                                                  ScaleRowTo(R.Src.data() + R.Stride, R.Dst.data() + R.Stride, W, F); },
          [&](const uint8_t* s, const uint8_t*, int k, int32_t) { return Clamp8(s[k] * F[k] / 256); });
    // Four pixels repeated along the row, starting afresh at x = 0 in each row. The 0xFF and 0x00
    // pixels test full saturation and no change in the add and subtract cases.
    const uint32_t Block[4] = {0x01020304, 0x80808080, 0xFFFFFFFF, 0x00000000};
    const auto* B = reinterpret_cast<const uint8_t*>(Block);
    Check("AddBlockRow", [&](Rows& R, int32_t W) { AddBlockRow(R.Dst.data(), R.Dst.data(), W, Block);
                                                   AddBlockRow(R.Dst.data() + R.Stride, R.Dst.data() + R.Stride, W, Block); },
          [&](const uint8_t*, const uint8_t* d, int k, int32_t x) { return Clamp8(d[k] + B[4 * (x % 4) + k]); });
    Check("SubBlockRow", [&](Rows& R, int32_t W) { SubBlockRow(R.Dst.data(), R.Dst.data(), W, Block);
                                                   SubBlockRow(R.Dst.data() + R.Stride, R.Dst.data() + R.Stride, W, Block); },
          [&](const uint8_t*, const uint8_t* d, int k, int32_t x) { return Clamp8(d[k] - B[4 * (x % 4) + k]); });
    Check("FillBlockRow", [&](Rows& R, int32_t W) { FillBlockRow(Block, R.Dst.data(), W);
                                                    FillBlockRow(Block, R.Dst.data() + R.Stride, W); },
          [&](const uint8_t*, const uint8_t*, int k, int32_t x) { return B[4 * (x % 4) + k]; });
    Check("FillRow32", [&](Rows& R, int32_t W) { FillRow32(R.Dst.data(), Color, W); FillRow32(R.Dst.data() + R.Stride, Color, W); },
          [&](const uint8_t*, const uint8_t*, int k, int32_t) { return uint8_t(Color >> (8 * k)); });
    // Runs from -200 to 560, so entries up to index 10 are negative and those from 24 on exceed
    // 255. The formula limits the grey before adding it: -200 adds nothing rather than darkening
    // the pixel.
    std::vector<int32_t> Grey(41);
    for (int32_t i = 0; i < 41; ++i)
        Grey[i] = i * 19 - 200;
    Check("AddGreyRow", [&](Rows& R, int32_t W) { AddGreyRow(R.Dst.data(), R.Dst.data(), W, Grey.data());
                                                  AddGreyRow(R.Dst.data() + R.Stride, R.Dst.data() + R.Stride, W, Grey.data()); },
          [&](const uint8_t*, const uint8_t* d, int k, int32_t x) { return Clamp8(d[k] + std::clamp(Grey[x], 0, 255)); });
}

TEST(DIBKernels, BlendFillRow24AndGlow)
{
    std::mt19937 Rng(3);
    for (int32_t Width = 0; Width <= 17; ++Width) {
        std::vector<uint8_t> Row(3 * Width), Expected(3 * Width);
        for (auto& b : Row)
            b = uint8_t(Rng());
        const uint32_t K = 0x00F08010;
        // i % 3 picks the colour byte. A row byte of 100 in channel 0 gives 16 + 20000 / 256 = 94.
        for (int32_t i = 0; i < 3 * Width; ++i)
            Expected[i] = Clamp8(int32_t((K >> (8 * (i % 3))) & 255) + FloorDiv256(Row[i] * 200));
        BlendFillRow24(Row.data(), Row.data(), Width, K, 200);
        ASSERT_EQ(Row, Expected) << Width;
    }
    // Each constant holds four signed 16-bit lanes, one per byte of a pixel; K1 serves pixels 0
    // and 1 of every four, K2 pixels 2 and 3. The values include the largest positive lane and a
    // negative one.
    const uint64_t K1 = 0x0100'2000'4000'7FFF, K2 = 0xFFF0'0000'1000'0040;
    for (int32_t Count = 0; Count <= 13; ++Count) {
        std::vector<uint8_t> Row(4 * Count), Expected(4 * Count);
        std::vector<float> W(Count);
        for (auto& b : Row)
            b = uint8_t(Rng());
        // Every weight ends in .5, so the rounding of ties shows (2.5 becomes 2, 3.5 becomes 4),
        // and some lie beyond the 16-bit range and must be limited.
        for (int32_t i = 0; i < Count; ++i)
            W[i] = float(int32_t(Rng() % 80000) - 40000) + 0.5f;
        for (int32_t i = 0; i < Count; ++i) {
            const int32_t w = std::clamp(int32_t(std::nearbyint(W[i])), -32768, 32767);
            for (int k = 0; k < 4; ++k) {
                const int32_t Kk = int16_t(((i % 4 < 2) ? K1 : K2) >> (16 * k));
                // The sum saturates at 16 bits before the division by 64. With a byte of 100, w =
                // 16384 and a lane of 256 it is 256 + 6400 = 6656, which ends as 104.
                const int32_t Sum = std::clamp(Kk + FloorDiv256(Row[4 * i + k] * w), -32768, 32767);
                Expected[4 * i + k] = Clamp8(int32_t(std::floor(Sum / 64.0)));
            }
        }
        BlendGlowRow(Row.data(), Row.data(), Count, W.data(), K1, K2);
        ASSERT_EQ(Row, Expected) << Count;
    }
}

TEST(DIBKernels, ColumnsAndQuarterTurns)
{
    TDIB B(3, 5, 32, true);
    FillRandom(B, 4);
    // Starts at row 1 and steps by the stride for three pixels, so rows 0 and 4 must keep their
    // random values.
    FillColumn32(B.GetPixelP(1, 1), 0xDEADBEEF, 3, B.Stride());
    for (int32_t y = 0; y < 5; ++y)
        EXPECT_EQ(B.ReadPixel(1, y) == 0xDEADBEEF, y >= 1 && y <= 3) << y;

    TDIB Src(4, 3, 32, true), Turned(3, 4, 32, true), Back(4, 3, 32, true);
    FillRandom(Src, 5);
    CopyRectRotated90(Src, Src.GetRect(), Turned, 0, 0);
    // The top-left pixel goes to the top-right, the bottom-left to the top-left.
    EXPECT_EQ(Turned.ReadPixel(2, 0), Src.ReadPixel(0, 0));
    EXPECT_EQ(Turned.ReadPixel(0, 0), Src.ReadPixel(0, 2));
    EXPECT_EQ(Turned.ReadPixel(0, 3), Src.ReadPixel(3, 2));
    // Turning back covers the pixels that the three corner checks leave out.
    CopyRectRotated270(Turned, Turned.GetRect(), Back, 0, 0);
    EXPECT_TRUE(SamePixels(Src, Back));

    TDIB Scaled(5, 5, 32, true);
    FillRandom(Scaled, 6);
    // Taken before the scaling, because the loop needs the old value of each pixel.
    const TDIB Before(Scaled, true);
    Scaled.SetClipR({1, 1, 3, 3}, 3);
    ScaleRect(Scaled, {0, 0, 5, 5}, 128);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const bool Inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            const uint32_t Was = Before.ReadPixel(x, y);
            // The mask drops the bit that the shift carries in from the next higher byte: 0x01FF
            // shifts to 0x00FF and must end as 0x007F.
            const uint32_t Half = (Was >> 1) & 0x7F7F7F7F;
            EXPECT_EQ(Scaled.ReadPixel(x, y), Inside ? Half : Was) << x << "," << y;
        }
}
