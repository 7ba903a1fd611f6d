/*
 * Checks the box, bordered box and general filters, the scaled multiply and the alpha premultiply
 * against results worked out independently. Random images go through the in-place box and the
 * general filter, and a plain loop over the untouched source bytes recomputes every pixel of the
 * region. The remaining calls use a few pixels whose results are written out by hand. Bad anchors,
 * masks, border types and divisors are expected to come back as status codes.
 */
#include "platform/dsp_ipp/ippi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The seed alone decides the bytes, so a failing case repeats on the next run; the cast keeps the
// low 8 bits of each draw.
std::vector<Ipp8u> RandomBytes(size_t n, uint32_t Seed)
{
    std::mt19937 Rng(Seed);
    std::vector<Ipp8u> v(n);
    for (auto& b : v)
        b = Ipp8u(Rng());
    return v;
}

} // namespace

TEST(ippiFilter, BoxMeansMatchAConvolutionInDoubles)
{
    struct Case {
        int C, W, H, MW, MH, AX, AY;
    };
    // The anchors sit at the mask's centre and at its edges. The 33 x 33 mask can sum to 1089 x
    // 255 = 277695, more than 16 bits hold.
    for (const Case& k : {Case{1, 9, 7, 3, 3, 1, 1}, Case{3, 8, 6, 2, 4, 0, 3}, Case{4, 10, 5, 5, 1, 4, 0},
                          Case{1, 40, 40, 33, 33, 16, 16}}) {
        const int Step = k.W * k.C + 3;
        const std::vector<Ipp8u> Src = RandomBytes(size_t(Step) * k.H, uint32_t(k.W * k.MW));
        // The filter overwrites Img, so Src keeps the original bytes from which the sums below are
        // taken.
        std::vector<Ipp8u> Img = Src;
        const IppiSize Roi{k.W - k.MW + 1, k.H - k.MH + 1};
        // The region starts at the anchor and is smaller than the image by the mask less one, so
        // no mask reaches outside: 9 x 7 with a 3 x 3 mask leaves 7 x 5 pixels starting at (1, 1).
        Ipp8u* First = Img.data() + k.AY * Step + k.AX * k.C;
        const IppStatus s = k.C == 1   ? ippiFilterBox_8u_C1IR(First, Step, Roi, {k.MW, k.MH}, {k.AX, k.AY})
                            : k.C == 3 ? ippiFilterBox_8u_C3IR(First, Step, Roi, {k.MW, k.MH}, {k.AX, k.AY})
                                       : ippiFilterBox_8u_C4IR(First, Step, Roi, {k.MW, k.MH}, {k.AX, k.AY});
        ASSERT_EQ(s, ippStsNoErr);
        for (int y = 0; y < k.H; ++y)
            for (int x = 0; x < k.W * k.C; ++x) {
                const int px = x / k.C, c = x % k.C;
                const bool Inside = px >= k.AX && px < k.AX + Roi.width && y >= k.AY && y < k.AY + Roi.height;
                if (!Inside) {
                    ASSERT_EQ(Img[y * Step + x], Src[y * Step + x]) << "outside " << px << "," << y;
                    continue;
                }
                double Sum = 0;
                for (int j = 0; j < k.MH; ++j)
                    for (int i = 0; i < k.MW; ++i)
                        Sum += Src[(y - k.AY + j) * Step + (px - k.AX + i) * k.C + c];
                // Half a unit lets a tie round either way, and 1e-9 absorbs the error of the
                // division in doubles.
                EXPECT_NEAR(Img[y * Step + x], Sum / (k.MW * k.MH), 0.5 + 1e-9) << px << "," << y << " c" << c;
            }
    }
    Ipp8u One = 0;
    // An anchor must lie within the mask, so x = 1 is already out of range for a width of 1.
    EXPECT_EQ(ippiFilterBox_8u_C1IR(&One, 1, {1, 1}, {1, 1}, {1, 0}), ippStsAnchorErr);
    EXPECT_EQ(ippiFilterBox_8u_C1IR(&One, 1, {1, 1}, {0, 1}, {0, 0}), ippStsMaskSizeErr);
}

