#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Units/audio/MEnvelope.h"
#include "Units/audio/tests/MEnvelopeTestCurves.h"
#include "testing/RealtimeTrap.h"

namespace {

// Runs a note from time From to To in blocks, on the audio thread; returns the output at To.
float RunTo(const TCustomMEnvelope& Env, TMEnvParams& P, double From, double To, double Block = 0.25)
{
    vntest::AudioThreadScope Audio;
    for (double T = From; T < To - 1e-12;) {
        const double Len = std::min(Block, To - T);
        Env.Params_Process(P, Len);
        T += Len;
    }
    return P.OutLevel;
}

// Attack to 1, decay point, a sustain loop over points 2..4 and a release to 0; all straight.
// Times 0, 1, 2, 3, 4, 6; the loop plays 0.5 -> 0.9 -> 0.5 with a period of 2 from time 4.
void MakeLoopEnvelope(TMEnvelope& Env)
{
    SetPoints(Env, {{0, 0}, {1, 1}, {1, 0.5f}, {1, 0.9f}, {1, 0.5f}, {2, 0}});
    Env.PointNums.Dec = 1;
    Env.SetSustain(2, 4);
}

} // namespace

TEST(MEnvelopeShapes, EachModeMatchesTheIndependentTable)
{
    std::ifstream In(VN_TEST_DATA "/segment_shapes.txt");
    ASSERT_TRUE(In.is_open());
    std::string Line;
    int Rows = 0;
    TMEnvelope Env;
    while (std::getline(In, Line)) {
        if (Line.empty() || Line[0] == '#')
            continue;
        std::istringstream Fields(Line);
        std::string Kind;
        Fields >> Kind;
        if (Kind == "smooth") {
            double Time, Expected;
            Fields >> Time >> Expected;
            SetPoints(Env, {{0, 0}, {1, 0.3f, 0, 10}, {2, 1, 0.2f, 10}, {1, 0.6f, 0, 10}});
            Env.Update();
            EXPECT_NEAR(Env.GetLevelAtTime(Time), Expected, 2e-6) << Line;
        } else {
            const int Mode = std::stoi(Kind);
            double Tension, Pos, Expected;
            Fields >> Tension >> Pos >> Expected;
            SetPoints(Env, {{0, 0}, {1, 1, static_cast<float>(Tension), static_cast<uint8_t>(Mode)}});
            Env.Update();
            EXPECT_NEAR(Env.GetLevelAtTime(Pos), Expected, 2e-6) << Line;
        }
        ++Rows;
    }
    EXPECT_GT(Rows, 0);
}

TEST(MEnvelopeShapes, StraightLinesAndUnknownModes)
{
    TMEnvelope Env;
    struct Case { float L0, L1, Tension; uint8_t Mode; double Pos, Expected; } Cases[] = {
        {0, 1, 0, 0, 0.3, 0.3},        // tension shape with tension 0
        {0, 1, 0, 12, 0.8, 0.8},
        {0.4f, 0.4f, 0.5f, 10, 0.5, 0.4}, // smooth between equal levels
        {0, 1, 1, 6, 0.3, 0.3},        // wave with no steps and a positive tension
        {0, 1, 0.5f, 13, 0.7, 0},      // unknown mode
        {0.2f, 0.2f, 0.5f, 5, 0.6, 0.2}, // no level change: no shape
    };
    for (const Case& C : Cases) {
        SetPoints(Env, {{0, C.L0}, {1, C.L1, C.Tension, C.Mode}});
        Env.Update();
        EXPECT_NEAR(Env.GetLevelAtTime(C.Pos), C.Expected, 1e-6) << int(C.Mode);
    }
}

