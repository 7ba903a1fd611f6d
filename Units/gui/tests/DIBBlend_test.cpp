/*
 * Checks the blending calls of TDIB against formulas written out per byte. For the AlphaBlend
 * variants, CheckEveryByte fills two bitmaps at random, runs the given blend and compares each
 * destination byte with the given formula, or with its old value outside the block. The Composite
 * test has two inputs besides the destination, so it runs its own loop over the visible block.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

// Addresses by stride, without a range check. k = 3 is the alpha byte at 32 bits, but at 24 bits
// it would already belong to the next pixel.
uint8_t Byte(const TDIB& B, int32_t x, int32_t y, int k) { return B.ImagePBits()[y * B.Stride() + x * B.ByteCount() + k]; }

// Source rectangle (1, 2)-(12, 9) of a 13 x 11 source to (3, 1) of a 12 x 9 destination: the
// destination clips the right and bottom columns away.
const TRect SourceR{1, 2, 12, 9};
// The 11 x 7 block would cover columns 3 to 13 and rows 1 to 7; the destination has columns up to
// 11, so 9 of them are visible.
constexpr int32_t DX = 3, DY = 1;

// Runs Blend on random bitmaps and checks every destination byte against Expect(s, sA, d, k)
// inside the blended block and unchanged outside it.
void CheckEveryByte(int32_t SrcBits, int32_t DestBits, const std::function<void(const TDIB&, TDIB&)>& Blend,
                    const std::function<double(int s, int sA, int d, int k)>& Expect, double Tolerance)
{
    TDIB Src(13, 11, SrcBits, true), Dest(12, 9, DestBits, true);
    FillRandom(Src, 11);
    FillRandom(Dest, 12);
    const TDIB Before(Dest, true);
    Blend(Src, Dest);
    for (int32_t y = 0; y < Dest.Height(); ++y)
        for (int32_t x = 0; x < Dest.Width(); ++x) {
            // Maps a destination pixel back to its source: (3, 1) comes from (1, 2), while column
            // 2 maps to source column 0, left of the rectangle.
            const int32_t sx = x - DX + SourceR.Left, sy = y - DY + SourceR.Top;
            const bool Inside = sx >= SourceR.Left && sx < SourceR.Right && sy >= SourceR.Top && sy < SourceR.Bottom;
            for (int k = 0; k < Dest.ByteCount(); ++k) {
                const int d = Byte(Before, x, y, k);
                if (!Inside) {
                    ASSERT_EQ(Byte(Dest, x, y, k), d);
                    continue;
                }
                // A 24-bit source has no fourth byte. It counts as 255, so blending onto a 32-bit
                // destination treats the source as opaque.
                const int s = k < Src.ByteCount() ? Byte(Src, sx, sy, k) : 255;
                const int sA = SrcBits == 32 ? Byte(Src, sx, sy, 3) : 255;
                ASSERT_NEAR(Byte(Dest, x, y, k), Expect(s, sA, d, k), Tolerance)
                    << x << "," << y << " byte " << k << " s " << s << " sA " << sA << " d " << d;
            }
        }
}

double Limit(double v) { return std::clamp(v, 0.0, 255.0); }

} // namespace

TEST(DIBBlend, AlphaBlendAltEveryCase)
{
    // 300 has to act like 256, and the negative values select the cross-fade.
    for (int32_t Alpha : {256, 300, 255, 128, 1, -1, -128, -256}) {
        SCOPED_TRACE(Alpha);
        CheckEveryByte(
            32, 32, [&](const TDIB& S, TDIB& D) { S.AlphaBlend_Alt(D, DX, DY, SourceR, Alpha); },
            [&](int s, int sA, int d, int) -> double {
                // The cross-fade rounds down, also for negative differences: s = 9, d = 200 and
                // Alpha = -128 give -95.5, so -96 and a result of 104.
                if (Alpha < 0)
                    return Limit(d + std::floor((s - d) * (-Alpha) / 256.0));
                // Colour and alpha are both scaled with truncation before they are used. The
                // tolerance is 0, so this order matters.
                if (Alpha < 256) {
                    s = s * Alpha / 256;
                    sA = sA * Alpha / 256;
                }
                // The + 1 lets a source alpha of 0 keep d: 100 gives 101 * 255 / 256, truncated to
                // 100.
                return Limit(s + (d + 1) * (255 - sA) / 256);
            },
            0);
    }
    // A fully transparent black source keeps every destination byte.
    TDIB Src(4, 4, 32, true), Dest(4, 4, 32, true);
    std::fill_n(Src.ImagePBits(), Src.Size(), 0);
    for (int i = 0; i < Dest.Size(); ++i)
        Dest.ImagePBits()[i] = uint8_t(i * 16);
    const TDIB Before(Dest, true);
    Src.AlphaBlend_Alt(Dest, 0, 0, Src.GetRect(), 256);
    EXPECT_TRUE(SamePixels(Dest, Before));
    Src.AlphaBlend_Alt(Dest, 0, 0, Src.GetRect(), -256); // the cross-fade ignores alpha
    // At -256 the cross-fade is complete, so the black source replaces the destination, alpha
    // included.
    EXPECT_EQ(StorePixel(Dest, 2, 2), 0u);
}

TEST(DIBBlend, AlphaBlendEveryCase)
{
    for (int32_t Alpha : {1, 128, 255, 256, 5000}) {
        SCOPED_TRACE(Alpha);
        // Opacity is capped at 255, so 256 and 5000 both mean fully opaque.
        const double a = std::min(Alpha, 255) / 255.0;
        // Between equal bit counts the source's own alpha plays no part, and the alpha byte is
        // mixed like the colours. The tolerance of a half demands rounding to nearest; 1e-9
        // absorbs floating-point error.
        const auto Constant = [&](int s, int, int d, int) { return s * a + d * (1 - a); };
        const auto Blend = [&](const TDIB& S, TDIB& D) { S.AlphaBlend(D, DX, DY, SourceR, Alpha); };
        for (int32_t Bits : {24, 32})
            CheckEveryByte(Bits, Bits, Blend, Constant, 0.5 + 1e-9);
        // Across bit counts: the source's own premultiplied alpha when it has 32 bits.
        CheckEveryByte(32, 24, Blend, [&](int s, int sA, int d, int) { return Limit(s * a + d * (1 - sA * a / 255)); },
                       0.5 + 1e-9);
        CheckEveryByte(24, 32, Blend, Constant, 0.5 + 1e-9);
        // Onto a device context; a negative opacity leaves the source's alpha out.
        for (int32_t Sign : {1, -1})
            CheckEveryByte(
                32, 32,
                [&](const TDIB& S, TDIB& D) {
                    // The context draws on the destination's own surface, so the result can be
                    // read from its bytes afterwards.
                    HDC DC = CreateSurfaceDC(D.Image().Surface());
                    S.AlphaBlend(DC, DX, DY, SourceR, Sign * Alpha);
                    DeleteDC(DC);
                },
                [&](int s, int sA, int d, int) { return Limit(s * a + d * (1 - (Sign > 0 ? sA : 255) * a / 255)); },
                0.5 + 1e-9);
    }
}

TEST(DIBBlend, CompositeAgainstPorterDuff)
{
    for (int32_t Mode = 0; Mode <= 5; ++Mode)
        for (bool Premul : {true, false})
            for (int32_t Bits : {24, 32}) {
                SCOPED_TRACE(testing::Message() << "mode " << Mode << " premul " << Premul << " bits " << Bits);
                const int32_t SA = 77, IA = 200;
                const double a = SA / 255.0, b = IA / 255.0;
                TDIB Int(20, 20, Bits, true);
                FillRandom(Int, 13);
                TDIB Src(13, 11, Bits, true), Dest(12, 9, Bits, true);
                FillRandom(Src, 14);
                FillRandom(Dest, 15);
                Src.PremulAlpha = Premul;
                Src.Composite(Int, 5, 6, Dest, DX, DY, SourceR, Mode, SA, IA);
                // Premultiplied bitmaps take the operator on colours times opacity, others as is.
                const double ca = Premul ? a : 1, cb = Premul ? b : 1;
                for (int32_t y = 0; y < 7; ++y)
                    for (int32_t x = 0; x < 9; ++x)
                        for (int k = 0; k < Bits / 8; ++k) {
                            const double A = Byte(Src, x + SourceR.Left, y + SourceR.Top, k) * ca;
                            const double B = Byte(Int, x + 5, y + 6, k) * cb;
                            // The result is A * Fa + B * Fb, indexed by mode: over, in, out, atop,
                            // xor and plus. The factors come from the constant opacities, not from
                            // the pixels' alpha bytes.
                            const double Fa[6] = {1, b, 1 - b, b, 1 - b, 1}, Fb[6] = {1 - a, 0, 0, 1 - a, 1 - a, 1};
                            ASSERT_NEAR(Byte(Dest, x + DX, y + DY, k), Limit(A * Fa[Mode] + B * Fb[Mode]), 1.0)
                                << x << "," << y;
                        }
            }
}
