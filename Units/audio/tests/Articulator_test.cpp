/*
 * Checks how an articulator joins a base level, an envelope and an LFO into one output level, and
 * how its state is saved and loaded. The processing tests set up the curves, call Params_Init once
 * and then Params_Process, and read OutLevel from the parameter block. The state tests compare
 * saved bytes, so a change in a saved field shows up without naming it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Units/audio/Articulator.h"
#include "Units/audio/tests/MEnvelopeTestCurves.h"
#include "platform/vcl/Classes.h"

namespace {

TEST(Articulator, DefaultsContributeNothingButTheBaseLevel)
{
    TArticulator A;
    EXPECT_DOUBLE_EQ(A.GetLength(), 2.5);
    EXPECT_DOUBLE_EQ(A.LFO->GetLength(), 2.25);
    EXPECT_EQ(A.Envelope->PointNums.Dec, 1);
    EXPECT_EQ(A.LFO->Speed, 40898);
    A.BaseLevel = 0.3f;
    TArtParams P;
    A.Params_Init(P);
    EXPECT_FLOAT_EQ(P.OutLevel, 0.3f);
    // The level has to hold at each step, not only right after Params_Init.
    for (int I = 0; I < 30; ++I) {
        A.Params_Process(P, 0.1);
        EXPECT_FLOAT_EQ(P.OutLevel, 0.3f);
    }
}

// Envelope held at 0.6; LFO amount 0.5 (level 1 minus centre 0.5) at a standing phase.
void SetUpSteady(TArticulator& A, double LFOPhase)
{
    A.Envelope->Default();
    A.Envelope->Points[0].Level = 0.6f;
    A.Envelope->Update();
    A.LFO->Default();
    A.LFO->Points[0].Level = 1;
    // Speed 0 keeps the LFO at the phase offset, so the expected output does not depend on the
    // time step.
    A.LFO->Speed = 0;
    A.LFO->SetPhaseOfs(LFOPhase);
    A.LFO->Update();
    A.BaseLevel = 0.1f;
}

TEST(Articulator, CombineModes)
{
    // Phase offset 0.25 puts the triangle at its peak (1), offset 0 at its rising zero.
    const struct { int32_t Mode; double Phase; double Out; } Cases[] = {
        {1, 0.25, 0.7 + 0.25}, {1, 0, 0.7},
        {0, 0.25, 0.7 * 1.5},  {2, 0.25, 0.7 * 1.5}, {7, 0.25, 0.7 * 1.5}, {-1, 0.25, 0.7 * 1.5},
        {0, 0, 0.7},           {2, 0, 0.7},
    };
    // Base level and envelope give 0.1 + 0.6 = 0.7. Mode 1 adds the LFO's 0.25 to that; the other
    // modes listed, 7 and -1 included, multiply by 1.5 and give 1.05.
    for (const auto& C : Cases) {
        TArticulator A;
        SetUpSteady(A, C.Phase);
        A.SetCombineMode(C.Mode);
        TArtParams P;
        A.Params_Init(P);
        A.Params_Process(P, 0.2);
        EXPECT_NEAR(P.OutLevel, C.Out, 1e-6) << C.Mode << " " << C.Phase;
    }
}

TEST(Articulator, ADisabledCurveIsNotAdvanced)
{
    TArticulator A;
    SetUpSteady(A, 0.25);
    A.LFO->Enabled = false;
    A.SetCombineMode(0);
    TArtParams P;
    A.Params_Init(P);
    // A copy taken before processing shows that the disabled LFO neither changes the output nor
    // moves its own position.
    const TMEnvParams Before = P.LFO;
    A.Params_Process(P, 1);
    EXPECT_FLOAT_EQ(P.OutLevel, 0.7f);
    EXPECT_EQ(P.LFO.Mode, Before.Mode);
    EXPECT_EQ(P.LFO.LFOPos, Before.LFOPos);
}

TEST(Articulator, BipolarAndClipping)
{
    TArticulator A;
    A.SetBipolar(true);
    EXPECT_TRUE(A.AddMode());
    EXPECT_EQ(A.Envelope->CenterLevel(), 0.5);
    A.SetBipolar(false);
    EXPECT_EQ(A.CombineMode(), 0);
    EXPECT_EQ(A.Envelope->CenterLevel(), 0);
    A.SetClipOutput(false);
    EXPECT_FALSE(A.Envelope->ClipOutput());
    EXPECT_FALSE(A.LFO->ClipOutput());
}

TEST(Articulator, TimeScaleReachesTheLFOStep)
{
    TArticulator A;
    A.LFO->Speed = 20000; // well below the step limit
    A.LFO->Update();
    const double Step = A.LFO->LFOStep;
    A.SetTimeScale(0.5, 3);
    EXPECT_NEAR(A.LFO->LFOStep, Step * 0.5, 1);
    A.LFO->Flags |= ME_TempoBased;
    // The second factor applies once the LFO is tempo based. The result is a quarter of the
    // original step, not of the halved one, so scales do not accumulate.
    A.SetTimeScale(0.5, 0.25);
    EXPECT_NEAR(A.LFO->LFOStep, Step * 0.25, 1);
}

TEST(ArticulatorState, RoundTripIgnoresTheVersionAndLoadsNothingHalf)
{
    TArticulator A;
    A.BaseLevel = 0.2f;
    A.EnvLevel = 0.7f;
    A.LFOLevel = 0.1f;
    A.Envelope->Enabled = true;
    A.Envelope->ADSR[0] = 64;
    A.LFO->Speed = 12345;
    A.LFO->SetPhaseOfs(0.5);
    A.LFO->Update();
    std::vector<uint8_t> Bytes = SaveBytes(A);
    const int32_t Version = 3;
    EXPECT_EQ(std::memcmp(Bytes.data(), &Version, 4), 0);

    Bytes[0] = 77; // any version loads
    TArticulator B;
    LoadBytes(B, Bytes);
    // The saved version is 3 again, so the byte is put back before the comparison.
    Bytes[0] = 3;
    EXPECT_EQ(SaveBytes(B), Bytes);
    EXPECT_EQ(B.LFO->Speed, 12345);
    EXPECT_EQ(B.Envelope->ADSR[0], 64);

    // A short LFO part: the envelope and the levels stay as they were.
    std::vector<uint8_t> Short(Bytes.begin(), Bytes.end() - 3);
    TArticulator C;
    const std::vector<uint8_t> Before = SaveBytes(C);
    EXPECT_THROW(LoadBytes(C, Short), EReadError);
    EXPECT_EQ(SaveBytes(C), Before);

    // A curve part of another kind leaves that curve as it was; the levels are taken.
    std::vector<uint8_t> Foreign = Bytes;
    // This byte holds the kind of the envelope part, so only the envelope is refused.
    Foreign[16] = meidMap;
    TArticulator D;
    const int32_t Points = D.Envelope->NumPoints();
    LoadBytes(D, Foreign);
    EXPECT_FLOAT_EQ(D.BaseLevel, 0.2f);
    EXPECT_EQ(D.Envelope->NumPoints(), Points);
    // The saved envelope was enabled, so false here shows that nothing of it was taken.
    EXPECT_FALSE(D.Envelope->Enabled);
}

} // namespace
