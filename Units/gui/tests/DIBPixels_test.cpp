/*
 * Checks single-pixel drawing and blending, palette and colour reading, and the segment weight
 * table against values worked out here. The table Routines pairs each pixel mode with a formula
 * for one byte, and the first test runs it over all 65536 pairs of old byte and colour byte at 24
 * and 32 bits. The remaining tests use small bitmaps with results that can be followed by hand.
 * The pixel mode stays set on a bitmap until it is changed, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "Units/gui/DIBmp.h"

namespace {

// floor(v x A / 256) as 16-bit lanes give it: opacities from 2048 on wrap by 4096.
int32_t Scaled(int32_t v, int32_t A)
{
    // 2048 turns into -2048, so v = 100 gives -800 where 2047 gives 799. Rounding down also holds
    // for negative v: -1 at opacity 1 is -1, not 0.
    const int32_t Wrapped = A >= 2048 ? A - 4096 : A;
    return int32_t(std::floor(v * double(Wrapped) / 256.0));
}
int32_t Limit(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// 256 is full opacity and 272 overshoots: d = 100 and c = 200 give 206. The last two lie on either
// side of the wrap.
const int32_t Opacities[] = {0, 1, 128, 255, 256, 272, 2047, 2048};

// Blend selects BlendPixel with opacity A; otherwise DrawPixel runs and Expected ignores A.
struct Routine {
    const char* Name;
    TPixelMode Mode;
    bool Blend;
    std::function<int32_t(int32_t d, int32_t c, int32_t A)> Expected;
};

// The scaled part is rounded before it is added or subtracted, so BlendSub with d = 100, c = 51
// and A = 128 gives 100 - 25 = 75.
const Routine Routines[] = {
    {"Blend", PM_Normal, true, [](int32_t d, int32_t c, int32_t A) { return Limit(d + Scaled(c - d, A)); }},
    {"Draw", PM_Normal, false, [](int32_t, int32_t c, int32_t) { return c; }},
    {"DrawAdd", PM_Add, false, [](int32_t d, int32_t c, int32_t) { return std::min(255, d + c); }},
    {"BlendAdd", PM_Add, true, [](int32_t d, int32_t c, int32_t A) { return Limit(d + Scaled(c, A)); }},
    {"DrawSub", PM_Sub, false, [](int32_t d, int32_t c, int32_t) { return std::max(0, d - c); }},
    {"BlendSub", PM_Sub, true, [](int32_t d, int32_t c, int32_t A) { return Limit(d - Scaled(c, A)); }},
    {"BlendMul", PM_Mul, true, [](int32_t d, int32_t c, int32_t A) { return Limit(d + Scaled(c - d, A)); }},
};

} // namespace

TEST(DIBPixels, EveryRoutineOnEveryBytePair)
{
    for (int32_t Bits : {24, 32})
        for (const Routine& R : Routines) {
            // The column is the colour byte and the row the old byte, which gives every pair its
            // own pixel.
            TDIB B(256, 256, Bits, true);
            B.SetPixelMode(R.Mode);
            for (int32_t A : R.Blend ? std::vector<int32_t>(std::begin(Opacities), std::end(Opacities))
                                     : std::vector<int32_t>{256}) {
                for (int32_t d = 0; d < 256; ++d)
                    for (int32_t c = 0; c < 256; ++c) {
                        const uint32_t D = uint32_t(d) * 0x01010101u, C = uint32_t(c) * 0x01010101u;
                        B.DrawPixel_32(0, 0, 0); // a clean pixel for 24 bits too
                        // Sets the old pixel directly in memory, so it does not depend on the mode
                        // under test; a 24-bit pixel takes three bytes.
                        std::memcpy(B.GetPixelP(c, d), &D, size_t(B.ByteCount()));
                        if (R.Blend)
                            B.BlendPixel(c, d, C, A);
                        else
                            B.DrawPixel(c, d, C);
                        const uint8_t* p = B.GetPixelP(c, d);
                        for (int k = 0; k < B.ByteCount(); ++k)
                            ASSERT_EQ(p[k], R.Expected(d, c, A))
                                << R.Name << " bits " << Bits << " A " << A << " d " << d << " c " << c << " k " << k;
                    }
            }
        }
}

TEST(DIBPixels, ModesAndPlanes)
{
    TDIB B(2, 1, 32, true);
    B.DrawPixel(0, 0, 0);
    B.BlendPixel(0, 0, 0xFFFFFFFF, 128);
    // 255 * 128 / 256 is 127.5, rounded down to 0x7F.
    EXPECT_EQ(B.ReadPixel(0, 0), 0x7F7F7F7Fu);
    B.BlendPixel(0, 0, 0x12345678, 256);
    EXPECT_EQ(B.ReadPixel(0, 0), 0x12345678u);

    B.DrawPixel(0, 0, 0xA0A0A0A0);
    B.SetPixelMode(PM_Add);
    B.DrawPixel(0, 0, 0x80808080);
    EXPECT_EQ(B.ReadPixel(0, 0), 0xFFFFFFFFu);
    // Back to normal first, or the next pixel would be added to the old one instead of replacing
    // it.
    B.SetPixelMode(PM_Normal);
    B.DrawPixel(0, 0, 0x80FFFFFF);
    B.SetPixelMode(PM_Sub);
    B.DrawPixel(0, 0, 0xC0000000);
    // The top byte would be 0x80 - 0xC0 and stops at 0 without borrowing from the others.
    EXPECT_EQ(B.ReadPixel(0, 0), 0x00FFFFFFu);

    B.SetPixelMode(PM_ColPlane);
    B.PixelMode_ColPlane = 2;
    B.DrawPixel(1, 0, 0x11223344);
    B.SetPixelMode(PM_Normal);
    B.DrawPixel(0, 0, 0);
    // Only byte 2 is compared, because the other bytes of this pixel have not been written.
    EXPECT_EQ(B.ReadPixel(1, 0) & 0x00FF0000, 0x00220000u);

    TDIB C(1, 1, 24, true);
    C.DrawPixel(0, 0, 0);
    C.SetPixelMode(PM_ColPlane);
    C.PixelMode_ColPlane = 2;
    C.BlendPixel(0, 0, 0x00FF0000, 256);
    EXPECT_EQ(C.ReadPixel(0, 0), 0x00FF0000u); // the red byte of a 24-bit pixel
    // The routines follow the store: a new bit count rebinds them.
    C.SetSize(1, 1, 32);
    // The plane mode set above must be undone before a whole pixel can be written.
    C.SetPixelMode(PM_Normal);
    C.DrawPixel(0, 0, 0xFF000001);
    EXPECT_EQ(C.ReadPixel(0, 0), 0xFF000001u);
}

TEST(DIBPixels, GetPixelColor)
{
    TDIB B(2, 2, 32, true);
    B.DrawPixel(1, 0, 0x80112233);
    EXPECT_EQ(B.GetPixelColor(1, 0), 0x00332211u); // a TColor, alpha dropped
    EXPECT_EQ(B.GetPixelColor(-1, 0), clNone);
    EXPECT_EQ(B.GetPixelColor(2, 0), clNone);

    TDIB I(9, 1, 1, true);
    TRGBQuads Table{};
    Table[1] = 0x00AABBCC;
    I.Image().FColorTable = Table;
    // Pixels fill a byte from its top bit down, so the ninth pixel is the top bit of the second
    // byte.
    I.GetPixelP(0)[1] = 0x80; // pixel 8
    I.GetPixelP(0)[0] = 0x00;
    EXPECT_EQ(I.GetPixelColor(8, 0), 0x00CCBBAAu);
    EXPECT_EQ(I.GetPixelColor(0, 0), 0u);

    TDIB N(2, 1, 4, true);
    // Entry 1 is still set from above, so the nibbles of 0x15 select two different colours.
    Table[5] = 0x00010203;
    N.Image().FColorTable = Table;
    N.GetPixelP(0)[0] = 0x15; // high nibble pixel 0, low nibble pixel 1
    EXPECT_EQ(N.GetPixelColor(0, 0), 0x00CCBBAAu);
    EXPECT_EQ(N.GetPixelColor(1, 0), 0x00030201u);

    TDIB T(1, 1, 24, true);
    T.DrawPixel(0, 0, 0x00ABCDEF);
    EXPECT_EQ(T.GetPixelColor(0, 0), 0x00EFCDABu);
}

TEST(DIBPixels, SegmentWeights)
{
    const double Exponents[4] = {1.0, 5.0 / 6.0, 2.0 / 3.0, 0.5};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(SegWeights[r][0], 0);
        EXPECT_EQ(SegWeights[r][256], 256);
        // Row 3 is a square root: n = 64 gives 256 * 0.5 = 128. Row 0 is the identity.
        for (int n = 0; n <= 256; ++n)
            EXPECT_EQ(SegWeights[r][n], std::nearbyint(256.0 * std::pow(n / 256.0, Exponents[r]))) << r << " " << n;
    }
}