TEST(MEnvelopeShapes, TensionSteps)
{
    TMEnvelope Env;
    struct Case { uint8_t Mode; float Tension; int32_t Steps; } Cases[] = {
        {4, 0, 1000}, {4, 0.5f, 16}, {4, -0.5f, 16}, {4, 1, 0}, {6, -1, 0},
        {3, 0, 1001}, {3, 1, 1}, {3, -1, 0}, {5, 0.5f, 16}, {0, 0.5f, -1}, {10, 0, -1},
    };
    for (const Case& C : Cases) {
        SetPoints(Env, {{0, 0}, {1, 1, C.Tension, C.Mode}});
        EXPECT_EQ(Env.Point_GetTensionSteps(1), C.Steps) << int(C.Mode) << " " << C.Tension;
    }
    SetPoints(Env, {{0, 0}, {1, 1, 0.5f, 3}, {1, 1, 0.25f, 0}});
    EXPECT_EQ(Env.Point_GetTensionHint(1), u"18 steps / 50.00%");
    EXPECT_EQ(Env.Point_GetTensionHint(2), u"25.00%");
    SetPoints(Env, {{0, 0}, {1, 1, 1, 4}});
    EXPECT_EQ(Env.Point_GetTensionHint(1), u"1 step / 100.00%");
}

TEST(MEnvelopeShapes, HalfStepsRoundToEven)
{
    // Tension 1 stairs: round(2p - 0.5); at p = 0.5 that is round(0.5) = 0, not 1.
    TMEnvelope Env;
    SetPoints(Env, {{0, 0}, {1, 1, 1, 3}});
    Env.Update();
    EXPECT_EQ(Env.GetLevelAtTime(0.5), 0.0f);
    EXPECT_EQ(Env.GetLevelAtTime(0.51), 1.0f);
    // Pulse, tension -1: round(2p + 0.5) at p = 0.5 is round(1.5) = 2, an even value: low.
    SetPoints(Env, {{0, 0}, {1, 1, -1, 5}});
    Env.Update();
    EXPECT_EQ(Env.GetLevelAtTime(0.5), 0.0f);
    EXPECT_EQ(Env.GetLevelAtTime(0.4), 1.0f);
}

TEST(MEnvelopeRun, AttackDecayLoopAndReleaseAtSeveralMoments)
{
    TMEnvelope Env;
    MakeLoopEnvelope(Env);
    ASSERT_FLOAT_EQ(Env.Points[2].Level, 0.5f); // the loop start took the loop end's level

    TMEnvParams P;
    Env.Params_Init(P);
    EXPECT_EQ(P.Mode, mmAttack);
    const std::pair<double, float> Expected[] = {
        {0.5, 0.5f}, {1.5, 0.75f}, {2.5, 0.7f}, {3.5, 0.7f}, {4.5, 0.7f}, {5.25, 0.8f}, {6.5, 0.7f}, {100.5, 0.7f}};
    double Now = 0;
    for (const auto& [Time, Level] : Expected) {
        EXPECT_NEAR(RunTo(Env, P, Now, Time), Level, 1e-5) << Time;
        Now = Time;
    }
    EXPECT_EQ(P.Mode, mmDecay);
    EXPECT_EQ(P.PointMode, mmLoop);

    // The release continues from the level sounding at note-off and takes 2 units to reach 0.
    struct Release { double At; float Level; } Releases[] = {{0.25, 0.25f}, {4.5, 0.7f}, {5.25, 0.8f}};
    for (const Release& R : Releases) {
        Env.Params_Init(P);
        ASSERT_NEAR(RunTo(Env, P, 0, R.At), R.Level, 1e-5);
        {
            vntest::AudioThreadScope Audio;
            Env.Params_Release(P);
        }
        EXPECT_EQ(P.Mode, mmRelease);
        EXPECT_NEAR(RunTo(Env, P, 0, 1), R.Level / 2, 1e-5) << R.At;
        EXPECT_NEAR(RunTo(Env, P, 0, 1.5), 0, 1e-6) << R.At;
        EXPECT_EQ(P.Mode, mmFinished);
        EXPECT_NEAR(RunTo(Env, P, 0, 3), 0, 1e-6);
    }

    // Knobs scale durations: attack x2, release x0.5.
    Env.ADSR[0] = 256;
    Env.ADSR[3] = 64;
    Env.Update();
    Env.Params_Init(P);
    EXPECT_NEAR(RunTo(Env, P, 0, 1), 0.5f, 1e-5);
    EXPECT_NEAR(RunTo(Env, P, 1, 5.5), 0.7f, 1e-5); // in the loop, one unit late
    Env.Params_Release(P);
    EXPECT_NEAR(RunTo(Env, P, 0, 0.5), 0.35f, 1e-5);
}

