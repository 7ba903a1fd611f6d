/*
 * Checks biquad filters at three levels: the coefficients from FilterEx_Design, the kernels that
 * run them over audio, and FilterEx_Update, which turns gain, frequency and knob values into a
 * design. Coefficients are judged by their analytic magnitude response, and kernels by the gain
 * they give a measured sine. Each kernel keeps its history in a state array of FX_StateCount
 * doubles that must start at zero and be passed again for the next block. The shelf tests at the
 * end cover slopes for which the usual formula has no real solution.
 */
#include "Units/audio/FilterEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/tests/FilterResponse.h"
#include "testing/RealtimeTrap.h"

using vntest::BiquadMagnitude;

namespace {

constexpr double FilterExPi = std::numbers::pi;

// A is the square root of the linear gain, 10^(dB / 40), and matters for the peaking and shelf
// kinds. Alpha is sin(W) / (2 Q) for the others and for peaking, but the slope term Beta for
// shelves. W is in radians per frame.
TFilterExParams Designed(int32_t Kind, double A, double Alpha, double W)
{
    TFilterExParams P;
    P.FType = Kind;
    FilterEx_Design(P, A, Alpha, std::sin(W), std::cos(W));
    return P;
}

// The coefficients are already divided by a0, so the denominator starts with 1.
double Magnitude(const TFilterExParams& P, double W) { return BiquadMagnitude(P.b0, P.b1, P.b2, P.a1, P.a2, W); }

} // namespace

TEST(FilterEx, DesignedKindsHaveTheirTextbookResponse)
{
    const double W0 = 2 * FilterExPi * 1000 / 44100, Q = 2.0, Alpha = std::sin(W0) / (2 * Q);
    // 10^(12 / 40) is about 1.995, and its square 3.98 is the full 12 dB gain that the table
    // expects as A * A.
    const double A = std::pow(10.0, 12.0 / 40.0); // 12 dB
    const double Beta = std::sqrt((A * A + 1) / 1.0 - (A - 1) * (A - 1)); // shelf slope 1
    // Expected gains at DC, at the design frequency and at Nyquist; -1 means no value is checked
    // there.
    const struct { int32_t Kind; double A, Alpha, AtDC, AtW0, AtNyquist; } Cases[] = {
        {FilterEx_LowPass, 0, Alpha, 1, Q, 0},
        {FilterEx_HighPass, 0, Alpha, 0, Q, 1},
        {FilterEx_BandPass, 0, Alpha, 0, 1, 0},
        {FilterEx_BandStop, 0, Alpha, 1, 0, 1},
        {FilterEx_AllPass, 0, Alpha, 1, 1, 1},
        {FilterEx_Peaking, A, Alpha, 1, A * A, 1},
        {FilterEx_LowShelf, A, Beta, A * A, -1, 1},
        {FilterEx_HighShelf, A, Beta, 1, -1, A * A},
    };
    for (const auto& C : Cases) {
        const TFilterExParams P = Designed(C.Kind, C.A, C.Alpha, W0);
        EXPECT_NEAR(Magnitude(P, 0), C.AtDC, 1e-9) << "kind " << C.Kind;
        EXPECT_NEAR(Magnitude(P, FilterExPi), C.AtNyquist, 1e-9) << "kind " << C.Kind;
        if (C.AtW0 >= 0) {
            EXPECT_NEAR(Magnitude(P, W0), C.AtW0, 1e-9) << "kind " << C.Kind;
        }
    }
}

TEST(FilterEx, UnknownKindKeepsTheCoefficients)
{
    // The coefficients start at values no design would yield by chance, so a write to any of them
    // is noticed.
    for (int32_t Kind : {0, 9, -1}) {
        TFilterExParams P;
        P.b0 = 0.5; P.b1 = 0.25; P.b2 = 0.125; P.a1 = -0.1; P.a2 = 0.05;
        P.FType = Kind;
        FilterEx_Design(P, 1.0, 0.1, 0.3, 0.9);
        EXPECT_EQ(P.b0, 0.5);
        EXPECT_EQ(P.b1, 0.25);
        EXPECT_EQ(P.b2, 0.125);
        EXPECT_EQ(P.a1, -0.1);
        EXPECT_EQ(P.a2, 0.05);
    }
}

