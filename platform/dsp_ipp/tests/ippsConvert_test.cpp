/*
 * Pins down the rounding, saturation and scaling of the sample format conversions, then checks
 * plain moves, fills and copies. A scaled conversion multiplies by 2 to the power -ScaleFactor,
 * and integer results are then rounded and clipped to their range. The tests go from single chosen
 * values to bulk runs compared with the same arithmetic done in double, and on to refused
 * arguments.
 */
#include "platform/dsp_ipp/ipps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Out is In * 2^-ScaleFactor, rounded by Mode and then clipped to 16 bits.
struct ToInt16Case {
    float In;
    int ScaleFactor;
    IppRoundMode Mode;
    int16_t Out;
};

TEST(IppsConvert, FloatTo16RoundsAndSaturates)
{
    const float Inf = std::numeric_limits<float>::infinity();
    // Near takes ties to the even neighbour (0.5 to 0, 2.5 to 2), Financial takes them away from
    // zero (2.5 to 3), and Zero drops the fraction. 32767.5 would round to 32768 and so clips.
    // Factor 2 turns 10 into 2.5 and then 2, and factor 20 turns 1e9 into 953.67 and then 954.
    // Infinities clip to the end on their side, and NaN gives 0.
    const ToInt16Case Cases[] = {
        {0.5f, 0, ippRndNear, 0},      {1.5f, 0, ippRndNear, 2},       {2.5f, 0, ippRndNear, 2},
        {-0.5f, 0, ippRndNear, 0},     {-1.5f, 0, ippRndNear, -2},     {2.5f, 0, ippRndFinancial, 3},
        {-2.5f, 0, ippRndFinancial, -3}, {2.9f, 0, ippRndZero, 2},     {-2.9f, 0, ippRndZero, -2},
        {32767.4f, 0, ippRndNear, 32767}, {32767.5f, 0, ippRndNear, 32767}, {40000.f, 0, ippRndNear, 32767},
        {-40000.f, 0, ippRndNear, -32768}, {-32768.6f, 0, ippRndNear, -32768}, {1e30f, 0, ippRndNear, 32767},
        {Inf, 0, ippRndNear, 32767},   {-Inf, 0, ippRndZero, -32768},  {40000.f, 0, ippRndZero, 32767},
        {1.0f, -15, ippRndNear, 32767}, {-1.0f, -15, ippRndNear, -32768}, {0.75f, -2, ippRndNear, 3},
        {12.0f, 2, ippRndNear, 3},     {10.0f, 2, ippRndNear, 2},      {1e9f, 20, ippRndNear, 954},
        {std::nanf(""), 0, ippRndNear, 0}, {std::nanf(""), 0, ippRndZero, 0},
    };
    for (const auto& C : Cases) {
        // No row expects 99, so a call that wrote nothing would be noticed.
        int16_t Out = 99;
        ASSERT_EQ(ippsConvert_32f16s_Sfs(&C.In, &Out, 1, C.Mode, C.ScaleFactor), ippStsNoErr);
        EXPECT_EQ(Out, C.Out) << C.In << " sf " << C.ScaleFactor << " mode " << C.Mode;
    }
}

TEST(IppsConvert, BulkPathsMatchScalarReference)
{
    std::mt19937 Rng(7);
    // The range goes past full scale on both sides so that clipping occurs among ordinary values:
    // 1.3 * 32768 is about 42598.
    std::uniform_real_distribution<float> Dist(-1.3f, 1.3f);
    // The short lengths and 17 leave remainders after steps of 4, 8 or 16; 1001 gives a long run.
    for (int Len : {1, 2, 3, 7, 16, 17, 1001}) {
        std::vector<float> Src(Len);
        for (auto& V : Src)
            V = Dist(Rng);
        std::vector<int16_t> I16(Len);
        ASSERT_EQ(ippsConvert_32f16s_Sfs(Src.data(), I16.data(), Len, ippRndNear, -15), ippStsNoErr);
        std::vector<int32_t> I32(Len);
        ASSERT_EQ(ippsConvert_32f32s_Sfs(Src.data(), I32.data(), Len, ippRndNear, -31), ippStsNoErr);
        std::vector<uint8_t> I24(3 * Len);
        ASSERT_EQ(ippsConvert_32f24s_Sfs(Src.data(), I24.data(), Len, -23), ippStsNoErr);
        std::vector<float> Back24(Len), Back16(Len);
        ASSERT_EQ(ippsConvert_24s32f_Sfs(I24.data(), Back24.data(), Len, 23), ippStsNoErr);
        ASSERT_EQ(ippsConvert_16s32f_Sfs(I16.data(), Back16.data(), Len, 15), ippStsNoErr);
        for (int i = 0; i < Len; i++) {
            const double X = Src[i];
            // Scaling a float by a power of two is exact in double, so nearbyint sees the true
            // value. Clipping follows rounding, and stays in double because 2147483647 has no
            // exact float.
            const double R16 = std::fmin(std::fmax(std::nearbyint(X * 32768.0), -32768.0), 32767.0);
            const double R32 = std::fmin(std::fmax(std::nearbyint(X * 2147483648.0), -2147483648.0), 2147483647.0);
            const double R24 = std::fmin(std::fmax(std::nearbyint(X * 8388608.0), -8388608.0), 8388607.0);
            ASSERT_EQ(I16[i], R16) << X;
            ASSERT_EQ(I32[i], R32) << X;
            // 16-bit and 24-bit integers fit a float exactly and the divisor is a power of two, so
            // the way back must match without tolerance.
            ASSERT_EQ(Back24[i], float(R24 / 8388608.0)) << X;
            ASSERT_EQ(Back16[i], float(R16 / 32768.0)) << X;
        }
    }
}

