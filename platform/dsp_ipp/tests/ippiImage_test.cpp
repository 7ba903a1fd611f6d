/*
 * Runs the copy, border, constant arithmetic and fill functions on images of a few pixels and
 * compares bytes with values written out by hand. Steps wider than the rows and filler bytes show
 * whether a call goes by the step and leaves alone what it should. An empty size, a null source
 * and a destination too small for its border must return their error codes.
 */
#include "platform/dsp_ipp/ippi.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ippiImage, ChannelCopies)
{
    // Two rows of three pixels in steps wider than the rows.
    const std::vector<Ipp8u> C3 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0};
    std::vector<Ipp8u> C4(2 * 16, 0xEE);
    ASSERT_EQ(ippiCopy_8u_C3AC4R(C3.data(), 11, C4.data(), 16, {3, 2}), ippStsNoErr);
    EXPECT_EQ(C4[0], 1);
    EXPECT_EQ(C4[3], 0xEE); // the fourth byte is left alone
    EXPECT_EQ(C4[16 + 8 + 2], 18);
    std::vector<Ipp8u> Back(22, 0);
    ASSERT_EQ(ippiCopy_8u_AC4C3R(C4.data(), 16, Back.data(), 11, {3, 2}), ippStsNoErr);
    // The first pixel, the last byte of row 0, and the first and last bytes of row 1, which starts
    // at 11.
    for (int i : {0, 1, 2, 8, 11, 19})
        EXPECT_EQ(Back[i], C3[i]) << i;
    std::vector<Ipp8u> Plane = {7, 8, 9};
    // Starting at byte 3 sends the plane into the fourth channel, so its second value lands at 4 +
    // 3 = 7.
    ASSERT_EQ(ippiCopy_8u_C1C4R(Plane.data(), 3, C4.data() + 3, 16, {3, 1}), ippStsNoErr);
    EXPECT_EQ(C4[7], 8);
    EXPECT_EQ(ippiCopy_8u_C4R(C4.data(), 16, C4.data(), 16, {0, 2}), ippStsSizeErr);
    EXPECT_EQ(ippiCopy_8u_C4R(nullptr, 16, C4.data(), 16, {1, 1}), ippStsNullPtrErr);
}

TEST(ippiImage, Borders)
{
    const Ipp8u Src[4 * 2] = {1, 1, 1, 1, 2, 2, 2, 2};
    std::vector<Ipp8u> Dst(4 * 4 * 3);
    // The source sits one row down and one pixel in, leaving a border pixel on every side of the 4
    // x 3 result.
    ASSERT_EQ(ippiCopyReplicateBorder_8u_C4R(Src, 8, {2, 1}, Dst.data(), 16, {4, 3}, 1, 1), ippStsNoErr);
    const Ipp8u Row[4] = {1, 1, 2, 2};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Dst[y * 16 + 4 * x], Row[x]) << x << "," << y;
    const Ipp8u Value[4] = {9, 9, 9, 9};
    ASSERT_EQ(ippiCopyConstBorder_8u_C4R(Src, 8, {2, 1}, Dst.data(), 16, {4, 3}, 1, 1, Value), ippStsNoErr);
    EXPECT_EQ(Dst[0], 9);
    EXPECT_EQ(Dst[16 + 4], 1);
    EXPECT_EQ(Dst[16 + 12], 9);
    // A 2 x 1 destination has no room for the source moved by (1, 1).
    EXPECT_EQ(ippiCopyConstBorder_8u_C4R(Src, 8, {2, 1}, Dst.data(), 16, {2, 1}, 1, 1, Value), ippStsSizeErr);
}

TEST(ippiImage, SaturatingConstants)
{
    std::vector<Ipp8u> P = {250, 10, 100, 255, 3, 4};
    const Ipp8u Add[3] = {10, 20, 30};
    // Scale 0 leaves the sums undivided, and 250 + 10 stops at 255.
    ASSERT_EQ(ippiAddC_8u_C3IRSfs(Add, P.data(), 6, {2, 1}, 0), ippStsNoErr);
    EXPECT_EQ(P, (std::vector<Ipp8u>{255, 30, 130, 255, 23, 34}));
    ASSERT_EQ(ippiSubC_8u_C3IRSfs(Add, P.data(), 6, {2, 1}, 1), ippStsNoErr);
    // (d - v) / 2 rounded to even: 245 / 2 -> 122, 10 / 2 -> 5, 100 / 2 -> 50, 245, 3 / 2 -> 2, 4 / 2.
    EXPECT_EQ(P, (std::vector<Ipp8u>{122, 5, 50, 122, 2, 2}));
    std::vector<Ipp8u> Q(9, 0);
    const Ipp8u Set[3] = {1, 2, 3};
    ASSERT_EQ(ippiSet_8u_C3R(Set, Q.data(), 9, {3, 1}), ippStsNoErr);
    EXPECT_EQ(Q, (std::vector<Ipp8u>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    std::vector<Ipp32u> W = {1, 2};
    ASSERT_EQ(ippsOrC_32u_I(0xFF000000u, W.data(), 2), ippStsNoErr);
    EXPECT_EQ(W[1], 0xFF000002u);
    std::vector<Ipp64s> L(3);
    ASSERT_EQ(ippsSet_64s(-5, L.data(), 3), ippStsNoErr);
    EXPECT_EQ(L[2], -5);
}
