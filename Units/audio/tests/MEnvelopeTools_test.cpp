#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Units/audio/MEnvelope.h"
#include "Units/audio/MMap.h"
#include "Units/audio/WAV.h"
#include "Units/audio/tests/MEnvelopeTestCurves.h"
#include "testing/ProgressRecorder.h"

namespace {

std::vector<float> Levels(const TCustomMEnvelope& E)
{
    std::vector<float> L;
    for (const TMEnvPoint& Pt : E.Points)
        L.push_back(Pt.Level);
    return L;
}

TEST(Decimate, PointsOnStraightLinesGoUnlessTheyAreKeptForAReason)
{
    enum { None, Special, Curved, Outside };
    const struct { int Keep; int Remaining; } Cases[] = {{None, 2}, {Special, 3}, {Curved, 3}, {Outside, 4}};
    for (const auto& C : Cases) {
        TMEnvelope E;
        SetTimedPoints(E, {{0, 0}, {1, 0.25f}, {2, 0.5f}, {3, 0.75f}, {4, 1}});
        double X1 = -1, X2 = 0;
        if (C.Keep == Special)
            E.PointNums.Sus = 2;
        if (C.Keep == Curved)
            E.Points[3].Tension = 0.5f; // point 2 starts a bent segment
        if (C.Keep == Outside) {
            X1 = 0;
            X2 = 1.5; // points 2 and 3 lie outside
        }
        E.Decimate(0, X1, X2);
        EXPECT_EQ(E.NumPoints(), C.Remaining) << C.Keep;
        EXPECT_DOUBLE_EQ(E.GetLength(), 4);
    }
}

TEST(Decimate, TheThresholdPassRunsOnlyAboveTheExactLine)
{
    for (const auto& [Threshold, Remaining] : {std::pair{0.0, 5}, {1.0 / 1048576, 5}, {0.05, 2}}) {
        TMEnvelope E;
        SetTimedPoints(E, {{0, 0}, {0.001, 0.25f}, {0.002, 0.51f}, {0.003, 0.75f}, {0.004, 1}});
        E.Decimate(Threshold, -1, 0);
        EXPECT_EQ(E.NumPoints(), Remaining) << Threshold;
    }
    // The slope weight keeps a deviation that lasts long.
    TMEnvelope E;
    SetTimedPoints(E, {{0, 0}, {1, 0.25f}, {2, 0.51f}, {3, 0.75f}, {4, 1}});
    E.Decimate(0.05, -1, 0);
    EXPECT_EQ(E.NumPoints(), 5);
}

TEST(EnvelopeTools, NormalizeAndFlip)
{
    TMEnvelope E;
    SetTimedPoints(E, {{0, 0.4f}, {1, 0.4f}});
    E.Normalize(0, 1);
    EXPECT_EQ(Levels(E), (std::vector<float>{0.4f, 0.4f}));
    SetTimedPoints(E, {{0, 0.5f}, {1, 0.25f}, {2, 0.75f}});
    E.Normalize(0.2, 0.6);
    const std::vector<float> L = Levels(E);
    EXPECT_FLOAT_EQ(L[0], 0.4f);
    EXPECT_FLOAT_EQ(L[1], 0.2f);
    EXPECT_FLOAT_EQ(L[2], 0.6f);
    E.YFlip();
    EXPECT_FLOAT_EQ(E.Points[1].Level, 0.8f);
}

TEST(EnvelopeTools, SmoothUpAbruptMovesThePredecessorOfAShortJump)
{
    TMEnvelope E;
    SetTimedPoints(E, {{0, 0}, {1, 0}, {1.01, 1}, {2, 1}, {2.02, 0.5f}, {3, 0.5f}, {3.01, 0}});
    E.Points[6].Mode = msHold;  // a step is left alone
    E.SetSustain(-1, 3);        // so is the point after the sustain point
    E.SmoothUpAbrupt();
    EXPECT_NEAR(E.Points[1].Delta, 0.97, 1e-6);
    EXPECT_NEAR(E.Points[2].Delta, 0.04, 1e-6);
    EXPECT_NEAR(E.Points[4].Delta, 0.02, 1e-6);
    EXPECT_NEAR(E.Points[6].Delta, 0.01, 1e-6);
    EXPECT_NEAR(E.GetLength(), 3.01, 1e-5);
}

// (time, level) of every point.
std::vector<std::pair<double, float>> TimesAndLevels(const TCustomMEnvelope& E)
{
    std::vector<std::pair<double, float>> Out;
    for (int32_t I = 0; I < E.NumPoints(); ++I)
        Out.emplace_back(E.Point_GetTime(I), E.Points[static_cast<size_t>(I)].Level);
    return Out;
}

void ExpectPoints(const TCustomMEnvelope& E, const std::vector<std::pair<double, float>>& Want)
{
    const auto Got = TimesAndLevels(E);
    ASSERT_EQ(Got.size(), Want.size());
    for (size_t I = 0; I < Want.size(); ++I) {
        EXPECT_NEAR(Got[I].first, Want[I].first, 1e-5) << I;
        EXPECT_NEAR(Got[I].second, Want[I].second, 1e-6) << I;
    }
}

// A ramp over four time units, rendered one frame a time unit.
void MakeRamp(TCustomMEnvelope& E)
{
    E.TimeUnit = 1000;
    SetTimedPoints(E, {{0, 0}, {4, 1}});
}

std::unique_ptr<TWAVSample> Impulse(std::initializer_list<float> Values)
{
    auto S = std::make_unique<TWAVSample>(1, WF_32F, static_cast<int32_t>(Values.size()), false);
    int32_t I = 0;
    for (float V : Values)
        S->SetSampleAt(I++, 0, V);
    return S;
}

TEST(SmoothUp, OffsetShiftsTheCurveAndOnlyAMapKeepsItsLastLevel)
{
    TMEnvelope Env;
    MakeRamp(Env);
    Env.SmoothUp(0, 0, 0, 0, 0, 0, nullptr, 0);
    ExpectPoints(Env, {{0, 0}, {4, 1}});

    // Two frames of lead-in and of tail; after its end an envelope falls to 0.
    MakeRamp(Env);
    Env.SmoothUp(0, 0, 0, 0, 0, 2, nullptr, 0);
    ExpectPoints(Env, {{0, 0}, {2, 0}, {6, 1}, {7, 0}, {8, 0}});
    MakeRamp(Env);
    Env.SmoothUp(0, 0, 0, 0, 0, -2, nullptr, 0);
    ExpectPoints(Env, {{0, 0.5f}, {2, 1}, {3, 0}, {4, 0}});

    TMMap Map;
    Map.MaxTime = 4;
    MakeRamp(Map);
    Map.SmoothUp(0, 0, 0, 0, 0, -2, nullptr, 0);
    ExpectPoints(Map, {{0, 0.5f}, {2, 1}, {4, 1}});
}

TEST(SmoothUp, SlopesShareTheTimesBetweenTheForwardAndTheBackwardPass)
{
    // A time of 1 frame leaves 1 % of each step; the other pass, with time 0, changes nothing.
    // Points that come within 2^-20 of a straight line are decimated.
    TMEnvelope E;
    MakeRamp(E);
    E.SmoothUp(0, 1, 1, 0, 0, 0, nullptr, 0); // forward attack only: the rise lags
    ExpectPoints(E, {{0, 0}, {1, 0.2475f}, {2, 0.497475f}, {4, 0.9974747475f}});
    MakeRamp(E);
    E.SmoothUp(0, 1, 0, 0, 0, 0, nullptr, 0); // backward decay only: the rise starts early
    ExpectPoints(E, {{0, 0.0025252525f}, {2, 0.502525f}, {3, 0.7525f}, {4, 1}});
}

TEST(SmoothUp, ConvolutionIsCentredOnTheImpulseAndScaledByItsSum)
{
    TMEnvelope E;
    MakeRamp(E);
    const auto Triangle = Impulse({1, 2, 1});
    E.SmoothUp(1, 0, 0, 0, 0, 0, Triangle.get(), 0);
    ExpectPoints(E, {{0, 0.0625f}, {1, 0.25f}, {3, 0.75f}, {4, 0.6875f}, {5, 0.25f}, {6, 0}, {8, 0}});

    // An impulse that sums to 0 filters as a box of its length.
    TMEnvelope Box;
    MakeRamp(Box);
    const auto Ones = Impulse({1, 1, 1}), Zero = Impulse({1, -1, 0});
    Box.SmoothUp(1, 0, 0, 0, 0, 0, Ones.get(), 0);
    MakeRamp(E);
    E.SmoothUp(1, 0, 0, 0, 0, 0, Zero.get(), 0);
    EXPECT_EQ(TimesAndLevels(E), TimesAndLevels(Box));
    EXPECT_NEAR(E.Points[0].Level, 0.25f / 3, 1e-7);

    // Without an impulse there is nothing to convolve with.
    MakeRamp(E);
    E.SmoothUp(1, 0, 0, 0, 0, 0, nullptr, 0);
    ExpectPoints(E, {{0, 0}, {4, 1}});
}

TEST(SmoothUp, SpecialPointsAndArpeggioBreaksStayAtTheirTimes)
{
    TMEnvelope E;
    E.TimeUnit = 1000;
    SetTimedPoints(E, {{0, 0}, {2, 0.5f}, {4, 1}, {8, 0}});
    E.Points[2].ArpBreak = 3;
    E.SetSustain(-1, 1);
    E.SmoothUp(0, 0, 0, 0, 0, 0, nullptr, 0);
    ExpectPoints(E, {{0, 0}, {2, 0.5f}, {4, 1}, {8, 0}}); // the point at 2 stays: it is the sustain point
    EXPECT_EQ(E.PointNums.Sus, 1);
    EXPECT_EQ(E.Points[2].ArpBreak, 3);

    // A curve shorter than one frame stays as it is, without its special points.
    SetTimedPoints(E, {{0, 0}, {0.2, 1}, {0.4, 0}});
    E.SetSustain(-1, 1);
    E.SmoothUp(0, 0, 0, 0, 0, 0, nullptr, 0);
    ExpectPoints(E, {{0, 0}, {0.2, 1}, {0.4, 0}});
    EXPECT_EQ(E.PointNums.Sus, -1);
}

std::unique_ptr<TWAVSample> DecayingTone(double Amplitude)
{
    const int32_t Rate = 22050, Length = Rate; // one second
    auto Sample = std::make_unique<TWAVSample>(1, WF_32F, Length, false);
    TWAVSample& S = *Sample;
    S.FSmpRate = Rate;
    for (int32_t I = 0; I < Length; ++I) {
        const double T = static_cast<double>(I) / Rate;
        S.SetSampleAt(I, 0, static_cast<float>(Amplitude * std::exp(-3 * T) * std::sin(2 * M_PI * 440 * T)));
    }
    return Sample;
}

TEST(AnalyzeWAVSample, PointsFollowTheAmplitudeOfADecayingTone)
{
    const auto Tone = DecayingTone(0.8);
    TWAVSample& S = *Tone;
    vntest::TProgressRecorder Progress;
    TMEnvelope E;
    E.AnalyzeWAVSample(S, 1, 20, 0);
    ASSERT_FALSE(Progress.Calls.empty());
    EXPECT_EQ(Progress.Calls.back().Text, "Decimating envelope points...");
    EXPECT_GT(E.NumPoints(), 10);
    EXPECT_LT(E.NumPoints(), 22050 / 4);
    EXPECT_EQ(E.PointNums.Sus, -1);
    // One frame is 2 / rate time units: one second is two. The curve is scaled to its peak,
    // and its level stays within 10% of the normalised decay exp(-3 t).
    for (double T : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        const double Level = E.GetLevelAtTime(2 * T);
        EXPECT_NEAR(Level / std::exp(-3 * T), 1, 0.1) << T;
    }
    // After the sample the decay tail falls towards 0.
    EXPECT_LT(E.GetLevelAtTime(2.2), 0.02);
}

TEST(AnalyzeWAVSample, ScaleDownOnlyKeepsLevelsBelowOne)
{
    const auto Tone = DecayingTone(0.5);
    TWAVSample& S = *Tone;
    TMEnvelope Scaled, E;
    Scaled.AnalyzeWAVSample(S, 1, 20, 0);
    E.AnalyzeWAVSample(S, 1, 20, 1);
    const double Ratio = E.GetLevelAtTime(0.2) / Scaled.GetLevelAtTime(0.2);
    EXPECT_GT(Ratio, 0.3);
    EXPECT_LT(Ratio, 0.55);
    EXPECT_NEAR(E.GetLevelAtTime(1.4) / Scaled.GetLevelAtTime(1.4), Ratio, 0.01);
    // With a tempo the curve counts in beats and loops as a whole.
    S.Tempo = 120;
    E.AnalyzeWAVSample(S, 1, 20, 4);
    EXPECT_TRUE(E.Flags & ME_TempoBased);
    EXPECT_NEAR(E.GetLength(), 2, 0.01); // one second at 120 beats per minute
    EXPECT_EQ(E.PointNums.SusLoop, 0);
    EXPECT_EQ(E.PointNums.Sus, E.NumPoints() - 1);
    EXPECT_EQ(E.Points[1].Mode, msSmooth);
}

} // namespace
