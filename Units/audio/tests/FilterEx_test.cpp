#include "Units/audio/FilterEx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/tests/FilterResponse.h"
#include "testing/RealtimeTrap.h"

using vntest::BiquadMagnitude;

namespace {

constexpr double FilterExPi = std::numbers::pi;

TFilterExParams Designed(int32_t Kind, double A, double Alpha, double W)
{
    TFilterExParams P;
    P.FType = Kind;
    FilterEx_Design(P, A, Alpha, std::sin(W), std::cos(W));
    return P;
}

double Magnitude(const TFilterExParams& P, double W) { return BiquadMagnitude(P.b0, P.b1, P.b2, P.a1, P.a2, W); }

} // namespace

TEST(FilterEx, DesignedKindsHaveTheirTextbookResponse)
{
    const double W0 = 2 * FilterExPi * 1000 / 44100, Q = 2.0, Alpha = std::sin(W0) / (2 * Q);
    const double A = std::pow(10.0, 12.0 / 40.0); // 12 dB
    const double Beta = std::sqrt((A * A + 1) / 1.0 - (A - 1) * (A - 1)); // shelf slope 1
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
            double State32[FX_StateCount] = {}, State64[FX_StateCount] = {}, StateM[FX_StateCount] = {};
            double Right = 0;
            const double Got32 = vntest::MeasureStereoGain(
                [&](const float* S, float* D, int32_t N) { FilterEx_32FS(P, State32, S, D, N); }, W, &Right);
            EXPECT_NEAR(Got32, Expected, 2e-3 * Expected + 1e-4) << "kind " << P.FType << " w " << W;
            EXPECT_NEAR(Right, Expected, 2e-3 * Expected + 1e-4);
            const double Got64 = vntest::MeasureStereoGain(
                [&](const float* S, float* D, int32_t N) {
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
    ASSERT_EQ(P.b1, 0.0);
    std::vector<float> In(2 * 300), Full(In.size()), NoB1(In.size());
    for (size_t I = 0; I < In.size(); ++I)
        In[I] = float(std::sin(0.37 * double(I)) + 0.2 * std::cos(1.9 * double(I)));
    double S1[FX_StateCount] = {}, S2[FX_StateCount] = {};
    FilterEx_32FS(P, S1, In.data(), Full.data(), 300);
    FilterEx_NoB1_32FS(P, S2, In.data(), NoB1.data(), 300);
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
        std::fill(Buf.begin(), Buf.end(), 0.0f);
    }
    for (double V : State)
        EXPECT_EQ(V, 0.0);
    // In place: the output replaces the input.
    std::vector<float> Mono = {1.0f, 0.0f, 0.0f};
    double MonoState[FX_StateCount] = {};
    FilterEx_32FM(P, MonoState, Mono.data(), Mono.data(), 3);
    EXPECT_FLOAT_EQ(Mono[0], float(P.b0));
}

TEST(FilterEx, UpdateMapsKnobsAndLimitsTheFrequency)
{
    TAudioRenderer Renderer; // 44100 Hz
    const double W0 = 1000 * Renderer.OmegaMul;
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
    EXPECT_EQ(High.Freq, Renderer.FilterMaxFreq);

    // A steep shelf at a high gain still gives finite coefficients.
    TFilterExParams Steep;
    Steep.FType = FilterEx_HighShelf;
    Steep.Gain = 30;
    Steep.Freq = 5000;
    Steep.Q = 1.0f;
    FilterEx_Update(Steep, Renderer);
    for (double V : {Steep.b0, Steep.b1, Steep.b2, Steep.a1, Steep.a2})
        EXPECT_TRUE(std::isfinite(V));
}