TEST(FilterEx, KernelsFollowTheAnalyticResponse)
{
    const double A = std::pow(10.0, -9.0 / 40.0);
    const TFilterExParams Filters[] = {
        Designed(FilterEx_LowPass, 0, 0.2, 0.3),
        Designed(FilterEx_HighPass, 0, 0.05, 0.2),
        Designed(FilterEx_Peaking, A, 0.1, 0.5),
        Designed(FilterEx_LowShelf, A, 1.2, 0.4),
    };
    for (const TFilterExParams& P : Filters) {
        for (double W : {0.05, 0.3, 1.0, 2.5}) {
            const double Expected = Magnitude(P, W);
            // Fresh states for each frequency, one per kernel, so no kernel hears what another or
            // an earlier sine left behind. The lambdas capture them by reference, which carries
            // the history from block to block.
            double State32[FX_StateCount] = {}, State64[FX_StateCount] = {}, StateM[FX_StateCount] = {};
            double Right = 0;
            const double Got32 = vntest::MeasureStereoGain(
                [&](const float* S, float* D, int32_t N) { FilterEx_32FS(P, State32, S, D, N); }, W, &Right);
            // The relative part of the tolerance covers normal gains, and the small absolute part
            // keeps the check meaningful where the filter nearly removes the sine.
            EXPECT_NEAR(Got32, Expected, 2e-3 * Expected + 1e-4) << "kind " << P.FType << " w " << W;
            EXPECT_NEAR(Right, Expected, 2e-3 * Expected + 1e-4);
            const double Got64 = vntest::MeasureStereoGain(
                [&](const float* S, float* D, int32_t N) {
                    // Sized for the blocks of 64 stereo frames that MeasureStereoGain passes; a
                    // larger block there would overrun these arrays and the mono ones below.
                    double In[128] = {}, Out[128];
                    for (int32_t I = 0; I < 2 * N; ++I)
                        In[I] = S[I];
                    FilterEx_64FS(P, State64, In, Out, N);
                    for (int32_t I = 0; I < 2 * N; ++I)
                        D[I] = float(Out[I]);
                },
                W);
            EXPECT_NEAR(Got64, Expected, 2e-3 * Expected + 1e-4);
            // The mono kernel on the left channel only.
            const double GotMono = vntest::MeasureStereoGain(
                [&](const float* S, float* D, int32_t N) {
                    float In[64] = {}, Out[64];
                    for (int32_t I = 0; I < N; ++I)
                        In[I] = S[2 * I];
                    FilterEx_32FM(P, StateM, In, Out, N);
                    // The gain is read from the left samples of a stereo block, so the mono output
                    // is spread back over both channels.
                    for (int32_t I = 0; I < N; ++I)
                        D[2 * I] = D[2 * I + 1] = Out[I];
                },
                W);
            EXPECT_NEAR(GotMono, Expected, 2e-3 * Expected + 1e-4);
        }
    }
}

TEST(FilterEx, KernelsWithoutB1MatchTheFullOnesForBandPass)
{
    const TFilterExParams P = Designed(FilterEx_BandPass, 0, 0.1, 0.7);
    // The shorter kernels leave out the b1 term, which is valid only if b1 is exactly zero, as it
    // is for a band-pass.
    ASSERT_EQ(P.b1, 0.0);
    std::vector<float> In(2 * 300), Full(In.size()), NoB1(In.size());
    for (size_t I = 0; I < In.size(); ++I)
        In[I] = float(std::sin(0.37 * double(I)) + 0.2 * std::cos(1.9 * double(I)));
    double S1[FX_StateCount] = {}, S2[FX_StateCount] = {};
    FilterEx_32FS(P, S1, In.data(), Full.data(), 300);
    FilterEx_NoB1_32FS(P, S2, In.data(), NoB1.data(), 300);
    // Dropping a product with zero must not alter the result at all, hence the exact comparison;
    // the double kernel further down may differ by float rounding.
    EXPECT_EQ(Full, NoB1);
    std::vector<double> InD(In.begin(), In.end()), OutD(In.size());
    double S3[FX_StateCount] = {};
    FilterEx_NoB1_64FS(P, S3, InD.data(), OutD.data(), 300);
    for (size_t I = 0; I < In.size(); ++I)
        ASSERT_NEAR(OutD[I], Full[I], 1e-6);
}

