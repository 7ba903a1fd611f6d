/*
 * Renders a synthesizer voice and compares it with figures worked out separately: table entries
 * from their formulas, spectra against expected pitches, filter gain against an ideal biquad,
 * envelope stages counted in samples. A typical test builds a TKV720, sets its public fields,
 * calls StartNote and then Render, often throwing away a first stretch so that transients have
 * died out before the measurement. The tables, the sampling rate and the rendering and HQ flags
 * are shared by all voices, so tests change them through scope objects that must outlive the
 * renders they apply to.
 */
#include "engine/mixer/KV720.h"
#include "engine/mixer/KV720Tables.h"
#include "engine/mixer/tests/KV720Rig.h"
#include "platform/win/ByteOrder.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>

namespace kv720_test {

using namespace kv720rig;

// Renders one sample at a time while the envelope stays in Mode; returns the samples it took.
int64_t SamplesIn(TKV720& Synth, int32_t Mode, int64_t Limit = 10000000)
{
    // One sample per call lets the mode be checked after each sample, so the count is exact. A
    // voice not in Mode on entry gives 0 and renders nothing; a mode that doesn't end, such as a
    // held sustain, gives Limit.
    int64_t N = 0;
    float X;
    while (Synth.EMode == Mode && N < Limit) {
        Synth.Render_32FM(&X, 1);
        ++N;
    }
    return N;
}

// Largest absolute difference between samples at the same index. Only A's size bounds the loop, so
// B must be at least as long; an empty A gives 0.
double MaxDifference(const std::vector<float>& A, const std::vector<float>& B)
{
    double D = 0;
    for (size_t I = 0; I < A.size(); ++I)
        D = std::max(D, std::fabs(double(A[I]) - B[I]));
    return D;
}

// The magnitude of the cookbook biquad of a filter type at Hz, its corner at Corner Hz.
double CookbookGain(int32_t Type, double Hz, double Corner, double Q, int32_t Rate)
{
    // Without a filter the signal passes unchanged, so the gain is 1 at any frequency.
    if (Type == ftNone)
        return 1;
    const double W0 = 2 * std::numbers::pi * Corner / Rate;
    const double C = std::cos(W0);
    // Q multiplies the sine here, where the cookbook divides by 2Q, so a smaller Q means a sharper
    // peak. The band-pass uses a fixed sin / 2, a cookbook Q of 1, which is why resonance doesn't
    // enter its response.
    const double Alpha = Type == ftBandPass ? std::sin(W0) / 2 : std::sin(W0) * Q;
    double B[3];
    if (Type == ftHighPass)
        B[0] = (1 + C) / 2, B[1] = -(1 + C), B[2] = (1 + C) / 2;
    else if (Type == ftBandPass)
        B[0] = Alpha, B[1] = 0, B[2] = -Alpha;
    else
        B[0] = (1 - C) / 2, B[1] = 1 - C, B[2] = (1 - C) / 2;
    // A[0] isn't divided out of the coefficients, because the quotient below contains it. At 0 Hz
    // the low-pass gives 2(1 - C) / 2(1 - C), a gain of 1.
    const double A[3] = {1 + Alpha, -2 * C, 1 - Alpha};
    // One sample of delay at Hz, as a point on the unit circle. Putting it into both polynomials
    // gives the transfer function, whose absolute value is the gain.
    const std::complex<double> Z1 = std::polar(1.0, -2 * std::numbers::pi * Hz / Rate);
    const double H = std::abs((B[0] + B[1] * Z1 + B[2] * Z1 * Z1) / (A[0] + A[1] * Z1 + A[2] * Z1 * Z1));
    // ftLowPass2 is expected to act as two equal sections in series, so the gain is squared and
    // then scaled: a single-section gain of 0.5 becomes 0.75 x 0.25 = 0.1875.
    return Type == ftLowPass2 ? 0.75 * H * H : H;
}

TEST(KV720Tables, PitchAndFilterStepsMatchTheirDefinition)
{
    for (int32_t Rate : {44100, 96000}) {
        // Must stay alive while the tables are read, since the expected values below are worked
        // out for this Rate.
        TRateScope Scope(Rate);
        int32_t Mismatches = 0;
        for (int32_t I = 0; I < KV720PitchStepCount; ++I) {
            // A step is the phase advance per sample, with 2^32 as one full cycle, and the index
            // counts cents above 16.3516 Hz. At 44100, index 0 gives 1592507.65, rounded to
            // 1592508; index 1200 gives twice the frequency.
            const long double Step = std::nearbyint(4294967296.0L * 16.3516L * std::pow(2.0L, I / 1200.0L) / Rate);
            // The cap keeps a step just under half a cycle per sample, the highest frequency the
            // rate can carry. Mismatches are counted so that a wrong table gives one failure per
            // rate, not thousands.
            Mismatches += KV720Tables().PitchSteps[I] != uint32_t(std::min<long double>(Step, 0x7FFFFFFF));
        }
        EXPECT_EQ(Mismatches, 0) << Rate;
        for (int32_t I : {0, 100, 255}) {
            // Index 100 gives 40 x 1.05^65, about 954 Hz. Index 255 would give about 41.8 kHz, so
            // at 44100 it is capped at 20050 Hz, while at 96000 it stays below the cap of 46000.
            const double Hz = std::min(Rate / 2.0 - 2000, 40 * std::pow(1.05, I / 2.0 + 15));
            const double W = 2 * std::numbers::pi * Hz / Rate;
            EXPECT_NEAR(KV720Tables().FilterSteps[I].Sin4, std::sin(W) / 4, 1e-7) << Rate << " " << I;
            EXPECT_NEAR(KV720Tables().FilterSteps[I].Cos4, std::cos(W) / 4, 1e-7) << Rate << " " << I;
        }
    }
}

TEST(KV720Pitch, DefaultOscillatorsSoundAtTheirTuning)
{
    // OscMix 0 leaves only oscillator 1 in the mix and 256 only oscillator 2, so each spectrum has
    // a single fundamental to find.
    const struct {
        int32_t OscMix;
        double Hz;
    } Cases[] = {
        {0, CentsToHz(6000 - 1200) * (1 - 8 / 8192.0)},  // oscillator 1: an octave down, 8/8192 flat
        {256, CentsToHz(6000)},                          // oscillator 2 at the note
    };
    constexpr int32_t N = 16384;
    for (const auto& C : Cases) {
        TKV720 Synth;
        Synth.OscMix = C.OscMix;
        Synth.FMAmount = 0;
        Synth.FilterType = ftNone;
        // A sustain setting of 100 holds the note, so its level stays put during the measured
        // stretch.
        Synth.ASus = 100;
        StartNote(Synth);
        Render(Synth, 4410);
        const size_t Peak = PeakBin(PowerSpectrum(Render(Synth, N)));
        // A bin is 44100 / 16384, about 2.7 Hz wide, and the peak may be off by one bin.
        EXPECT_NEAR(double(Peak), C.Hz * N / 44100, 1.0) << C.OscMix;
    }
    // All defaults: oscillator 2 frequency-modulated by oscillator 1, so every partial lies on a
    // multiple of oscillator 1's frequency.
    TKV720 Synth;
    Synth.ASus = 100;
    StartNote(Synth);
    Render(Synth, 4410);
    std::vector<double> P = PowerSpectrum(Render(Synth, N));
    // Clears bins 0 to 7, up to about 19 Hz; otherwise the offset could be taken for the strongest
    // partial.
    std::fill(P.begin(), P.begin() + 8, 0.0);  // the modulation's offset
    const double Partial = double(PeakBin(P)) / (Cases[0].Hz * N / 44100);
    // The tolerance is again one bin, expressed here in multiples of oscillator 1's frequency.
    EXPECT_NEAR(Partial, std::round(Partial), 1.0 / (Cases[0].Hz * N / 44100)) << Partial;
}

TEST(KV720Pitch, PitchesOutsideTheMiddleOctavesFoldByOctaves)
{
    // The index is 6000 plus the cents, moved by whole octaves into 1200 to 9599. So -7000 gives
    // -1000 and, two octaves up, 1400; 4000 gives 10000 and, one octave down, 8800.
    const struct {
        float Pitch;  // cents from the root
        int32_t Index;
    } Cases[] = {{-6000, 1200}, {-7000, 1400}, {-4900, 2300}, {0, 6000}, {3599, 9599}, {4000, 8800}};
    for (const auto& C : Cases) {
        TKV720 Synth;
        // With coarse and fine tuning at zero, oscillator 1 advances by exactly the table entry.
        Synth.Osc1Coarse = 0;
        Synth.Osc1Fine = 0;
        StartNote(Synth, C.Pitch);
        Render(Synth, 100);
        // The phase is a 32-bit accumulator that wraps at each cycle, so the expected product is
        // taken modulo 2^32 too.
        EXPECT_EQ(Synth.VCOPhase1, uint32_t(100 * KV720Tables().PitchSteps[C.Index])) << C.Pitch;
    }
}

TEST(KV720Pitch, FarCoarseSettingsWithPitchLFOStayInsideTheTable)
{
    // The coarse setting is added after the octave fold, in semitones: -6000 folds to 1200, and
    // -60 semitones takes it to -4800. That is so far out that the index stays clamped to the end
    // entry throughout the LFO's swing.
    const struct {
        int32_t Coarse;
        float Pitch;
        int32_t Index;
    } Cases[] = {{48, 3599, KV720PitchStepCount - 1}, {-60, -6000, 0}};
    for (const auto& C : Cases) {
        TKV720 Synth;
        Synth.Osc1Coarse = Synth.Osc2Coarse = C.Coarse;
        // Modulation from oscillator 1 would disturb oscillator 2's phase, which is checked
        // exactly below.
        Synth.FMAmount = 0;
        Synth.LFO1Target = ltPitch;
        Synth.LFO1Amount = 256;
        Synth.LFO1Freq = 100;
        StartNote(Synth, C.Pitch);
        Render(Synth, 4096);
        const uint32_t Step = KV720Tables().PitchSteps[C.Index];
        // Oscillator 1 keeps its default fine tuning of -8/8192. The product needs 64 bits, and
        // the division drops the fraction: a step of 1592508 loses 1555 and becomes 1590953.
        EXPECT_EQ(Synth.VCOPhase1, uint32_t(4096 * (Step + int64_t(Step) * -8 / 8192))) << C.Coarse;
        EXPECT_EQ(Synth.VCOPhase2, uint32_t(4096 * Step)) << C.Coarse;
    }
}

TEST(KV720Envelope, SustainHoldsAtHundredAndEndsAfterItsTimeBelow)
{
    TKV720 Held;
    Held.ASus = 100;
    StartNote(Held);
    const std::vector<float> Out = Render(Held, 10 * 44100);
    EXPECT_EQ(Held.EMode, KVEnvSustain);
    EXPECT_NEAR(Held.Amp, 0.25f, 0.001f);
    // Comparing with zeros turns the largest difference into the peak level, which shows that the
    // note still sounds after ten seconds.
    EXPECT_GT(MaxDifference(std::vector<float>(Out.end() - 1000, Out.end()), std::vector<float>(1000)), 0.01);

    TKV720 Timed;
    Timed.ASus = 10;
    StartNote(Timed);
    // Attack and decay are run to their ends first, so that the count below starts with the first
    // sustain sample.
    SamplesIn(Timed, KVEnvAttack);
    SamplesIn(Timed, KVEnvDecay);
    EXPECT_EQ(SamplesIn(Timed, KVEnvSustain), 44100);
    EXPECT_EQ(Timed.EMode, KVEnvRelease);
}

TEST(KV720Envelope, ReleaseEndsBelowItsFloorAndFallsSilent)
{
    TKV720 Synth;
    // Any setting below 100 lets the sustain end by itself, without which the loop below would not
    // reach the release.
    Synth.ASus = 1;
    Synth.ARel = 0;
    StartNote(Synth);
    float X;
    while (Synth.EMode != KVEnvRelease)
        Synth.Render_32FM(&X, 1);
    float LastLevel = Synth.Amp;
    while (Synth.EMode == KVEnvRelease) {
        // Taken before each sample, so after the loop it holds the level that led to the last
        // release sample; Amp itself is already zero by then.
        LastLevel = Synth.Amp;
        Synth.Render_32FM(&X, 1);
    }
    EXPECT_LT(LastLevel, 0.0001f);
    EXPECT_EQ(Synth.EMode, KVEnvOff);
    EXPECT_EQ(Synth.Amp, 0.0f);
    const std::vector<float> After = Render(Synth, 1000);
    EXPECT_EQ(After, std::vector<float>(1000));
}

TEST(KV720Envelope, ANoteRestartsOnlyFromReleaseOrOff)
{
    const struct {
        int32_t Mode;
        bool Restarts;
    } Cases[] = {{KVEnvAttack, false}, {KVEnvDecay, false}, {KVEnvSustain, false}, {KVEnvRelease, true}, {KVEnvOff, true}};
    for (const auto& C : Cases) {
        TKV720 Synth;
        Synth.EMode = C.Mode;
        // Level, counter and timer get values that a reset would visibly change. A restart keeps
        // Amp, so the new attack goes on from the current level without a jump, while Timer is
        // cleared in every mode.
        Synth.Amp = 0.3f;
        Synth.SSCount = 7;
        Synth.Timer = 99;
        Synth.StartEnvelope();
        EXPECT_EQ(Synth.EMode, C.Restarts ? KVEnvAttack : C.Mode) << C.Mode;
        EXPECT_EQ(Synth.SSCount, C.Restarts ? 0 : 7) << C.Mode;
        EXPECT_EQ(Synth.Amp, 0.3f) << C.Mode;
        EXPECT_EQ(Synth.Timer, 0) << C.Mode;
    }
}

TEST(KV720Envelope, AttackCountsSamplesWhileDecayAndReleaseKeepTheirDurations)
{
    struct TStages {
        int64_t Attack, Decay, Release;
    };
    // Walks one note through its whole envelope. The stages must be counted in this order, because
    // each count starts where the one before stopped.
    const auto Measure = [](int32_t Rate) {
        TRateScope Scope(Rate);
        TKV720 Synth;
        Synth.ASus = 0;
        StartNote(Synth);
        TStages S;
        S.Attack = SamplesIn(Synth, KVEnvAttack);
        S.Decay = SamplesIn(Synth, KVEnvDecay);
        SamplesIn(Synth, KVEnvSustain);
        S.Release = SamplesIn(Synth, KVEnvRelease);
        return S;
    };
    const TStages At44 = Measure(44100), At96 = Measure(96000);
    // Equal sample counts mean that the attack takes less time at the higher rate.
    EXPECT_EQ(At44.Attack, At96.Attack);
    // Above 1000 samples, rounding to a whole sample is an error below 0.1 %, well inside the 0.2
    // % allowed when the durations are compared in seconds.
    EXPECT_GT(At44.Decay, 1000);
    EXPECT_NEAR(At96.Decay / 96000.0, At44.Decay / 44100.0, 0.002 * At44.Decay / 44100.0);
    EXPECT_GT(At44.Release, 1000);
    EXPECT_NEAR(At96.Release / 96000.0, At44.Release / 44100.0, 0.002 * At44.Release / 44100.0);
}

TEST(KV720Filter, TypesFollowTheCookbookResponseOfTheirTableStep)
{
    constexpr int32_t Step = 100;
    const double Corner = KV720FilterFrequency(Step, 44100);
    // The three pitches are about 300, 949 and 2996 Hz: below, close to and above the corner of
    // about 954 Hz that step 100 gives.
    for (int32_t Type : {ftLowPass, ftLowPass2, ftHighPass, ftBandPass, ftNone})
        for (float Resonance : {0.0f, 0.5f})
            for (int32_t Cents : {5038, 7031, 9021}) {
                TKV720 Synth;
                MakeSteadySine(Synth, float(Cents - 6000));
                Synth.FilterType = Type;
                Synth.CurLevels.FCut = Step / 128.0f;
                Synth.CurLevels.FRes = Resonance;
                Render(Synth, 8192);
                const std::vector<float> Out = Render(Synth, 8192);
                // Taken back from the rounded table step, so the tone is measured at the frequency
                // the oscillator really plays.
                const double Hz = double(KV720Tables().PitchSteps[Cents]) * 44100 / 4294967296.0;
                const double R = (1 - Resonance) * 8;
                // Resonance 0 gives R = 8 and, for ftLowPass, Q = 1 / 0.545 = 1.84; resonance 0.5
                // gives R = 4 and Q = 0.22, a much sharper peak.
                const double Q = 1 / ((Type == ftLowPass2 ? 9.033203125 : 8.544921875) - R);
                const double Expected = 0.5 * Synth.Amp * CookbookGain(Type, Hz, Corner, Q, 44100);
                // The fixed 1e-5 matters for tones the filter has nearly removed, where 2 % of the
                // expected level would be too strict.
                EXPECT_NEAR(ToneAmplitude(Out, Hz, 44100), Expected, 0.02 * Expected + 1e-5)
                    << "type " << Type << " resonance " << Resonance << " at " << Hz << " Hz";
            }
    // The band-pass keeps its width whatever the resonance.
    std::vector<float> BandPass[2];
    for (int32_t R = 0; R < 2; ++R) {
        TKV720 Synth;
        Synth.FilterType = ftBandPass;
        StartNote(Synth);
        Synth.CurLevels.FRes = R * 0.9f;
        BandPass[R] = Render(Synth, 4096);
    }
    EXPECT_EQ(BandPass[0], BandPass[1]);
}

TEST(KV720Shaper, ThresholdZeroBypassesAndTheAmountMixesDryAndWet)
{
    const auto RenderWith = [](int32_t Threshold, int32_t Amount) {
        TKV720 Synth;
        Synth.DistThres = Threshold;
        Synth.DistAmt = Amount;
        StartNote(Synth);
        return Render(Synth, 4096);
    };
    const std::vector<float> Dry = RenderWith(0, 0);
    for (int32_t Amount : {1, 64, 128})
        EXPECT_EQ(RenderWith(0, Amount), Dry) << Amount;
    const std::vector<float> Wet = RenderWith(5, 128), Half = RenderWith(5, 64);
    EXPECT_GT(MaxDifference(Wet, Dry), 0.01);
    // The amount is a weight out of 128, so 64 must give the average of the dry and wet renders,
    // sample by sample.
    for (size_t I = 0; I < Dry.size(); ++I)
        ASSERT_NEAR(Half[I], 0.5 * Dry[I] + 0.5 * Wet[I], 1e-6) << I;
}

TEST(KV720Shaper, CurvesAreOddRisingAndKeepFullScale)
{
    constexpr int32_t Mid = KV720ShaperSteps / 2;
    for (int32_t Type = 0; Type < KV720ShaperTypeCount; ++Type)
        for (int32_t Threshold = 0; Threshold < KV720ShaperThresholdCount; ++Threshold) {
            // The middle entry stands for zero input and entry KV720ShaperSteps for full scale.
            // The one after it repeats full scale, so reading one step past the top still gives a
            // valid value.
            const int16_t* C = KV720Tables().Shapers[Type][Threshold];
            EXPECT_EQ(C[Mid], 0);
            EXPECT_EQ(C[KV720ShaperSteps], 32767);
            EXPECT_EQ(C[KV720ShaperSteps + 1], 32767);
            // Mirrored values plus a rising upper half prove that the lower half rises as well.
            for (int32_t K = 1; K <= Mid; ++K) {
                ASSERT_EQ(C[Mid - K], -C[Mid + K]) << Type << " " << Threshold << " " << K;
                ASSERT_GE(C[Mid + K], C[Mid + K - 1]) << Type << " " << Threshold << " " << K;
            }
        }
    // The level curve lifts quiet input; the power curve's exponent grows with the threshold.
    for (int32_t Threshold = 0; Threshold < KV720ShaperThresholdCount; ++Threshold)
        EXPECT_GT(KV720Tables().Shapers[0][Threshold][Mid + 41], 2 * 0.01 * 32767) << Threshold;
    // At half of full scale a larger exponent gives a smaller result: 0.5 to the power 1 is 0.5,
    // to the power 2 it is 0.25.
    for (int32_t Threshold = 1; Threshold < KV720ShaperThresholdCount; ++Threshold)
        EXPECT_LT(KV720Tables().Shapers[1][Threshold][Mid + Mid / 2], KV720Tables().Shapers[1][Threshold - 1][Mid + Mid / 2]);
}

TEST(KV720Shaper, OfflineRenderingInterpolatesBetweenSteps)
{
    // The power curve of threshold 5 is the identity, so the shaper's error shows directly.
    const auto ShaperError = [](bool Rendering) {
        // Covers both renders below, so the two voices differ only in the shaper.
        vntest::TScopedOverride<bool> Mode(KV720Rendering, Rendering);
        TKV720 Shaped, Plain;
        Shaped.DistType = 1;
        Shaped.DistThres = 5;
        Shaped.DistAmt = 128;
        Plain.DistThres = 0;
        StartNote(Shaped);
        StartNote(Plain);
        return MaxDifference(Render(Shaped, 4096), Render(Plain, 4096));
    };
    const double Nearest = ShaperError(false), Interpolated = ShaperError(true);
    // The error without interpolation must be clearly above zero, or the ratio tested next would
    // mean nothing.
    EXPECT_GT(Nearest, 1e-5);
    EXPECT_LT(Interpolated, Nearest / 4);
}

TEST(KV720LFO, EachTargetMovesWhatItTargets)
{
    const auto Run = [](int32_t Target, int32_t Amount) {
        TKV720 Synth;
        Synth.FilterType = ftLowPass;
        Synth.PW1 = Synth.PW2 = 64;
        Synth.LFO1Target = Target;
        Synth.LFO1Amount = Amount;
        Synth.LFO1Freq = 80;
        StartNote(Synth);
        Synth.CurLevels.FCut = 0.5f;
        Synth.CurLevels.FRes = 0.6f;
        std::vector<float> Out = Render(Synth, 8192);
        // The phase sums up each pitch step taken, so it differs between two runs only if the
        // pitch moved. The samples alone couldn't tell a pitch change from a filter change.
        return std::make_pair(Out, Synth.VCOPhase1);
    };
    const struct {
        int32_t Target;
        bool MovesPitch;
    } Cases[] = {{ltPitch, true}, {ltResonance, false}, {ltCutOff, false}, {ltPulseWidth, false}};
    for (const auto& C : Cases) {
        const auto [Still, StillPhase] = Run(C.Target, 0);
        const auto [Moved, MovedPhase] = Run(C.Target, 256);
        EXPECT_EQ(MovedPhase != StillPhase, C.MovesPitch) << C.Target;
        EXPECT_GT(MaxDifference(Moved, Still), 1e-3) << C.Target;
    }
}

TEST(KV720HQ, BandLimitedOscillatorsAliasLess)
{
    constexpr int32_t N = 16384, Cents = 9000;
    // About 2960 Hz, so seven harmonics fit below 22050 Hz. The eighth, near 23680 Hz, folds back
    // to about 20420 Hz, far from the seventh at 20720 Hz, and counts as aliasing.
    const double F0 = double(KV720Tables().PitchSteps[Cents]) * 44100 / 4294967296.0;
    const auto AliasShare = [&](bool HQ) {
        vntest::TScopedOverride<bool> Mode(KV720HQ, HQ);
        TKV720 Synth;
        Synth.FMAmount = 0;
        Synth.FilterType = ftNone;
        Synth.AAtt = 0;
        Synth.ASusLvl = 100;
        Synth.ASus = 100;
        StartNote(Synth, Cents - 6000);
        Render(Synth, 1024);
        const std::vector<double> P = PowerSpectrum(Render(Synth, N));
        std::vector<bool> Harmonic(P.size());
        for (double F = F0; F < 22050; F += F0) {
            const int64_t Bin = std::llround(F * N / 44100);
            // Four bins on either side, about 11 Hz, take in the spread of a harmonic over
            // neighbouring bins; the limits keep the index inside the spectrum.
            for (int64_t B = std::max<int64_t>(Bin - 4, 0); B <= std::min<int64_t>(Bin + 4, int64_t(P.size()) - 1); ++B)
                Harmonic[size_t(B)] = true;
        }
        double Outside = 0, Total = 0;
        // Starts at bin 1 so that a constant offset counts neither as signal nor as aliasing.
        for (size_t B = 1; B < P.size(); ++B) {
            Total += P[B];
            Outside += Harmonic[B] ? 0 : P[B];
        }
        return Outside / Total;
    };
    const double Plain = AliasShare(false), Smooth = AliasShare(true);
    std::printf("energy outside the harmonics of a %.0f Hz saw: %.3g plain, %.3g band-limited\n", F0, Plain, Smooth);
    EXPECT_LT(Smooth, Plain);
}

TEST(KV720Params, BlockKeepsItsOrderDefaultsAndRoundTrips)
{
    TKV720 Synth;
    uint8_t Block[KV720ParamsSize];
    Synth.WriteParams(Block);
    const struct {
        int32_t Offset, Value;
    } Defaults[] = {{0, -12},  {8, -8},   {36, 3},   {40, 1},   {44, 256}, {56, 10}, {68, 156},
                    {80, 2},   {104, 256}, {112, 15}, {116, 25}, {120, 32}, {124, 73}, {128, 50}};
    // Walks the block as 32-bit little-endian fields; an offset missing from the list above must
    // hold zero.
    for (int32_t Offset = 0; Offset < KV720ParamsSize; Offset += 4) {
        int32_t Expected = 0;
        for (const auto& D : Defaults)
            Expected = D.Offset == Offset ? D.Value : Expected;
        EXPECT_EQ(int32_t(GetLE32(Block + Offset)), Expected) << Offset;
    }

    uint8_t Pattern[KV720ParamsSize], Again[KV720ParamsSize];
    // As 37 is odd, the bytes don't repeat within 256, so a swapped or skipped field shows up in
    // the comparison. The values go far beyond sensible settings, which also proves that reading
    // doesn't clamp them.
    for (int32_t I = 0; I < KV720ParamsSize; ++I)
        Pattern[I] = uint8_t(I * 37 + 11);
    TKV720 Loaded;
    Loaded.ReadParams(Pattern, sizeof Pattern);
    Loaded.WriteParams(Again);
    EXPECT_EQ(std::memcmp(Pattern, Again, sizeof Pattern), 0);
    EXPECT_EQ(Loaded.ASusLvl, int32_t(GetLE32(Pattern + 128)));

    // A shorter block replaces only its own bytes.
    TKV720 Short;
    Short.ReadParams(Pattern, 6);
    EXPECT_EQ(Short.Osc1Coarse, int32_t(GetLE32(Pattern)));
    // Six bytes cover the first field and the low half of the second: 159 + 196 x 256 = 50335. The
    // high half stays as it was, zero by default.
    EXPECT_EQ(Short.Osc2Coarse, Pattern[4] | Pattern[5] << 8);
    EXPECT_EQ(Short.Osc1Fine, -8);
}

} // namespace kv720_test
