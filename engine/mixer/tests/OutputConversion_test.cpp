/*
 * Compares converted 16-bit buffers with their float sources, with and without dither. The dither
 * tests share one source and one helper that builds a fresh generator and dither for each run, so
 * a run depends just on its seed, its source and how the source is split into calls. The
 * undithered conversion is checked one stereo frame at a time from a table.
 */
#include "engine/mixer/OutputConversion.h"

#include "Units/base/mt19937.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int32_t DitherFrames = 48000;

std::vector<int16_t> Dithered(uint32_t Seed, const std::vector<float>& Source, int32_t Calls)
{
    Tmt19937 Random(Seed);
    TOutputDither Dither(Random);
    Dither.Enabled = true;
    std::vector<int16_t> Out(Source.size());
    // Calls must divide the frame count, as a remainder would stay at zero in Out: 48000 frames in
    // 8 calls give parts of 6000.
    const int32_t Frames = int32_t(Source.size() / 2), Part = Frames / Calls;
    for (int32_t C = 0; C < Calls; ++C)
        Dither.ConvertOutputToInt16Dithered(Source.data() + 2 * C * Part, Out.data() + 2 * C * Part, Part);
    return Out;
}

std::vector<float> DitherSource()
{
    std::vector<float> S(2 * DitherFrames);
    // Left samples sit 0.37 of a 16-bit step below a slow sine and right ones 0.2 above it; the
    // peak near 0.3 stays far from clipping.
    for (size_t I = 0; I < S.size(); ++I)
        S[I] = float(0.3 * std::sin(double(I) * 0.001) + (I & 1 ? 0.2 / 32767 : -0.37 / 32767));
    return S;
}

TEST(OutputDither, ReproducibleFromTheSeedAcrossBufferSplits)
{
    const std::vector<float> S = DitherSource();
    const std::vector<int16_t> A = Dithered(5489, S, 1);
    EXPECT_EQ(A, Dithered(5489, S, 1));
    EXPECT_EQ(A, Dithered(5489, S, 8));  // the memories carry over between calls
    EXPECT_NE(A, Dithered(1234, S, 1));
}

TEST(OutputDither, MeanErrorIsAboutZeroPerChannel)
{
    const std::vector<float> S = DitherSource();
    const std::vector<int16_t> Out = Dithered(77, S, 1);
    double Error[2] = {0, 0}, MaxError = 0;
    for (size_t I = 0; I < S.size(); ++I) {
        // The error is counted in 16-bit steps, with full scale at 32767.
        const double E = double(Out[I]) - double(S[I]) * 32767;
        Error[I & 1] += E;
        MaxError = std::max(MaxError, std::fabs(E));
    }
    EXPECT_NEAR(Error[0] / DitherFrames, 0, 0.02);
    EXPECT_NEAR(Error[1] / DitherFrames, 0, 0.02);
    EXPECT_LT(MaxError, 4.0);  // shaped dither noise, not a wrong gain
}

TEST(OutputDither, DisabledLeavesTheDestination)
{
    Tmt19937 Random(1);
    TOutputDither Dither(Random);
    const float Source[2] = {0.5f, -0.5f};
    int16_t Dest[2] = {7, 7};
    Dither.ConvertOutputToInt16Dithered(Source, Dest, 1);
    EXPECT_EQ(Dest[0], 7);
    EXPECT_EQ(Dest[1], 7);
}

TEST(OutputConversion, ReportsTheChannelsThatClipped)
{
    struct TCase {
        float L, R;
        int32_t Clipped;
        int16_t OutL, OutR;
    };
    // Half scale is 16383.5 steps and rounds away from zero to 16384; the negative limit reaches
    // one step further than the positive.
    const TCase Cases[] = {
        {0.5f, -0.5f, 0, 16384, -16384},
        {1.5f, 0.0f, ClippedLeft, 32767, 0},
        {0.0f, -1.25f, ClippedRight, 0, -32768},
        {-2.0f, 2.0f, ClippedLeft | ClippedRight, -32768, 32767},
    };
    for (const TCase& C : Cases) {
        const float Source[2] = {C.L, C.R};
        int16_t Dest[2] = {};
        EXPECT_EQ(ConvertOutputToInt16(Source, Dest, 1), C.Clipped) << C.L << " " << C.R;
        EXPECT_EQ(Dest[0], C.OutL);
        EXPECT_EQ(Dest[1], C.OutR);
    }
}

} // namespace