TEST(FilterEx, SilenceLeavesTheStateExactlyZero)
{
    const TFilterExParams P = Designed(FilterEx_LowPass, 0, 0.01, 0.05);
    double State[FX_StateCount] = {};
    std::vector<float> Buf(2 * 4096, 0.0f);
    Buf[0] = Buf[1] = 1.0f;
    for (int32_t Round = 0; Round < 100; ++Round) {
        FilterEx_32FS(P, State, Buf.data(), Buf.data(), 4096);
        // The kernel works in place, so the buffer now holds its output and has to be cleared
        // before it can serve as silent input.
        std::fill(Buf.begin(), Buf.end(), 0.0f);
    }
    // Small is not enough: a decaying filter can keep circulating tiny denormal numbers, which are
    // slow on many processors, so the state must reach true zero.
    for (double V : State)
        EXPECT_EQ(V, 0.0);
    // In place: the output replaces the input.
    std::vector<float> Mono = {1.0f, 0.0f, 0.0f};
    double MonoState[FX_StateCount] = {};
    FilterEx_32FM(P, MonoState, Mono.data(), Mono.data(), 3);
    // From a zero state the first output is just b0 times the input of 1.
    EXPECT_FLOAT_EQ(Mono[0], float(P.b0));
}

TEST(FilterEx, UpdateMapsKnobsAndLimitsTheFrequency)
{
    TAudioRenderer Renderer; // 44100 Hz
    const double W0 = 1000 * Renderer.OmegaMul;
    // For these kinds the knob runs from Q 0.1 to Q 19 in a straight line, so 0.5 gives 0.1 + 0.5
    // x 18.9 = 9.55. Low-pass and high-pass have a gain equal to Q at their corner, which makes Q
    // visible in AtW0.
    const struct { int32_t Kind; float Gain, Q; double AtW0, AtDC; } Cases[] = {
        {FilterEx_LowPass, 0, 0.0f, 0.1, 1},     // Q 0.1 at the bottom of the knob
        {FilterEx_LowPass, 0, 1.0f, 19.0, 1},    // Q 19 at the top
        {FilterEx_HighPass, 0, 0.5f, 9.55, 0},
        {FilterEx_Peaking, 12, 0.3f, std::pow(10.0, 12 / 20.0), 1},
        {FilterEx_Peaking, -6, 1.0f, std::pow(10.0, -6 / 20.0), 1},
        {FilterEx_LowShelf, 6, 0.5f, -1, std::pow(10.0, 6 / 20.0)},
        {FilterEx_HighShelf, -9, 0.5f, -1, 1},
    };
    for (const auto& C : Cases) {
        TFilterExParams P;
        P.FType = C.Kind;
        P.Gain = C.Gain;
        P.Freq = 1000;
        P.Q = C.Q;
        FilterEx_Update(P, Renderer);
        if (C.AtW0 >= 0) {
            EXPECT_NEAR(Magnitude(P, W0), C.AtW0, 1e-6 * C.AtW0 + 1e-9) << "kind " << C.Kind;
        }
        EXPECT_NEAR(Magnitude(P, 0), C.AtDC, 1e-9) << "kind " << C.Kind;
    }

    TFilterExParams High;
    High.FType = FilterEx_LowPass;
    High.Freq = 30000;
    FilterEx_Update(High, Renderer);
    // 30000 Hz is above half the sample rate. The limit is written back into the parameters, not
    // just used for the design.
    EXPECT_EQ(High.Freq, Renderer.FilterMaxFreq);

}

namespace {

// Takes knob values through FilterEx_Update, so the tests below see whatever slope it settles on
// and not a Beta of their own.
TFilterExParams Shelf(int32_t Kind, float Gain, float Freq, float Knob)
{
    TAudioRenderer Renderer; // 44100 Hz
    TFilterExParams P;
    P.FType = Kind;
    P.Gain = Gain;
    P.Freq = Freq;
    P.Q = Knob;
    FilterEx_Update(P, Renderer);
    return P;
}

} // namespace