TEST(MEnvelopeRun, SustainWithoutLoopHoldsUntilRelease)
{
    TMEnvelope Env;
    SetPoints(Env, {{0, 0}, {1, 1}, {1, 0.4f}, {1, 0}});
    Env.SetSustain(-1, 2);
    TMEnvParams P;
    Env.Params_Init(P);
    EXPECT_NEAR(RunTo(Env, P, 0, 50), 0.4f, 1e-6);
    EXPECT_EQ(P.Step, 0);
    Env.Params_Release(P);
    EXPECT_NEAR(RunTo(Env, P, 0, 0.5), 0.2f, 1e-6);
}

TEST(MEnvelopeRun, ZeroLengthSegmentsPassInOneCall)
{
    TMEnvelope Env;
    SetPoints(Env, {{0, 0}, {1, 1}, {0, 0.2f}, {0, 0.7f}, {1, 0.3f}});
    Env.Update();
    TMEnvParams P;
    Env.Params_Init(P);
    RunTo(Env, P, 0, 0.5);
    EXPECT_NEAR(RunTo(Env, P, 0.5, 1.5, 1.0), 0.5f, 1e-6);
    EXPECT_EQ(P.PointNum, 4);
}

TEST(MEnvelopeRun, EmptyLoopsHoldAtTheSustainPoint)
{
    // A loop whose end lies at its start.
    TMEnvelope Env;
    SetPoints(Env, {{0, 0}, {1, 1}, {1, 0.5f}, {0, 0.5f}, {1, 0}});
    Env.SetSustain(2, 3);
    EXPECT_TRUE(Env.ZeroLoop);
    TMEnvParams P;
    Env.Params_Init(P);
    EXPECT_NEAR(RunTo(Env, P, 0, 10), 0.5f, 1e-6);
    EXPECT_EQ(P.Step, 0);

    // A decay multiplier of 0 makes every loop segment empty: it holds too, and returns.
    TMEnvelope Loop;
    MakeLoopEnvelope(Loop);
    Loop.ADSR[1] = 0;
    Loop.Update();
    Loop.Params_Init(P);
    EXPECT_TRUE(P.ZeroLoop);
    EXPECT_NEAR(RunTo(Loop, P, 0, 10), 0.5f, 1e-6);
}

TEST(MEnvelopeRun, LastPointAndDisabledAndEmptyCurves)
{
    TMEnvelope Env;
    SetPoints(Env, {{0.5f, 0.2f}, {1, 0.8f}});
    Env.Update();
    TMEnvParams P;
    Env.Params_Init(P);
    EXPECT_NEAR(RunTo(Env, P, 0, 0.25), 0.2f, 1e-6); // the lead-in holds point 0's level
    EXPECT_NEAR(RunTo(Env, P, 0.25, 1.0), 0.5f, 1e-6);
    EXPECT_NEAR(RunTo(Env, P, 1.0, 9), 0.8f, 1e-6);
    EXPECT_EQ(P.Mode, mmFinished);

    Env.Enabled = false;
    Env.Params_Init(P);
    EXPECT_EQ(P.OutLevel, 0);
    EXPECT_EQ(RunTo(Env, P, 0, 2), 0);
    EXPECT_EQ(P.Mode, mmFinished);

    // No points at all: the default curve, one point at the default level.
    TMEnvelope Empty;
    Empty.ClearPoints();
    Empty.Update();
    Empty.Params_Init(P);
    EXPECT_EQ(RunTo(Empty, P, 0, 3), 1.0f);
    Empty.Params_Release(P);
    EXPECT_EQ(Empty.GetLevelAtTime(0.5), 1.0f);
    float Buffer[4];
    Empty.ProcessBuffer_32FM(Buffer, 4, 0.1);
    EXPECT_EQ(Buffer[3], 1.0f);
}

