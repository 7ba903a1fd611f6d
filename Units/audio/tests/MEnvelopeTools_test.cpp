#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Units/audio/MEnvelope.h"
#include "Units/audio/WAV.h"
#include "Units/base/AllTools_Progress.h"

namespace {

// Points as (time, level), straight segments.
void SetPoints(TCustomMEnvelope& E, std::initializer_list<std::pair<double, float>> Pts)
{
    E.ClearPoints();
    double Last = 0;
    for (const auto& [Time, Level] : Pts) {
        E.Point_Append(static_cast<float>(Time - Last), Level, 0);
        Last = Time;
    }
    E.Update();
}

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
        SetPoints(E, {{0, 0}, {1, 0.25f}, {2, 0.5f}, {3, 0.75f}, {4, 1}});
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
        SetPoints(E, {{0, 0}, {0.001, 0.25f}, {0.002, 0.51f}, {0.003, 0.75f}, {0.004, 1}});
        E.Decimate(Threshold, -1, 0);
        EXPECT_EQ(E.NumPoints(), Remaining) << Threshold;
    }
    // The slope weight keeps a deviation that lasts long.
    TMEnvelope E;
    SetPoints(E, {{0, 0}, {1, 0.25f}, {2, 0.51f}, {3, 0.75f}, {4, 1}});
    E.Decimate(0.05, -1, 0);
    EXPECT_EQ(E.NumPoints(), 5);
}

TEST(EnvelopeTools, NormalizeAndFlip)
{
    TMEnvelope E;
    SetPoints(E, {{0, 0.4f}, {1, 0.4f}});
    E.Normalize(0, 1);
    EXPECT_EQ(Levels(E), (std::vector<float>{0.4f, 0.4f}));
    SetPoints(E, {{0, 0.5f}, {1, 0.25f}, {2, 0.75f}});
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
    SetPoints(E, {{0, 0}, {1, 0}, {1.01, 1}, {2, 1}, {2.02, 0.5f}, {3, 0.5f}, {3.01, 0}});
    E.Points[6].Mode = msHold;  // a step is left alone
    E.SetSustain(-1, 3);        // so is the point after the sustain point
    E.SmoothUpAbrupt();
    EXPECT_NEAR(E.Points[1].Delta, 0.97, 1e-6);
    EXPECT_NEAR(E.Points[2].Delta, 0.04, 1e-6);
    EXPECT_NEAR(E.Points[4].Delta, 0.02, 1e-6);
    EXPECT_NEAR(E.Points[6].Delta, 0.01, 1e-6);
    EXPECT_NEAR(E.GetLength(), 3.01, 1e-5);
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
    std::string Text;
    ThreadProgressCallback = [&Text](void*, int64_t, int64_t) { Text = ThreadProgressText; };
    TMEnvelope E;
    E.AnalyzeWAVSample(S, 1, 20, 0);
    ThreadProgressCallback = nullptr;
    EXPECT_EQ(Text, "Decimating envelope points...");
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
