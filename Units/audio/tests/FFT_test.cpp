/*
 * Tests a real FFT on single and double precision data: choosing an order, accepting a format, the
 * layout and scale of the spectrum, and the way back to the signal. Init fixes the order and
 * format, after which Process and InvProcess can be given separate blocks, the same block twice,
 * or none, in which case the object works on its own buffer.
 */
#include "Units/audio/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

TEST(FFT, OrderOfLengths)
{
    // The order is the smallest one, at least 1, whose power of two holds the length: 1024 fits
    // order 10 exactly, and 1025 needs 2048 and so order 11.
    const struct { int32_t Length, Order; } Cases[] = {
        {-5, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {1024, 10}, {1025, 11}, {1 << 30, 30},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(GetFFTOrder(C.Length), C.Order) << C.Length;
}

TEST(FFT, InitAcceptsOnlyFloatFormats)
{
    TFFT F;
    EXPECT_FALSE(F.Init(8, WF_16I, 2, 2));
    EXPECT_TRUE(F.Init(8, WF_32F, 2, 2));
    EXPECT_EQ(F.Length(), 256);
    EXPECT_EQ(F.NumBands(), 129);
    EXPECT_GE(F.GetWorkBufferSize(), 0);
    // The same object can be set up again with another order and format.
    EXPECT_TRUE(F.Init(3, WF_64F, 1, 8));
    EXPECT_EQ(F.Format(), WF_64F);
    EXPECT_EQ(F.Order(), 3);
}

TEST(FFT, SineLandsInItsBinInPackedLayout)
{
    const int32_t N = 64, Bin = 5;
    TFFT F;
    ASSERT_TRUE(F.Init(6, WF_32F, 2, 8));
    std::vector<float> In(N), Out(N);
    // Three parts with known places in the spectrum: a constant, a cosine with a whole number of
    // periods, and a sign that flips on each sample, which is the Nyquist frequency.
    for (int32_t I = 0; I < N; ++I)
        In[I] = 0.25f + float(std::cos(2 * std::numbers::pi * Bin * I / N)) + (I % 2 ? -0.5f : 0.5f);
    F.Process(In.data(), Out.data(), nullptr);
    // Unscaled: DC N x 0.25, the cosine N/2 in the real part of its bin, the Nyquist value N x 0.5.
    for (int32_t I = 0; I < N; ++I) {
        // DC is at index 0, bin K has its real part at 2K - 1 and its imaginary part at 2K, and
        // the real Nyquist value closes the block at N - 1. Bin 5 thus lands at index 9 with 64 /
        // 2 = 32.
        float Expected = 0.0f;
        if (I == 0)
            Expected = N * 0.25f;
        else if (I == 2 * Bin - 1)
            Expected = N / 2.0f;
        else if (I == N - 1)
            Expected = N * 0.5f;
        EXPECT_NEAR(Out[I], Expected, 1e-4) << I;
    }
}

TEST(FFT, RoundTripInBothFormatsAndInPlace)
{
    std::mt19937 Rng(3);
    std::uniform_real_distribution<double> Dist(-1, 1);
    {
        TFFT F;
        ASSERT_TRUE(F.Init(10, WF_32F, 2, 2)); // inverse divides by N
        F.AllocWorkBuffer();
        std::vector<float> In(1024), Spectrum(1024), Back(1024);
        for (float& V : In)
            V = float(Dist(Rng));
        F.Process(In.data(), Spectrum.data(), nullptr);
        F.InvProcess(Spectrum.data(), Back.data(), nullptr);
        for (size_t I = 0; I < In.size(); ++I)
            ASSERT_NEAR(Back[I], In[I], 1e-5);
        std::vector<float> Inplace = In;
        F.Process(Inplace.data(), Inplace.data(), nullptr);
        // The comparison is exact: working in place must not change a single bit of the result.
        EXPECT_EQ(Inplace, Spectrum);
    }
    {
        TFFT F;
        ASSERT_TRUE(F.Init(7, WF_64F, 2, 2));
        std::vector<double> In(128);
        for (double& V : In)
            V = Dist(Rng);
        // Nil blocks use the object's own buffer, made on first need.
        EXPECT_EQ(F.Buffer(), nullptr);
        // This first call only serves to create the buffer; what it computes is overwritten by the
        // copy below.
        F.Process(nullptr, nullptr, nullptr);
        auto* Own = static_cast<double*>(F.Buffer());
        std::copy(In.begin(), In.end(), Own);
        F.Process(nullptr, nullptr, nullptr);
        F.InvProcess(nullptr, nullptr, nullptr);
        for (size_t I = 0; I < In.size(); ++I)
            ASSERT_NEAR(Own[I], In[I], 1e-12);
    }
}
