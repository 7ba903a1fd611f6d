/*
 * Checks the envelope from its knob values to its per-tick output. ComputeEnvelopeRates turns
 * knobs into tick counts and steps using the song timing, which the fixture supplies through a
 * hook; StartEnvelope then sets up one note's state, ProcessEnvelopeTick moves it, and
 * ReleaseEnvelope or KillEnvelope ends it. TEnvelope holds the settings shared by notes and
 * TEnvelopeParams the state of a single note. The last test checks the wave tables that the LFO
 * reads.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Units/audio/Envelope.h"
#include "Units/audio/SongTiming.h"
#include "Units/base/mt19937.h"
#include "testing/RealtimeTrap.h"

namespace {

// Tests change this and then call ComputeEnvelopeRates, since rates already computed do not follow
// by themselves. SetUp restores it for each test.
TSongTiming TestTiming{24, 120.0};
TSongTiming ReadTestTiming() { return TestTiming; }

class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestTiming = {24, 120.0};
        SetSongTimingHook(ReadTestTiming);
    }
    void TearDown() override { SetSongTimingHook(nullptr); }
};

// An enabled envelope with small tick counts and straight stages.
TEnvelope SmallEnvelope()
{
    // The tick counts and steps are written directly, past the knobs, so calling
    // ComputeEnvelopeRates on this envelope would replace them. From these numbers the attack
    // takes 2 ticks, the decay from 1 to 0.5 another 2, and a release from full level 2.
    TEnvelope Env;
    DefaultEnvelopeParams(Env);
    Env.Enabled = true;
    Env.PredelayTime = 2;
    Env.AttackStep = 0.5f;
    Env.HoldTime = 1;
    Env.DecayStep = -0.25f;
    Env.Sustain_S = 0.5f;
    Env.ReleaseStep = -0.5f;
    return Env;
}

void Tick(const TEnvelope& Env, TEnvelopeParams& State, int Ticks = 1)
{
    vntest::AudioThreadScope Audio;
    for (int I = 0; I < Ticks; ++I)
        ProcessEnvelopeTick(Env, State);
}

} // namespace

TEST_F(EnvelopeTest, KnobsToTicksAndBack)
{
    // The expected values fit (1001^(knob / 65536) - 1) x factor, rounded to the nearest tick.
    // Knob 100 gives 0.13 ticks and so 0, the top gives 1000 x 12.288, and half way with factor 1
    // gives 30.64, hence 31.
    EXPECT_EQ(EnvValueToTime(100, 12.288), 0);
    EXPECT_EQ(EnvValueToTime(-5, 12.288), 0);
    EXPECT_EQ(EnvValueToTime(65536, 12.288), 12288);
    for (int32_t FileWord : {65537, 1 << 20, INT32_MAX})  // above the knob's range: its top
        EXPECT_EQ(EnvValueToTime(FileWord, 12.288), 12288) << FileWord;
    EXPECT_EQ(EnvValueToTime(32768, 12.288), 376); // (sqrt(1001) - 1) x 12.288
    EXPECT_EQ(EnvValueToTime(32768, 1), 31);
    // EnvTimeToValue takes no factor; its results invert with 24.576, for which 24576 ticks is the
    // top of the knob.
    for (int32_t Ticks : {1, 10, 100, 1000, 24576})
        EXPECT_EQ(EnvValueToTime(EnvTimeToValue(Ticks), 24.576), Ticks) << Ticks;
    EXPECT_EQ(EnvTimeToValue(0), 0);
}

TEST_F(EnvelopeTest, TensionCurveAndItsInverse)
{
    TTensionParams T{};
    SetEnvelopeTension(T, 128);
    // Scale fits (6347^(|tension| / 128) - 1) x 0.1 with the sign of the tension: 634.6 at 128 and
    // about -7.87 at -64. Ln_Vol is ln(1 + Scale) here.
    EXPECT_NEAR(T.Scale, 634.6f, 1e-3);
    EXPECT_NEAR(T.Ln_Vol, std::log(635.6), 1e-5);
    SetEnvelopeTension(T, -64);
    EXPECT_NEAR(T.Scale, -(std::sqrt(6347.0) - 1) * 0.1, 1e-4);
    for (float S : {-634.6f, -3.0f, 0.0f, 2.5f, 634.6f}) {
        InitTensionCurve(T, S);
        EXPECT_NEAR(TensionValue(T, 0), 0, 1e-6) << S;
        EXPECT_NEAR(TensionValue(T, 1), 1, 1e-5) << S;
        for (double Y : {0.1, 0.5, 0.9})
            EXPECT_NEAR(TensionValue(T, TensionInverse(T, Y)), Y, 1e-5) << S;
    }
    InitTensionCurve(T, -3);
    EXPECT_LT(TensionValue(T, 0.5), 0.5); // slow start
    InitTensionCurve(T, 3);
    EXPECT_GT(TensionValue(T, 0.5), 0.5); // fast start
}

TEST_F(EnvelopeTest, RatesFollowTempoAndPPQ)
{
    TEnvelope Env;
    DefaultEnvelopeParams(Env);
    EXPECT_EQ(Env.HoldTime, EnvValueToTime(20000, 12.288));
    // The step spreads the full range over one tick more than the time: knob 30000 is 278 ticks,
    // so the step is -1/279.
    EXPECT_FLOAT_EQ(Env.DecayStep, -1.0f / (EnvValueToTime(30000, 12.288) + 1));
    EXPECT_FLOAT_EQ(Env.Sustain_S, 50 / 128.0f);
    EXPECT_EQ(Env.LFOShapeT, WaveTables[wtSine]);

    TestTiming.Tempo = 240; // same seconds at twice the tempo: twice the ticks
    ComputeEnvelopeRates(Env);
    // Knob 20000 goes from 89 ticks to 178.
    EXPECT_EQ(Env.HoldTime, EnvValueToTime(20000, 24.576));
    // With the flag set, doubling the tempo no longer changes the hold time in ticks, but doubling
    // the PPQ below still does.
    Env.Flags = EF_EnvTempoBased;
    ComputeEnvelopeRates(Env);
    EXPECT_EQ(Env.HoldTime, EnvValueToTime(20000, 12.288));
    EXPECT_EQ(Env.LFOPredelayTime, EnvValueToTime(100, 24.576));
    TestTiming = {48, 120}; // PPQ 192
    ComputeEnvelopeRates(Env);
    EXPECT_EQ(Env.HoldTime, EnvValueToTime(20000, 24.576));

    Env.LFOSpeed = 0; // the shortest LFO cycle is 3 ticks
    Env.LFOShape = 7;
    ComputeEnvelopeRates(Env);
    // A full cycle is 2^32 phase units, so a third of it, rounded down, is 1431655765.
    EXPECT_EQ(Env.LFOStep, 1431655765u);
    EXPECT_EQ(Env.LFOShapeT, WaveTables[wtCustom]);
    Env.LFOShape = 42; // damaged setting
    ComputeEnvelopeRates(Env);
    EXPECT_EQ(Env.LFOShapeT, WaveTables[wtSine]);

    TEnvelopes Envs;
    DefaultEnvelopes(Envs);
    EXPECT_TRUE(Envs.VolEnv().Flags & EF_Volume);
    EXPECT_LT(Envs.VolEnv().TensionParams[etRelease].Scale, 0);
    EXPECT_EQ(Envs.PitchEnv().Flags, 0);
    EXPECT_EQ(std::u16string(EnvelopeTargetNames[etFilterResonance]), u"Filter resonance");
}

TEST_F(EnvelopeTest, StartSkipsWhatHasNoTime)
{
    struct Case { bool Enabled; TEF_Flags Flags; int32_t Predelay, Attack, Hold; int32_t Mode; float Level; } Cases[] = {
        {true, 0, 100, 20000, 20000, emAttack, 0},  // pre-delay of 0 ticks
        {true, 0, 5000, 20000, 20000, emPredelay, 0},
        {true, 0, 100, 100, 20000, emHold, 1},      // attack of exactly 100 is skipped
        {true, 0, 100, 100, 50, emDecay, 1},
        {true, 0, 100, 99, 50, emAttack, 0},        // not exactly 100: a one-tick attack
        {false, EF_Volume, 5000, 20000, 0, emDecay, 1}, // a disabled volume envelope sounds fully
        {false, 0, 5000, 100, 0, emAttack, 0},
    };
    for (const Case& C : Cases) {
        TEnvelope Env;
        DefaultEnvelopeParams(Env);
        Env.Enabled = C.Enabled;
        Env.Flags = C.Flags;
        Env.Predelay = C.Predelay;
        Env.Attack = C.Attack;
        Env.Hold = C.Hold;
        // The knobs were changed after the defaults had been computed, so the rates must be
        // computed again before the note starts. A hold of 50 comes out as 0 ticks, which is why
        // those cases begin in the decay.
        ComputeEnvelopeRates(Env);
        TEnvelopeParams State;
        StartEnvelope(State, Env);
        EXPECT_EQ(State.Mode, C.Mode) << C.Predelay << " " << C.Attack;
        EXPECT_EQ(State.Level, C.Level);
        Tick(Env, State, 3);
        if (!C.Enabled) {
            EXPECT_EQ(State.Level, C.Level); // disabled: the level never moves
        }
    }
}

TEST_F(EnvelopeTest, StagesAndReleaseAtSeveralMoments)
{
    const TEnvelope Env = SmallEnvelope();
    TEnvelopeParams State;
    StartEnvelope(State, Env);
    // State after each of eight ticks. The tick that uses up a stage already reports the next one:
    // the second tick ends the pre-delay of 2 and shows the attack, still at level 0.
    const struct { int32_t Mode; float Level; } Expected[] = {
        {emPredelay, 0}, {emAttack, 0}, {emAttack, 0.5f}, {emHold, 1}, {emDecay, 1},
        {emDecay, 0.75f}, {emSustain, 0.5f}, {emSustain, 0.5f}};
    for (const auto& E : Expected) {
        Tick(Env, State);
        EXPECT_EQ(State.Mode, E.Mode);
        EXPECT_FLOAT_EQ(State.Level, E.Level);
    }
    // Released during the attack, the decay and the sustain: from the level sounding then.
    for (int Ticks : {3, 6, 8}) {
        StartEnvelope(State, Env);
        Tick(Env, State, Ticks);
        const float Before = State.Level;
        ReleaseEnvelope(State, Env);
        EXPECT_EQ(State.Mode, emRelease);
        EXPECT_FLOAT_EQ(State.Pos, Before);
        Tick(Env, State);
        EXPECT_FLOAT_EQ(State.Level, std::max(Before - 0.5f, 0.0f)) << Ticks;
        Tick(Env, State, 2);
        EXPECT_EQ(State.Mode, emFinished);
        EXPECT_EQ(State.Level, 0);
        ReleaseEnvelope(State, Env); // a finished envelope stays finished
        EXPECT_EQ(State.Mode, emFinished);
    }
    // A bent release continues from the current level too.
    TEnvelope Bent = Env;
    // Changing the tension by hand takes two steps, the setting and the curve parameters derived
    // from it; the ticks need the latter.
    Bent.Tension[etRelease] = -101;
    SetEnvelopeTension(Bent.TensionParams[etRelease], -101);
    StartEnvelope(State, Bent);
    Tick(Bent, State, 6);
    ReleaseEnvelope(State, Bent);
    // Pos is a place on the curve and equals the level only for straight stages. The release must
    // pick the place where the bent curve gives 0.75, or the sound would jump.
    EXPECT_NEAR(TensionValue(Bent.TensionParams[etRelease], State.Pos), 0.75, 1e-6);

    KillEnvelope(State);
    EXPECT_EQ(State.Mode, emFinished);
}

TEST_F(EnvelopeTest, SustainAtTheEnds)
{
    TEnvelope Env = SmallEnvelope();
    Env.PredelayTime = 0;
    Env.HoldTime = 0;
    Env.Sustain_S = 0; // the decay ends the note
    TEnvelopeParams State;
    StartEnvelope(State, Env);
    // Two attack ticks reach 1, then four decay ticks of 0.25 reach 0.
    Tick(Env, State, 2 + 4);
    EXPECT_EQ(State.Mode, emFinished);
    EXPECT_EQ(State.Level, 0);

    Env.Sustain_S = 1; // the decay ends at its first tick and holds 1
    StartEnvelope(State, Env);
    // The third tick is the first of the decay. It must stop at the sustain level of 1 and not
    // step down to 0.75.
    Tick(Env, State, 3);
    EXPECT_EQ(State.Mode, emSustain);
    EXPECT_EQ(State.Level, 1);
    EXPECT_FLOAT_EQ(State.Pos, 1);
}

TEST_F(EnvelopeTest, LFOPredelayFadeAndGlobalPhase)
{
    TEnvelope Env = SmallEnvelope();
    Env.LFOPredelayTime = 1;
    Env.LFOAttackStep = 0.5f;
    Env.LFOStep = 1u << 30; // a quarter cycle per tick
    TEnvelopeParams State;
    StartEnvelope(State, Env);
    // The first tick is spent on the LFO pre-delay and moves neither phase nor fade. After that
    // the level is wave times fade: 1 x 0.5, then 0 x 1, then -1 x 1.
    Tick(Env, State);
    EXPECT_EQ(State.LFOPos, 0u);
    EXPECT_EQ(State.LFOLevel, 0);
    Tick(Env, State); // sine at a quarter cycle, faded in by half
    EXPECT_FLOAT_EQ(State.LFOLevel, 0.5f);
    Tick(Env, State); // half a cycle, full fade
    EXPECT_NEAR(State.LFOLevel, 0, 1e-6);
    Tick(Env, State);
    EXPECT_FLOAT_EQ(State.LFOLevel, -1);
    EXPECT_EQ(State.LFOFade, 1);

    // A global LFO: every note reads the shared phase, which moves once per tick.
    Env.Flags |= EF_LFOGlobal;
    Env.LFOPredelayTime = 0;
    Env.GlobalLFOPos = 0;
    RegisterTempoSyncedEnvelope(Env);
    RegisterTempoSyncedEnvelope(Env); // registering twice lists it once
    TEnvelopeParams A, B;
    StartEnvelope(A, Env);
    StartEnvelope(B, Env);
    for (int I = 0; I < 3; ++I) {
        // The shared phase advances once per round, before the notes are ticked. B is ticked twice
        // per round and must still end at the same phase as A, three quarters of a cycle.
        AdvanceGlobalLFOs();
        Tick(Env, A);
        Tick(Env, B);
        Tick(Env, B);
    }
    EXPECT_EQ(Env.GlobalLFOPos, 3u << 30);
    EXPECT_EQ(A.LFOPos, Env.GlobalLFOPos);
    EXPECT_EQ(B.LFOPos, Env.GlobalLFOPos);
    // The argument is a position counted from zero, not an advance: adding 5 quarters to the
    // current 3 would give 0.
    UpdateTempoSyncedEnvelopes(5);
    EXPECT_EQ(Env.GlobalLFOPos, 1u << 30); // 5 quarter cycles wrap to one
    Env.Flags &= ~EF_LFOGlobal;
    // Registering with the flag cleared takes the envelope off the list. The list moves the phase
    // inside Env itself, so Env has to be off it before going out of scope.
    RegisterTempoSyncedEnvelope(Env);
    AdvanceGlobalLFOs();
    EXPECT_EQ(Env.GlobalLFOPos, 1u << 30);
}

TEST(WaveTables, ShapesAndFixedNoise)
{
    const float* Sine = WaveTables[wtSine];
    const float* Tri = WaveTables[wtTriangle];
    const float* Custom = WaveTables[wtCustom];
    // A quarter cycle is 4096 entries, so 4096 is the sine's top and 8192 its middle crossing.
    EXPECT_EQ(Sine[4096], 1.0f);
    EXPECT_NEAR(Sine[8192], 0, 1e-6);
    EXPECT_EQ(Tri[0], 0.0f);
    EXPECT_EQ(Tri[4096], 1.0f);
    EXPECT_EQ(Tri[12288], -1.0f);
    EXPECT_EQ(Tri[2048], 0.5f);
    EXPECT_EQ(WaveTables[wtSquare][8191], 1.0f);
    EXPECT_EQ(WaveTables[wtSquare][8192], -1.0f);
    EXPECT_EQ(WaveTables[wtSaw][0], -1.0f);
    EXPECT_EQ(WaveTables[wtSaw][12288], 0.5f);
    EXPECT_EQ(Custom[0], -1.0f);
    EXPECT_EQ(Custom[1], -32571 / 32768.0f); // trunc(32768 - 2 x 32669.696)
    EXPECT_EQ(Custom[7599], 32767 / 32768.0f);
    EXPECT_EQ(Custom[7600], 1.0f);
    EXPECT_EQ(Custom[13652], 1.0f);
    EXPECT_EQ(Custom[13653], -1.0f);

    Tmt19937 Random(19650218);
    // The factor is 2 / (2^32 - 1), which maps 32-bit values onto -1 to 1. The table must use up
    // the generator's values in order from this seed, with no other draw in between.
    for (int I = 0; I < WaveTableLength; ++I)
        ASSERT_EQ(WaveTables[wtNoise][I], static_cast<float>(Random.val32() * 4.656612874161595e-10 - 1)) << I;
    InitWaveTables(); // the same on every start
    Tmt19937 Again(19650218);
    EXPECT_EQ(WaveTables[wtNoise][0], static_cast<float>(Again.val32() * 4.656612874161595e-10 - 1));

    // The ten LFO shapes share five tables, and noise is not among them. The comparison is by
    // pointer, so a shape must refer to the table itself and not to a copy.
    const int Expected[10] = {wtSine, wtTriangle, wtSquare, wtSine, wtSquare, wtTriangle, wtSaw, wtCustom, wtSine, wtSquare};
    for (int I = 0; I < 10; ++I)
        EXPECT_EQ(LFOShapeTables[I], WaveTables[Expected[I]]) << I;
}