TEST(MEnvelopeRun, JumpToFoldsIntoTheLoop)
{
    TMEnvelope Env;
    MakeLoopEnvelope(Env);
    Env.FTimeScale = 2; // caller units are half envelope units
    TMEnvParams Jumped, Run;
    struct Case { double Time; float Level; } Cases[] = {{0.75, 0.75f}, {2.25, 0.7f}, {50.25, 0.7f}, {1.6, 0.82f}};
    for (const Case& C : Cases) {
        Env.Params_JumpTo(Jumped, C.Time);
        Env.Params_Init(Run);
        RunTo(Env, Run, 0, C.Time, 0.05);
        EXPECT_NEAR(Jumped.OutLevel, C.Level, 1e-5) << C.Time;
        EXPECT_NEAR(Run.OutLevel, C.Level, 1e-4) << C.Time;
    }
    // A negative time delays the start by that long.
    Env.Params_JumpTo(Jumped, -2);
    EXPECT_NEAR(RunTo(Env, Jumped, 0, 2), 0, 1e-6);
    EXPECT_NEAR(RunTo(Env, Jumped, 2, 2.25), 0.5f, 1e-5);
}

TEST(MEnvelopeRun, ArpeggioBreaksTakeTurns)
{
    TMEnvelope Env;
    SetPoints(Env, {{0, 1}, {1, 1, 0, 0, 3}, {1, 1, 0, 0, 3}, {1, 1, 0, 0, 3}, {1, 1}});
    Env.SetSustain(0, 3);
    ASSERT_TRUE(Env.HasArp);
    TMEnvParams Notes[2];
    for (int I = 0; I < 2; ++I) {
        Env.Params_Init(Notes[I]);
        Notes[I].ArpIndex = I;
        Notes[I].ArpCount = 2;
    }
    const bool OffAfter[][2] = {{true, false}, {false, true}, {true, false}};
    double Now = 0;
    for (const auto& Expected : OffAfter) {
        for (int I = 0; I < 2; ++I) {
            RunTo(Env, Notes[I], Now, Now + 1);
            EXPECT_EQ(Notes[I].ArpOff, Expected[I]) << Now << " " << I;
        }
        Now += 1;
    }
    // The sounding note's release waits for the next break.
    TMEnvParams& On = Notes[1];
    Env.Params_Release(On);
    EXPECT_EQ(On.Mode, mmReleaseAtArp);
    RunTo(Env, On, 0, 1);
    EXPECT_EQ(On.Mode, mmRelease);
}

TEST(MEnvelopeBuffers, MapRenderingsAgreeWithTheMapFunction)
{
    TMEnvelope Env;
    SetPoints(Env, {{0, 0}, {1, 1, -0.4f, 0}, {1, 0.2f, 0.3f, 9}});
    Env.MaxTime = 2;
    Env.Update();
    float F32[9];
    double F64[9];
    Env.ProcessBuffer_32FM(F32, 9, 0); // step MaxTime / 8
    Env.ProcessBuffer_64FM(F64, 9, 0.25);
    for (int I = 0; I < 9; ++I) {
        EXPECT_FLOAT_EQ(F32[I], Env.GetLevelAtTime(I * 0.25)) << I;
        EXPECT_FLOAT_EQ(static_cast<float>(F64[I]), F32[I]) << I;
    }
    // Stretched over 8 frames from frame 2.5: a lead-in of the first value, then the curve.
    float At[12];
    Env.ProcessBufferAt_32FM(At, 12, 2.5, 8);
    EXPECT_EQ(At[0], Env.GetLevelAtTime(0));
    EXPECT_EQ(At[1], Env.GetLevelAtTime(0));
    for (int I = 2; I < 12; ++I)
        EXPECT_NEAR(At[I], Env.GetLevelAtTime((I - 1.5) * 0.25), 1e-5) << I;
    // A start before the buffer writes nothing outside it.
    float Before[4] = {-7, -7, -7, -7};
    Env.ProcessBufferAt_32FM(Before + 1, 2, -3.5, 8);
    EXPECT_EQ(Before[0], -7);
    EXPECT_EQ(Before[3], -7);
    EXPECT_NEAR(Before[1], Env.GetLevelAtTime(4.5 * 0.25), 1e-5);
}
