/*
 * Checks the low-frequency oscillator from the bare shape upward: break points and values of one
 * cycle, the step derived from the speed knob, and then whole notes driven through the envelope
 * parameters. A phase is an unsigned 32-bit number whose full range is one cycle, so adding a step
 * wraps by itself. The tests set knobs first and call Update, which derives the shape and the
 * steps that Params_Init, Params_Process and Params_JumpTo then work with. The last tests cover
 * saved state and cloning.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Units/audio/MLFO.h"
#include "Units/audio/StreamFields.h"
#include "Units/audio/tests/MEnvelopeTestCurves.h"
#include "platform/vcl/Classes.h"

namespace {

// One full turn of the 32-bit phase, 2^32; dividing a step by it gives cycles per time unit.
constexpr double Cycle = 4294967296.0;

TEST(LFOShape, DefaultIsASymmetricTriangleStartingAtItsRisingZero)
{
    TMLFO L;
    EXPECT_EQ(L.Shape.PulseTime2, 4294967295u);
    EXPECT_EQ(L.Shape.MiddleTime, 2147483648u);
    EXPECT_EQ(L.Shape.PulseTime1, 2147483648u);
    // The wave falls from 1 at phase 0 to -1 at half the cycle and climbs back. The midpoint is
    // the middle of that climb, (0.5 + 1) / 2 = 0.75 of the cycle or 3221225472, and notes without
    // an offset start there.
    EXPECT_EQ(LFOShape_MidPoint(L.Shape), 3221225472u);
    const struct { uint32_t Phase; float Value; } Cases[] = {
        {0, 1}, {1073741824, 0}, {2147483648u, -1}, {3221225472u, 0}, {4294967295u, 1}};
    for (const auto& C : Cases)
        EXPECT_NEAR(LFOShape_Value(L.Shape, C.Phase), C.Value, 1e-6) << C.Phase;
}

TEST(LFOShape, PulseWidthEdges)
{
    TFreeShape S;
    // At or below 0 the whole cycle stays in use.
    for (float W : {0.0f, -0.25f, -1.0f}) {
        LFOShape_Init(S, 0, 0, W, false);
        EXPECT_EQ(S.PulseTime2, 4294967295u) << W;
        // A width of -1 would squeeze the fall to no length at all, so its end is kept at one
        // phase unit or more.
        EXPECT_GE(S.PulseTime1, 1u);
    }
    // A negative width makes the fall steeper and holds -1 before the rise.
    LFOShape_Init(S, 0, 0, -0.25f, false);
    // In parts of the cycle the fall ends at 0.5 - 0.125 = 0.375 and the rise begins at 0.5 +
    // 0.125 = 0.625. Phase 0.5 therefore lies in the hold at -1, and 0.1875, half way down the
    // shortened fall, gives 0.
    EXPECT_EQ(S.MiddleTime, 2684354560u);
    EXPECT_EQ(S.PulseTime1, 1610612736u);
    EXPECT_FLOAT_EQ(LFOShape_Value(S, 2147483648u), -1);
    EXPECT_NEAR(LFOShape_Value(S, 805306368u), 0, 1e-6);
    // Half width: the wave ends at half the cycle and holds 1 after it.
    LFOShape_Init(S, 0, 0, 0.5f, false);
    EXPECT_EQ(S.PulseTime2, 2147483647u);
    // The whole wave is squeezed into the first half, so its low point moves from 0.5 to 0.25 of
    // the cycle and the falling zero to 0.125.
    EXPECT_EQ(S.MiddleTime, 1073741824u);
    EXPECT_FLOAT_EQ(LFOShape_Value(S, 3000000000u), 1);
    EXPECT_NEAR(LFOShape_Value(S, 536870912u), 0, 1e-6);
    // Full width and extreme skews stay inside the cycle with finite values.
    for (float W : {1.0f, -1.0f})
        for (float K : {-2.0f, 0.0f, 2.0f}) {
            LFOShape_Init(S, 0, K, W, false);
            for (uint32_t X : {0u, 1u, 2147483648u, 4294967295u})
                EXPECT_TRUE(std::isfinite(LFOShape_Value(S, X)));
        }
}

TEST(LFOShape, TensionBendsBothHalvesAlikeOrAsOneRamp)
{
    TFreeShape S;
    LFOShape_Init(S, 100, 0, 0, false);
    // Bipolar: odd symmetry around the zero crossings.
    EXPECT_NEAR(LFOShape_Value(S, 536870912u), -LFOShape_Value(S, 1610612736u), 1e-6);
    // Phase 1/8 is a quarter of the way down the fall, where a straight line gives exactly 0.5;
    // the bend must lift it above that.
    EXPECT_GT(LFOShape_Value(S, 536870912u), 0.5f);
    LFOShape_Init(S, 100, 0, 0, true);
    // Unipolar: one ramp from -1 to 1; its middle is no longer at 0.
    EXPECT_FLOAT_EQ(LFOShape_Value(S, 0), 1);
    EXPECT_FLOAT_EQ(LFOShape_Value(S, 2147483648u), -1);
    // A quarter of the cycle is the middle of the fall. In the bipolar shape it stays a zero
    // crossing, while the single ramp bends there too.
    EXPECT_GT(LFOShape_Value(S, 1073741824u), 0.5f);
}

TEST(MLFO, PhaseStepFromSpeedAndScale)
{
    TMLFO L;
    // Cycles per caller unit: (10001^(speed / 65536) - 1) / 625 x scale, at most 3/16.
    const struct { int32_t Speed; double Scale; double Cycles; } Cases[] = {
        {0, 1, 0},           {0, 1000, 0},
        {32768, 1, 0.15841}, {32768, 0.5, 0.079204},
        {16384, 2, 0.02880}, {65536, 1, 0.1875},
        {65536, 1e6, 0.1875}, {45817, 1, 0.1875},
    };
    // Worked row: speed 32768 is half the range, so 10001^0.5 = 100.005, and 99.005 / 625 =
    // 0.15841. At 65536 the formula gives 16 cycles, which the limit cuts to 0.1875.
    for (const auto& C : Cases) {
        L.Speed = C.Speed;
        EXPECT_NEAR(L.GetStep(C.Scale) / Cycle, C.Cycles, 2e-5) << C.Speed << " " << C.Scale;
    }
    L.Speed = 65536;
    EXPECT_EQ(L.GetStep(1), 805306368u);
    L.Speed = 0;
    // At speed 0 the power is 1 and the difference 0, so even a huge scale leaves the oscillator
    // standing.
    EXPECT_EQ(L.GetStep(1e9), 0u);
}

TEST(MLFO, SpeedAndCycleLengthAreInverse)
{
    // One cycle per unit needs 10001^(s / 65536) = 626, which puts s near 45818. The conversion
    // pair is not held to the limit of 3/16 that GetStep applies at this same speed.
    EXPECT_NEAR(PhaseToSpeed(1), 45817.5, 2);
    for (double Speed : {1000.0, 20000.0, 40898.0, 65536.0}) {
        EXPECT_NEAR(PhaseToSpeed(SpeedToPhase(Speed)), Speed, Speed * 1e-5) << Speed;
    }
    for (double Length : {0.01, 0.5, 4.0, 100.0})
        EXPECT_NEAR(SpeedToPhase(PhaseToSpeed(Length)) / Length, 1, 1e-4) << Length;
}

TEST(MLFO, FrozenKeepsTheStepButAppliesNone)
{
    TMLFO L;
    L.Speed = 30000;
    L.Flags = ME_Frozen;
    L.Update();
    EXPECT_GT(L.LFOStep, 0);
    // The step derived from the speed stays available; only the one used by Params_Process becomes
    // 0.
    EXPECT_EQ(L.LFOProcessStep, 0);
    TMEnvParams P;
    L.Params_Init(P);
    const uint32_t Start = P.LFOPos;
    L.Params_Process(P, 3.7);
    EXPECT_EQ(P.LFOPos, Start);
}

TEST(MLFO, PreDelayHoldsThePhaseThenRunsTheExactRemainder)
{
    TMLFO L;
    L.Points[0].Delta = 1; // one time unit of pre-delay
    L.Points[0].Level = 1;
    L.Speed = 30000;
    L.SetPhaseOfs(0.25);
    L.Update();
    TMEnvParams P;
    L.Params_Init(P);
    // The rest phase 0.75 plus the offset 0.25 is a whole cycle, so the unsigned sum wraps to 0,
    // the peak of the wave.
    const uint32_t Start = 3221225472u + 1073741824u;
    EXPECT_EQ(P.LFOPos, Start);
    L.Params_Process(P, 0.5);
    EXPECT_EQ(P.LFOPos, Start);
    EXPECT_EQ(P.LFOOutLevel, 0);
    L.Params_Process(P, 0.75); // the pre-delay ends 0.5 into this block
    // 0.5 + 0.75 = 1.25 units have passed and the first one was pre-delay, so the phase moves by
    // 0.25 of a step, rounded to the nearest unit.
    EXPECT_EQ(P.LFOPos, Start + static_cast<uint32_t>(std::llround(0.25 * L.LFOProcessStep)));
    EXPECT_FLOAT_EQ(P.LFOOutLevel, P.OutLevel * LFOShape_Value(L.Shape, P.LFOPos));
    // After the amount curve has finished the oscillator keeps running.
    const uint32_t Before = P.LFOPos;
    L.Params_Process(P, 1);
    EXPECT_EQ(P.Mode, mmFinished);
    EXPECT_EQ(P.LFOPos, Before + static_cast<uint32_t>(std::llround(L.LFOProcessStep)));
}

TEST(MLFO, GlobalPhaseAndJumps)
{
    TMLFO L;
    L.Speed = 20000;
    L.Flags = ME_Global;
    L.Update();
    L.GlobalPos = 12345;
    TMEnvParams P;
    L.Params_Init(P);
    EXPECT_EQ(P.LFOPos, 12345u);
    L.Params_JumpTo(P, 2);
    // A jump counts from the rest phase, not from the 12345 set before, and moves the shared
    // position together with the note's.
    const uint32_t Expected = 3221225472u + static_cast<uint32_t>(std::llround(2 * L.LFOStep));
    EXPECT_EQ(L.GlobalPos, Expected);
    EXPECT_EQ(P.LFOPos, Expected);
}

TEST(MLFO, KnobTensionReachesAboutTenToTheEighteen)
{
    TMLFO L;
    L.Tension = 128;
    L.Update();
    // The logarithm is compared because a fixed tolerance on a value near 10^18 would say little.
    EXPECT_NEAR(std::log10(L.Shape.TensionParams.Scale), 18, 0.01);
    L.Tension = -64;
    L.Update();
    EXPECT_NEAR(L.Shape.TensionParams.Scale, -1675, 5);
}

TEST(MLFOState, RoundTripIsByteIdenticalAndOlderVersionsHaveNoPhaseOffset)
{
    TMLFO L;
    L.Point_Append(0.5f, 0.9f, 0.3f);
    L.Point_Append(0.25f, 0.1f, 0);
    L.PointNums.Sus = 1;
    L.Speed = 41000;
    L.Tension = -30;
    L.Skew = 77;
    L.PW = -12;
    L.SetPhaseOfs(0.375);
    L.Update();
    const std::vector<uint8_t> Bytes = SaveBytes(L);
    TMLFO M;
    LoadBytes(M, Bytes);
    EXPECT_EQ(SaveBytes(M), Bytes);
    // 0.375 of 2^32.
    EXPECT_EQ(M.PhaseOfs, 1610612736u);
    EXPECT_EQ(M.Speed, 41000);
    EXPECT_EQ(M.LFOStep, L.LFOStep);

    // Version 2: the same curve part, no phase offset after the knobs.
    std::vector<uint8_t> Old(Bytes.begin(), Bytes.end() - 4);
    // The fifth byte holds the version. The offset of 0.5 set on the target beforehand shows that
    // loading an older state resets it to 0 instead of leaving the old value.
    Old[4] = 2;
    TMLFO O;
    O.SetPhaseOfs(0.5);
    LoadBytes(O, Old);
    EXPECT_EQ(O.PhaseOfs, 0u);
    EXPECT_EQ(O.PW, -12);

    // A short class part is damage: nothing is taken over.
    std::vector<uint8_t> Short(Bytes.begin(), Bytes.end() - 2);
    TMLFO D;
    const std::vector<uint8_t> Before = SaveBytes(D);
    // Two of the four phase offset bytes are missing while the version still promises them. The
    // read must throw before any field changes, so the target saves the same bytes as before.
    EXPECT_THROW(LoadBytes(D, Short), EReadError);
    EXPECT_EQ(SaveBytes(D), Before);
}

TEST(MLFO, CloneCarriesTheRunningOscillator)
{
    TMLFO L;
    L.Speed = 50000;
    L.Update();
    L.GlobalPos = 99;
    auto C = L.Clone();
    // The cast to a reference throws if the clone is not a TMLFO, so a copy of the wrong type
    // fails the test here.
    auto& Copy = dynamic_cast<TMLFO&>(*C);
    EXPECT_EQ(Copy.Speed, 50000);
    EXPECT_EQ(Copy.GlobalPos, 99u);
    EXPECT_EQ(Copy.LFOStep, L.LFOStep);
    EXPECT_FALSE(Copy.Caps() & MEC_Decay);
    EXPECT_TRUE(Copy.Point_CanMove(0));
}

} // namespace
