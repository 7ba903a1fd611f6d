/*
 * Tests resampling and warping against results worked out independently. Flat colours must come
 * through unchanged, smooth formulas are sampled at the mapped positions, and random images are
 * run through a slow filter in doubles. The faster code may differ from these by a level or two
 * where rounding is involved. Further tests cover rectangles that must be refused, image strips
 * whose parts must not bleed into each other, and quads mapped with and without perspective. Most
 * positions follow one rule: pixel j has its centre at j + 0.5, so scaling by F takes it back to
 * (j + 0.5) / F - 0.5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Units/gui/BmpLists.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

// Writes whole 4-byte pixels, alpha included, so the store must have 32 bits.
void Fill32(TDIB& B, uint32_t C)
{
    for (int32_t y = 0; y < B.Height(); ++y)
        for (int32_t x = 0; x < B.Width(); ++x)
            std::memcpy(B.ImagePBits() + y * B.Stride() + 4 * x, &C, 4);
}

// The method numbers the flat-colour test runs through. 2 is checked below as the linear filter, 4
// as the cubic one and 8 as block averaging.
constexpr int32_t Methods[] = {1, 2, 4, 8, 16};

} // namespace

TEST(DIBStretch, FlatStaysFlat)
{
    // The 12 x 12 source is shrunk to 8 x 5, enlarged to 24 x 29, and narrowed but heightened to
    // 11 x 13. The colour has four different bytes, so swapped channels would show, and exact
    // equality means that the weights lose nothing to rounding.
    for (int32_t Method : Methods)
        for (const TRect& To : {TRect{0, 0, 8, 5}, TRect{1, 2, 25, 31}, TRect{0, 0, 11, 13}}) {
            SCOPED_TRACE(testing::Message() << Method << " " << To.Right);
            TDIB Src(16, 17, 32, true), Dest(30, 32, 32, true);
            Fill32(Src, 0x80402010);
            Fill32(Dest, 0);
            Src.Stretch(Dest, {2, 3, 14, 15}, To, Method);
            for (int32_t y = 0; y < Dest.Height(); ++y)
                for (int32_t x = 0; x < Dest.Width(); ++x) {
                    const bool In = x >= To.Left && x < To.Right && y >= To.Top && y < To.Bottom;
                    ASSERT_EQ(StorePixel(Dest, x, y), In ? 0x80402010u : 0u) << x << "," << y;
                }
        }
}

TEST(DIBStretch, PaddingAndRefusals)
{
    TDIB One(1, 1, 32, true), Dest(5, 5, 32, true);
    Fill32(One, 0xFF336699);
    Fill32(Dest, 0);
    // With a source of one pixel, whatever the filter reads around it has to be that same pixel;
    // zeros mixed in from outside would darken the result.
    One.StretchEx(Dest, One.GetRect(), Dest.GetRect(), 5, 5, 0, 0, 16 | 0x20000);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            ASSERT_EQ(StorePixel(Dest, x, y), 0xFF336699u);
    // Rectangles outside their stores draw nothing.
    Fill32(Dest, 0);
    // The four calls fail in turn by a source too wide, a negative left edge, a bottom edge below
    // the store and an unknown method. Nothing is cleared in between, so one check at the end
    // catches a stray write from any of them.
    One.Stretch(Dest, {0, 0, 2, 1}, Dest.GetRect(), 2);
    One.Stretch(Dest, One.GetRect(), {-1, 0, 5, 5}, 2);
    One.Stretch(Dest, One.GetRect(), {0, 0, 5, 6}, 2);
    One.Stretch(Dest, One.GetRect(), Dest.GetRect(), 3); // no such method
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            ASSERT_EQ(StorePixel(Dest, x, y), 0u);
}

TEST(DIBStretch, SmoothGradientAgainstReference)
{
    // Stays between 28 and 228, so clamping to a byte never distorts the reference.
    const auto F = [](double x, double y) { return 128 + 100 * std::sin(x / 7) * std::cos(y / 9); };
    TDIB Src(40, 40, 32, true);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            for (int k = 0; k < 4; ++k)
                Src.ImagePBits()[y * Src.Stride() + 4 * x + k] = uint8_t(std::lround(F(x, y)));
    for (int32_t Method : {2, 4, 16}) {
        SCOPED_TRACE(Method);
        TDIB Dest(60, 60, 32, true);
        Src.Stretch(Dest, Src.GetRect(), Dest.GetRect(), Method);
        // The outer 8 pixels are skipped because the filter runs into the source edge there, where
        // the formula carries on but the image doesn't. Pixel 8 maps to 8.5 / 1.5 - 0.5 = 5.17 in
        // the source.
        for (int32_t y = 8; y < 52; ++y)
            for (int32_t x = 8; x < 52; ++x)
                ASSERT_NEAR(Dest.ImagePBits()[y * Dest.Stride() + 4 * x + 1], F((x + 0.5) / 1.5 - 0.5, (y + 0.5) / 1.5 - 0.5),
                            2.0)
                    << x << "," << y;
    }
}

// Linear and cubic resampling of random images against the separable filter in doubles, taps
// clamped to the source rectangle: odd sizes, 24 and 32 bits, a source rectangle off the
// store's corner, enlarging and shrinking.
TEST(DIBStretch, RandomImagesAgainstTheFilterInDoubles)
{
    // The weight at distance x from the sampling point: a triangle for method 2, a cubic reaching
    // 2 pixels for method 4. Both are 1 at distance 0 and 0 at other whole distances, so a point
    // exactly on a source pixel returns that pixel.
    const auto Kernel = [](int32_t Method, double x) {
        x = std::fabs(x);
        if (Method == 2)
            return x < 1 ? 1 - x : 0.0;
        return x < 1 ? 1.5 * x * x * x - 2.5 * x * x + 1 : x < 2 ? -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2 : 0.0;
    };
    // 23 x 17 pixels away from the store's edges. The random pixels around it would spoil the
    // result if the filter read beyond the rectangle.
    const TRect From{3, 2, 26, 19};
    for (int32_t Bits : {24, 32})
        for (int32_t Method : {2, 4})
            for (const TRect& To : {TRect{1, 2, 36, 28}, TRect{0, 1, 15, 12}}) {
                SCOPED_TRACE(testing::Message() << Bits << " bits, method " << Method << ", width " << To.Right);
                TDIB Src(29, 23, Bits, true), Dest(37, 29, Bits, true);
                FillRandom(Src, uint32_t(Bits + Method));
                Src.Stretch(Dest, From, To, Method);
                const int32_t Ch = Bits / 8;
                const double FX = double(To.Right - To.Left) / (From.Right - From.Left);
                const double FY = double(To.Bottom - To.Top) / (From.Bottom - From.Top);
                // The weights of one axis: source index and weight, clamped, summing to 1.
                auto Taps = [&](int32_t j, int32_t DestFirst, int32_t SrcFirst, int32_t SrcLast, double F) {
                    // When shrinking, the kernel is widened so that no source pixel is passed
                    // over. From 23 to 15 columns Scale is 1.53, and the linear filter reaches
                    // 1.53 pixels to each side.
                    const double Scale = std::max(1.0, 1 / F), R = (Method == 2 ? 1 : 2) * Scale;
                    // The first column of the enlargement from 23 to 35 lands at 0.5 x 23 / 35 -
                    // 0.5 + 3 = 2.83, slightly left of the source rectangle.
                    const double u = (j - DestFirst + 0.5) / F - 0.5 + SrcFirst;
                    std::vector<std::pair<int32_t, double>> W;
                    double Sum = 0;
                    // Starts at the first whole number above u - R. For u = 2.83 and R = 1 these
                    // are 2 and 3, with linear weights 0.17 and 0.83.
                    for (int32_t s = int32_t(std::floor(u - R)) + 1; s < u + R; ++s) {
                        const double w = Kernel(Method, (s - u) / Scale);
                        // A tap outside the rectangle reads its nearest edge pixel. In the example
                        // 2 becomes 3, so the index appears twice and its weights add up to 1.
                        W.push_back({std::clamp(s, SrcFirst, SrcLast), w});
                        Sum += w;
                    }
                    // A widened kernel sampled at whole pixels rarely sums to 1 by itself, which
                    // would brighten or darken the picture.
                    for (auto& e : W)
                        e.second /= Sum;
                    return W;
                };
                for (int32_t y = To.Top; y < To.Bottom; ++y)
                    for (int32_t x = To.Left; x < To.Right; ++x)
                        for (int32_t c = 0; c < Ch; ++c) {
                            double Want = 0;
                            for (auto [sy, wy] : Taps(y, To.Top, From.Top, From.Bottom - 1, FY))
                                for (auto [sx, wx] : Taps(x, To.Left, From.Left, From.Right - 1, FX))
                                    Want += wy * wx * Src.ImagePBits()[sy * Src.Stride() + Ch * sx + c];
                            // The cubic has negative weights and can go beyond 0 or 255 at sharp
                            // steps, so the reference is clamped to what a byte can hold.
                            ASSERT_NEAR(Dest.ImagePBits()[y * Dest.Stride() + Ch * x + c], std::clamp(Want, 0.0, 255.0), 1.0)
                                << x << "," << y << " channel " << c;
                        }
            }
}

TEST(DIBStretch, SupersamplingAveragesBlocks)
{
    TDIB Src(20, 14, 32, true), Dest(10, 7, 32, true);
    FillRandom(Src, 21);
    // At exactly half the size each target pixel covers a 2 x 2 block, so its value should be the
    // plain mean, give or take the rounding.
    Src.Stretch(Dest, Src.GetRect(), Dest.GetRect(), 8);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 10; ++x)
            for (int k = 0; k < 4; ++k) {
                int Sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        Sum += Src.ImagePBits()[(2 * y + dy) * Src.Stride() + 4 * (2 * x + dx) + k];
                ASSERT_NEAR(Dest.ImagePBits()[y * Dest.Stride() + 4 * x + k], Sum / 4.0, 1.0);
            }
}

TEST(DIBStretch, QuickStretch)
{
    TDIB B(30, 30, 32, true);
    B.PPI = 144;
    Fill32(B, 0xFF808080);
    // 30 x 96 / 144 = 20.
    B.QuickStretch_PPI(96, 0);
    EXPECT_EQ(B.Width(), 20);
    EXPECT_EQ(B.PPI, 96);
    EXPECT_EQ(StorePixel(B, 10, 10), 0xFF808080u);
    const TDIBSharedImage* Store = &B.Image();
    // The bitmap is already at 96, so it must keep its very store and not be resampled again.
    B.QuickStretch_PPI(96, 0);
    EXPECT_EQ(&B.Image(), Store);
    B.QuickStretch_PPI(72, 0); // counts as 96: rescaled by 1
    EXPECT_EQ(B.Width(), 20);
    EXPECT_EQ(B.PPI, 96);
    EXPECT_EQ(StorePixel(B, 0, 19), 0xFF808080u);
    TDIB Empty;
    Empty.QuickStretch(2, 0);
    EXPECT_TRUE(Empty.GetEmpty());

    // Strips scale image by image: no image takes on a neighbour's colour, and a strip of
    // fixed-width images keeps that form.
    const uint32_t Colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    // A positive count is the number of images, a negative one the width of each, so both values
    // describe three images of 10 pixels.
    for (int32_t Count : {3, -10})
        for (double Factor : {1.35, 0.5, 2.0, 0.7}) {
            SCOPED_TRACE(testing::Message() << Count << " " << Factor);
            TComponent Owner(nullptr);
            TDIBmpList List(&Owner);
            TDIBmp Strip(30, 8, 32, true);
            Strip.SetILCount(Count);
            for (int32_t x = 0; x < 30; ++x)
                for (int32_t y = 0; y < 8; ++y)
                    std::memcpy(Strip.GetPixelP(x, y), &Colors[x / 10], 4);
            List.SetGlyph(Strip);
            List.Glyph()->QuickStretch(Factor, 0);
            const TDIBmp& G = *List.Glyph();
            // The width of one image is rounded first and then multiplied. With 1.35 it becomes 14
            // and the strip 42, where scaling the strip as a whole would give 40.5 and put the
            // borders inside pixels.
            const int32_t ImageW = int32_t(std::nearbyint(10 * Factor));
            ASSERT_EQ(G.Width(), 3 * ImageW);
            EXPECT_EQ(G.ILWidth(), ImageW);
            EXPECT_EQ(List.DefaultWidth, ImageW);
            // The negative form has to carry the new width, such as -14, or the strip would be
            // split in the wrong places.
            EXPECT_EQ(G.ILCount(), Count > 0 ? 3 : -ImageW);
            for (int32_t y = 0; y < G.Height(); ++y)
                for (int32_t x = 0; x < G.Width(); ++x)
                    ASSERT_EQ(StorePixel(G, x, y), Colors[x / ImageW]) << x << "," << y;
        }
}

TEST(DIBStretch, Warps)
{
    TDIB Src(24, 20, 32, true);
    FillRandom(Src, 31);
    // Used as both source and target quad, so the warp should copy pixels in place. The corners
    // lie on pixel borders: columns 2 to 19 and rows 3 to 16 are inside.
    const TWarpQuad Same{{{2, 3}, {20, 3}, {20, 17}, {2, 17}}};
    // The destination rectangle sticks out of the store on each side, so both warps also have to
    // clip to the bitmap.
    for (bool Perspective : {false, true}) {
        TDIB Dest(24, 20, 32, true);
        std::memset(Dest.ImagePBits(), 0, size_t(Dest.Size()));
        if (Perspective)
            Src.WarpPerspectiveQuad(Dest, Src.GetRect(), {-5, -5, 40, 40}, &Same, &Same, 2);
        else
            Src.WarpAffineQuad(Dest, Src.GetRect(), {-5, -5, 40, 40}, &Same, &Same, 2);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 24; ++x)
                for (int k = 0; k < 4; ++k) {
                    const bool In = x >= 2 && x < 20 && y >= 3 && y < 17;
                    const int Want = In ? Src.ImagePBits()[y * Src.Stride() + 4 * x + k] : 0;
                    ASSERT_NEAR(Dest.ImagePBits()[y * Dest.Stride() + 4 * x + k], Want, 1) << Perspective << x << "," << y;
                }
    }
    // An affine warp of a smooth picture matches the analytic mapping: a half turn about (12, 10)
    // scaled by 1.5, written only inside the destination rectangle.
    const auto F = [](double x, double y) { return 128 + 100 * std::sin(x / 5) * std::cos(y / 6); };
    TDIB Smooth(40, 40, 32, true);
    // Here the formula is sampled at pixel centres, unlike in the gradient test, because quad
    // corners count from pixel borders.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            std::memset(Smooth.ImagePBits() + y * Smooth.Stride() + 4 * x, int(std::lround(F(x + 0.5, y + 0.5))), 4);
    const TWarpQuad From{{{4, 4}, {36, 4}, {36, 36}, {4, 36}}};
    // Distances from the source point (20, 20) are multiplied by -0.75: the sign makes the half
    // turn, and source x = 4 lands on 24 while x = 36 lands on 0.
    const auto Map = [](double x, double y) { return TPointA<double>{12 - 1.5 * (x - 20) / 2, 10 - 1.5 * (y - 20) / 2}; };
    TWarpQuad To;
    // Corner i of one quad belongs to corner i of the other, so this order is what carries the
    // turn.
    for (int i = 0; i < 4; ++i)
        To[size_t(i)] = Map(From[size_t(i)].X, From[size_t(i)].Y);
    TDIB Dest(24, 20, 32, true);
    std::memset(Dest.ImagePBits(), 0, size_t(Dest.Size()));
    // The rectangle ends at column 20 though the target quad reaches 24, so the last four columns
    // must stay zero.
    Smooth.WarpAffineQuad(Dest, Smooth.GetRect(), {0, 0, 20, 20}, &From, &To, 2);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const int Got = Dest.ImagePBits()[y * Dest.Stride() + 4 * x];
            if (x >= 20) {
                ASSERT_EQ(Got, 0);
                continue;
            }
            // Back to the source: x = 20 - (X - 12) x 4 / 3.
            const double sx = 20 - (x + 0.5 - 12) * 4 / 3, sy = 20 - (y + 0.5 - 10) * 4 / 3;
            // Points within 2 pixels of the source quad's edges at 4 and 36 are skipped, as the
            // edge may affect them. Column 0 maps to 35.3 and is left out, column 2 to 32.7 and is
            // checked.
            if (sx < 6 || sx > 34 || sy < 6 || sy > 34)
                continue;
            ASSERT_NEAR(Got, F(sx, sy), 2.0) << x << "," << y;
        }
}
