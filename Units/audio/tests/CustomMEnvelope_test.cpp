#include <gtest/gtest.h>

#include "Units/audio/MEnvelope.h"
#include "Units/audio/tests/MEnvelopeTestCurves.h"

namespace {

std::vector<double> Times(const TCustomMEnvelope& Env)
{
    std::vector<double> T;
    for (int32_t I = 0; I < Env.NumPoints(); ++I)
        T.push_back(Env.Point_GetTime(I));
    return T;
}

} // namespace

TEST(MEnvelopeEdit, NewCurvesAndDefaults)
{
    TMEnvelope Env;
    EXPECT_EQ(Env.ID, meidEnvelope);
    EXPECT_EQ(Env.FCaps, 0x3F);
    ASSERT_EQ(Env.NumPoints(), 1);
    EXPECT_EQ(Env.Points[0].Level, 1.0f);
    EXPECT_EQ(Env.ADSR[2], 0);
    Env.SetBipolar(true);
    EXPECT_TRUE(Env.Bipolar());
    Env.Default();
    EXPECT_EQ(Env.Points[0].Level, 0.5f); // 1 minus the centre level
    EXPECT_EQ(Env.GetLevelAtTime(0), 0.0f);
}

TEST(MEnvelopeEdit, AddKeepsLaterTimesAndSpecialPoints)
{
    TMEnvelope Env;
    SetPoints(Env, {{0, 0}, {1, 1}, {2, 0.5f}});
    Env.SetSustain(-1, 2);
    EXPECT_EQ(Env.Point_Add(2, 0.3f, 0), 2); // inserted between 1 and 3
    EXPECT_EQ(Times(Env), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(Env.PointNums.Sus, 3);
    EXPECT_EQ(Env.Point_Add(1, 0.7f, 0), 2); // after the point at the same time, delta 0
    EXPECT_EQ(Env.Points[2].Delta, 0);
    EXPECT_EQ(Env.Point_Add(-5, 0.1f, 0), 1); // never before point 0
    EXPECT_EQ(Env.Points[1].Delta, 0);
    const int32_t Last = Env.Point_Add(9, 0.1f, 0);
    EXPECT_EQ(Last, Env.NumPoints() - 1);
    EXPECT_EQ(Env.GetLength(), 9);

    Env.MaxTime = 4;
    EXPECT_EQ(Env.Point_Add(20, 0.1f, 0), Last); // clamped to MaxTime: before the point at 9
    EXPECT_DOUBLE_EQ(Env.Point_GetTime(Last), 4);
    EXPECT_DOUBLE_EQ(Env.Point_GetTime(Last + 1), 9);
    EXPECT_EQ(Env.Point_AutoAdd(3), 5); // an existing point
    const int32_t N = Env.NumPoints();
    const int32_t I = Env.Point_AutoAdd(2.5);
    EXPECT_EQ(Env.NumPoints(), N + 1);
    EXPECT_NEAR(Env.Points[I].Level, 0.4f, 1e-6); // the level the curve had there
}

TEST(MEnvelopeEdit, SetAndDelete)
{
    TMEnvelope Env;
    SetPoints(Env, {{0, 0}, {1, 1}, {1, 0.5f}, {1, 0.8f}, {1, 0}});
    Env.SetSustain(1, 3);
    EXPECT_EQ(Env.Points[1].Level, 0.8f); // the loop start takes the loop end's level
    Env.Point_Set(1, 0.5, 0.6f, false);
    EXPECT_EQ(Env.Points[3].Level, 0.6f); // and the other way round
    EXPECT_EQ(Times(Env), (std::vector<double>{0, 0.5, 2, 3, 4}));
    Env.Point_Set(2, 5, 0.5f, false); // cannot pass its successor
    EXPECT_EQ(Times(Env), (std::vector<double>{0, 0.5, 3, 3, 4}));
    Env.Point_Set(2, 1, 0.5f, true); // later points slide along
    EXPECT_EQ(Times(Env), (std::vector<double>{0, 0.5, 1.5, 1.5, 2.5}));
    Env.Point_Set(0, 3, 0.2f, false); // point 0 does not move, its level does
    EXPECT_EQ(Env.Points[0].Delta, 0);
    EXPECT_EQ(Env.Points[0].Level, 0.2f);
    Env.Point_Set(7, 1, 1, false); // ignored
    Env.Point_Set(-1, 1, 1, false);

    Env.Point_Delete(2); // before the sustain point: it moves down
    EXPECT_EQ(Env.PointNums.Sus, 2);
    EXPECT_EQ(Times(Env), (std::vector<double>{0, 0.5, 1.5, 2.5}));
    Env.Point_Delete(2); // the sustain point itself
    EXPECT_EQ(Env.PointNums.Sus, -1);
    EXPECT_EQ(Env.PointNums.SusLoop, 1);
    EXPECT_EQ(Env.RealSusNum, 2); // the loop now runs to the last point
    Env.Point_Delete(0); // refused
    EXPECT_EQ(Env.NumPoints(), 3);
}

TEST(MEnvelopeEdit, CleanAndLoops)
{
    TMEnvelope Env;
    SetPoints(Env, {{0, 0.5f}, {1, 0.5f}, {1, 0.5f}, {1, 0.2f}, {1, 0.2f, 0, 2}, {1, 0.2f, 0, 2}, {1, 0.9f}});
    Env.Update();
    Env.Clean();
    EXPECT_EQ(Times(Env), (std::vector<double>{0, 2, 3, 5, 6}));

    TMEnvelope Loop;
    SetPoints(Loop, {{0, 0}, {1, 1}, {1, 0.5f}});
    Loop.MakeAllLoop();
    ASSERT_EQ(Loop.NumPoints(), 4);
    EXPECT_EQ(Loop.Points[3].Mode, msHold);
    EXPECT_EQ(Loop.Points[3].Level, 0.0f);
    EXPECT_EQ(Loop.PointNums.SusLoop, 0);
    EXPECT_EQ(Loop.PointNums.Sus, 3);
    Loop.MakeAllLoop(); // already all loop
    EXPECT_EQ(Loop.NumPoints(), 4);
    EXPECT_DOUBLE_EQ(Loop.WrapTime(1.5), 1.5); // the loop is 0..2
    EXPECT_DOUBLE_EQ(Loop.WrapTime(4.5), 0.5);

    Loop.MaxTime = 1.5;
    Loop.CleanAfterMaxTime();
    EXPECT_EQ(Loop.GetLength(), 1.5);
    EXPECT_EQ(Loop.PointNums.Sus, -1); // dropped with its point
}

TEST(MEnvelopeEdit, CloneAndTimeScale)
{
    TMEnvelope Env;
    SetPoints(Env, {{0, 0}, {1, 1, 0.4f, 7}});
    Env.ADSR[0] = 50;
    Env.Flags = ME_TempoBased;
    Env.Update();
    Env.SetTimeScale(3, 4);
    EXPECT_EQ(Env.TimeScale(), 4);
    EXPECT_EQ(Env.TimeScaleMul, 4);
    Env.ID = meidClipEnvelope;
    std::unique_ptr<TCustomMEnvelope> Copy = Env.Clone();
    auto* Typed = dynamic_cast<TMEnvelope*>(Copy.get());
    ASSERT_NE(Typed, nullptr);
    EXPECT_EQ(Typed->ID, meidClipEnvelope);
    EXPECT_EQ(Typed->TimeScale(), 4);
    EXPECT_EQ(Typed->ADSR[0], 50);
    EXPECT_EQ(Typed->Points[1].Mode, 7);
    EXPECT_EQ(Typed->GetLevelAtTime(0.3), Env.GetLevelAtTime(0.3));
}