TEST(FilterEx, SteepShelvesAtHighGainsDecayAndKeepTheirGain)
{
    // Knob 1 means slope 2. At 24 dB, A is about 3.98, and (A * A + 1) / 2 - (A - 1)^2 is about
    // 8.42 - 8.89, below zero, so its square root is not real. At 22.8 dB the same sum is about
    // 0.03 and still positive.
    const struct { int32_t Kind; float Gain, Freq, Knob; } Cases[] = {
        {FilterEx_LowShelf, 24, 1000, 1.0f},
        {FilterEx_HighShelf, -24, 1000, 1.0f},
        {FilterEx_LowShelf, 40, 200, 0.7f},
        {FilterEx_HighShelf, 30, 5000, 1.0f},
        {FilterEx_LowShelf, 22.8f, 1000, 1.0f}, // just inside the steepest real slope
    };
    for (const auto& C : Cases) {
        const TFilterExParams P = Shelf(C.Kind, C.Gain, C.Freq, C.Knob);
        const double Asked = std::pow(10.0, C.Gain / 20.0);
        // A low shelf has its full gain at DC and none at Nyquist, and a high shelf the reverse.
        // These ends do not depend on the slope, so they must hold however it is limited.
        const double Shelved = Magnitude(P, C.Kind == FilterEx_LowShelf ? 0 : FilterExPi);
        const double Other = Magnitude(P, C.Kind == FilterEx_LowShelf ? FilterExPi : 0);
        EXPECT_NEAR(Shelved, Asked, 1e-9 * Asked) << C.Gain << " dB";
        EXPECT_NEAR(Other, 1.0, 1e-9) << C.Gain << " dB";

        // A burst of noise, then 2 s of silence: the last second must be exactly zero in both
        // stereo kernels.
        const int32_t Block = 512, Burst = 8, Silence = 2 * 44100 / Block;
        std::vector<float> Buf32(2 * Block);
        std::vector<double> Buf64(2 * Block);
        double State32[FX_StateCount] = {}, State64[FX_StateCount] = {};
        uint32_t Seed = 1;
        float Peak32 = 0;
        double Peak64 = 0;
        for (int32_t B = 0; B < Burst + Silence; ++B) {
            for (int32_t I = 0; I < 2 * Block; ++I) {
                // A simple generator that relies on unsigned wrap-around; the fixed seed gives
                // each filter the same noise.
                Seed = Seed * 1664525u + 1013904223u;
                const float Noise = B < Burst ? float(int32_t(Seed)) / 2147483648.0f : 0.0f;
                Buf32[I] = Noise;
                Buf64[I] = Noise;
            }
            FilterEx_32FS(P, State32, Buf32.data(), Buf32.data(), Block);
            FilterEx_64FS(P, State64, Buf64.data(), Buf64.data(), Block);
            // Listens from block 8 + 86 = 94 on, which leaves the filter about one second to die
            // away first.
            if (B >= Burst + Silence / 2)
                for (int32_t I = 0; I < 2 * Block; ++I) {
                    Peak32 = std::max(Peak32, std::fabs(Buf32[I]));
                    Peak64 = std::max(Peak64, std::fabs(Buf64[I]));
                }
        }
        EXPECT_EQ(Peak32, 0.0f) << "kind " << C.Kind << ", " << C.Gain << " dB";
        EXPECT_EQ(Peak64, 0.0) << "kind " << C.Kind << ", " << C.Gain << " dB";
    }
}

TEST(FilterEx, ShelvesOfTheUsualRangeKeepTheirCoefficients)
{
    // The slope formula as given, for shelves whose poles lie well inside the unit circle.
    const struct { int32_t Kind; float Gain, Freq, Knob; } Cases[] = {
        {FilterEx_LowShelf, 12, 1000, 1.0f},  {FilterEx_LowShelf, 22, 1000, 1.0f},
        {FilterEx_LowShelf, -18, 80, 0.3f},   {FilterEx_LowShelf, 40, 300, 0.47f},
        {FilterEx_LowShelf, 0, 1000, 1.0f},   {FilterEx_HighShelf, 6, 8000, 0.5f},
        {FilterEx_HighShelf, -22, 1000, 1.0f}, {FilterEx_HighShelf, 24, 12000, 0.9f},
        {FilterEx_HighShelf, -40, 3000, 0.0f}, {FilterEx_HighShelf, 30, 2000, 0.7f},
    };
    TAudioRenderer Renderer;
    for (const auto& C : Cases) {
        const TFilterExParams P = Shelf(C.Kind, C.Gain, C.Freq, C.Knob);
        const double A = std::pow(10.0, double(C.Gain) * 0.025);
        // The knob maps to a slope of 0.1 to 2. For 12 dB and knob 1, A is about 1.995, so Beta is
        // the root of 4.98 / 2 - 0.99, about 1.22.
        const double Beta = std::sqrt((A * A + 1) / (double(C.Knob) * 1.9 + 0.1) - (A - 1) * (A - 1));
        const double W = double(C.Freq) * Renderer.OmegaMul;
        const TFilterExParams Expected = Designed(C.Kind, A, Beta, W);
        // Compared bit for bit, so the order of operations in A, Beta and W above matters; a
        // rearranged but equal formula could fail here.
        EXPECT_EQ(P.b0, Expected.b0) << C.Gain << " dB, knob " << C.Knob;
        EXPECT_EQ(P.b1, Expected.b1) << C.Gain << " dB, knob " << C.Knob;
        EXPECT_EQ(P.b2, Expected.b2) << C.Gain << " dB, knob " << C.Knob;
        EXPECT_EQ(P.a1, Expected.a1) << C.Gain << " dB, knob " << C.Knob;
        EXPECT_EQ(P.a2, Expected.a2) << C.Gain << " dB, knob " << C.Knob;
    }
}