TEST(ippiFilter, BorderedBoxSuppliesConstantOrEdgePixels)
{
    // One row of three pixels, every byte the pixel's number; a 3 x 3 box centred on each.
    const Ipp8u Src[12] = {30, 30, 30, 30, 60, 60, 60, 60, 90, 90, 90, 90};
    int Size = 0;
    ASSERT_EQ(ippiFilterBoxBorderGetBufferSize({3, 1}, {3, 3}, ipp8u, 4, &Size), ippStsNoErr);
    std::vector<Ipp8u> Buffer(static_cast<size_t>(Size)), Dst(12);
    // Replication makes the rows above and below copies of the only row, so each 3 x 3 mean
    // reduces to a mean of three pixels; the last is (60 + 90 + 90) / 3 = 80.
    ASSERT_EQ(ippiFilterBoxBorder_8u_C4R(Src, 12, Dst.data(), 12, {3, 1}, {3, 3}, ippBorderRepl, nullptr,
                                         Buffer.data()),
              ippStsNoErr);
    EXPECT_EQ(Dst[0], 40);  // (30 + 30 + 60) / 3
    EXPECT_EQ(Dst[4], 60);
    EXPECT_EQ(Dst[8], 80);
    const Ipp8u Zero[4] = {};
    // With zeros around the row only its own pixels add to the sum, yet the divisor stays 9: the
    // middle gives (30 + 60 + 90) / 9 = 20.
    ASSERT_EQ(ippiFilterBoxBorder_8u_C4R(Src, 12, Dst.data(), 12, {3, 1}, {3, 3}, ippBorderConst, Zero,
                                         Buffer.data()),
              ippStsNoErr);
    EXPECT_EQ(Dst[0], 10);  // 90 / 9
    EXPECT_EQ(Dst[4], 20);
    EXPECT_EQ(Dst[8], 17);  // 150 / 9 = 16.67
    EXPECT_EQ(ippiFilterBoxBorder_8u_C4R(Src, 12, Dst.data(), 12, {3, 1}, {3, 3}, IppiBorderType(7), Zero,
                                         Buffer.data()),
              ippStsBorderErr);
}

TEST(ippiFilter, GeneralFilterReversesTheKernel)
{
    const int W = 7, H = 6, Step = W * 4;
    const std::vector<Ipp8u> Src = RandomBytes(size_t(Step) * H, 5);
    const Ipp32s Kernel[6] = {-3, 1, 7, 2, 0, -1}; // 3 wide, 2 high
    for (int Divisor : {1, 4, -3}) {
        std::vector<Ipp8u> Dst(Src.size(), 0);
        const IppiSize Roi{W - 2, H - 1};
        // Both pointers are moved to pixel (2, 1), the anchor, so that the window's first tap
        // falls on pixel (0, 0).
        ASSERT_EQ(ippiFilter_8u_C4R(Src.data() + 1 * Step + 2 * 4, Step, Dst.data() + 1 * Step + 2 * 4, Step, Roi,
                                    Kernel, {3, 2}, {2, 1}, Divisor),
                  ippStsNoErr);
        for (int y = 0; y < Roi.height; ++y)
            for (int x = 0; x < Roi.width; ++x)
                for (int c = 0; c < 4; ++c) {
                    int64_t Sum = 0;
                    for (int j = 0; j < 2; ++j)
                        for (int i = 0; i < 3; ++i)
                            Sum += int64_t(Kernel[(1 - j) * 3 + (2 - i)]) * Src[(y + j) * Step + (x + i) * 4 + c];
                    // Ties go to the even number in the default rounding mode, 10 / 4 = 2.5 giving
                    // 2, and clamping comes after rounding.
                    const double Want = std::clamp(std::nearbyint(double(Sum) / Divisor), 0.0, 255.0);
                    ASSERT_EQ(Dst[(y + 1) * Step + (x + 2) * 4 + c], Want) << x << "," << y << " d" << Divisor;
                }
    }
    Ipp8u P[4] = {};
    EXPECT_EQ(ippiFilter_8u_C4R(P, 4, P, 4, {1, 1}, Kernel, {1, 1}, {0, 0}, 0), ippStsDivisorErr);
}

TEST(ippiFilter, MultiplyAndPremultiply)
{
    // 100 x 128 / 2^6 = 200; 200 x 128 / 2^6 saturates; 3 x 1 / 2 = 1.5 rounds to even 2.
    Ipp8u Px[6] = {100, 200, 3, 1, 1, 1};
    const Ipp8u V[3] = {128, 128, 1};
    ASSERT_EQ(ippiMulC_8u_C3IRSfs(V, Px, 6, {1, 1}, 6), ippStsNoErr);
    EXPECT_EQ(Px[0], 200);
    EXPECT_EQ(Px[1], 255);
    // Two ties tell rounding to even from rounding up: 1.5 and 2.5 both give 2.
    Ipp8u Odd[3] = {3, 5, 0};
    const Ipp8u One[3] = {1, 1, 1};
    ippiMulC_8u_C3IRSfs(One, Odd, 3, {1, 1}, 1);
    EXPECT_EQ(Odd[0], 2);
    EXPECT_EQ(Odd[1], 2);
    // Opacity 128 scales 255 to 255 x 128 / 255 = 128 and is itself kept; opacity 0 clears the
    // colour.
    Ipp8u Rgba[8] = {255, 255, 255, 128, 10, 20, 30, 0};
    ASSERT_EQ(ippiAlphaPremul_8u_AC4IR(Rgba, 8, {2, 1}), ippStsNoErr);
    EXPECT_EQ(Rgba[0], 128);
    EXPECT_EQ(Rgba[3], 128);
    EXPECT_EQ(Rgba[4], 0);
}