TEST(IppsConvert, Every16BitValueScalesAsThroughDouble)
{
    std::vector<int16_t> All(65536);
    for (int i = 0; i < 65536; i++)
        All[size_t(i)] = int16_t(i - 32768);
    std::vector<float> Out(All.size());
    // The outer factors have no usable float multiplier. At 160, -32768 becomes -2^-145, still a
    // denormal float although 2^-160 is not. At -140 a float multiplier would be infinite, and
    // infinity times 0 is NaN where 0 is expected.
    for (int ScaleFactor : {-140, -126, -113, -1, 0, 1, 15, 30, 126, 127, 149, 160}) {
        ASSERT_EQ(ippsConvert_16s32f_Sfs(All.data(), Out.data(), int(All.size()), ScaleFactor), ippStsNoErr);
        for (size_t i = 0; i < All.size(); i++)
            ASSERT_EQ(Out[i], float(double(All[i]) * std::ldexp(1.0, -ScaleFactor))) << All[i] << " sf " << ScaleFactor;
    }
}

TEST(IppsConvert, IntegerForms)
{
    // 24-bit values are 3-byte little-endian: 00 00 80 is the most negative, FF FF 7F the largest.
    const uint8_t Bytes[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00};
    float F[4];
    ASSERT_EQ(ippsConvert_24s32f(Bytes, F, 4), ippStsNoErr);
    EXPECT_EQ(F[0], -8388608.0f);
    EXPECT_EQ(F[1], 8388607.0f);
    EXPECT_EQ(F[2], -1.0f);
    EXPECT_EQ(F[3], 1.0f);

    // 32 to 16 bits with a scale: rounded to nearest, ties to even, saturated.
    const int32_t Wide[] = {0x7FFFFF, -0x800000, 0x180, 0x280, -0x180, 0x17F, 0x7FFFFFFF, INT32_MIN, 5};
    int16_t Narrow[9];
    ASSERT_EQ(ippsConvert_32s16s_Sfs(Wide, Narrow, 8, 8), ippStsNoErr);
    ASSERT_EQ(ippsConvert_32s16s_Sfs(Wide + 8, Narrow + 8, 1, -14), ippStsNoErr);
    const int16_t Expected[] = {32767, -32768, 2, 2, -2, 1, 32767, -32768, 32767};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(Narrow[i], Expected[i]) << i;

    const int16_t S16[] = {-32768, 32767, 0, -1};
    int32_t S32[4];
    ASSERT_EQ(ippsConvert_16s32s(S16, S32, 4), ippStsNoErr);
    EXPECT_EQ(S32[0], -32768);
    EXPECT_EQ(S32[3], -1);
    float G[4];
    // Wide + 6 picks out the two 32-bit extremes.
    ASSERT_EQ(ippsConvert_32s32f_Sfs(Wide + 6, G, 2, 31), ippStsNoErr);
    EXPECT_EQ(G[0], 1.0f); // 2^31 - 1 rounds to 2^31 in single precision
    EXPECT_EQ(G[1], -1.0f);
    ASSERT_EQ(ippsConvert_16s32f(S16, G, 4), ippStsNoErr);
    EXPECT_EQ(G[0], -32768.0f);
}

TEST(IppsConvert, BadArgumentsTouchNothing)
{
    float F = 1.0f;
    // The 7 must survive the refused calls below.
    int16_t I = 7;
    EXPECT_EQ(ippsConvert_32f16s_Sfs(&F, &I, 0, ippRndNear, 0), ippStsSizeErr);
    EXPECT_EQ(ippsConvert_32f16s_Sfs(&F, &I, -1, ippRndNear, 0), ippStsSizeErr);
    EXPECT_EQ(ippsConvert_32f16s_Sfs(nullptr, &I, 1, ippRndNear, 0), ippStsNullPtrErr);
    EXPECT_EQ(ippsConvert_16s32f(&I, nullptr, 1), ippStsNullPtrErr);
    EXPECT_EQ(I, 7);
    EXPECT_EQ(ippsCopy_32f(&F, nullptr, 1), ippStsNullPtrErr);
    EXPECT_EQ(ippsZero_64f(nullptr, 1), ippStsNullPtrErr);
}

TEST(IppsMemory, TypedBlocks)
{
    std::vector<float> A = {1, 2, 3, 4, 5};
    // The blocks share three elements; a simple copy from the front would read values it had just
    // written and spread the 1 through the array.
    ASSERT_EQ(ippsMove_32f(A.data(), A.data() + 1, 4), ippStsNoErr); // overlapping, forwards
    EXPECT_EQ(A, (std::vector<float>{1, 1, 2, 3, 4}));
    ASSERT_EQ(ippsMove_32f(A.data() + 1, A.data(), 4), ippStsNoErr);
    EXPECT_EQ(A, (std::vector<float>{1, 2, 3, 4, 4}));
    ASSERT_EQ(ippsSet_32f(0.25f, A.data() + 3, 2), ippStsNoErr);
    ASSERT_EQ(ippsZero_32f(A.data(), 1), ippStsNoErr);
    EXPECT_EQ(A, (std::vector<float>{0, 2, 3, 0.25f, 0.25f}));
    Ipp64fc C[3] = {{1, 2}, {3, 4}, {5, 6}}, D[3] = {};
    ASSERT_EQ(ippsCopy_64fc(C, D, 3), ippStsNoErr);
    EXPECT_EQ(D[2].im, 6.0);
}

} // namespace
