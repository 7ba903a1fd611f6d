/*
 * Runs TDrumStretcher over generated samples and measures the result by peak position, level,
 * length and frequency. Most tests build a TLoop, pass it to Stretch, which sets the options,
 * calls Init and then Process, and compare the changed sample with the hit positions kept from
 * before. Process edits the sample in place and updates the end frame it is given, so a test that
 * needs the source afterwards keeps a second copy or a formula for it. The NoLibrary fixture swaps
 * the stretching factories for an empty table around its test.
 */
#include "Units/audio/DrumStretcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Units/audio/TimeStretcher.h"
#include "Units/audio/WAV.h"
#include "Units/audio/tests/DrumLoop.h"

namespace {

constexpr double Rate = 44100;

// An 8-hit loop of 250 ms per hit, sliced at its hits.
struct TLoop {
    // 88200 stereo frames, so the eight hits lie 11025 frames apart and the last slice is as long
    // as the others.
    TWAVSample S{2, WF_32F, int32_t(Rate * 2), true};
    std::vector<int32_t> Hits;
    TLoop()
    {
        S.FSmpRate = S.FOrigSmpRate = Rate;
        S.LockRegions = false;
        Hits = MakeDrumLoop(S, 8, 0.25);
        for (int32_t At : Hits)
            S.AddRegion("", At, MaxInt);
    }
};

// Stretches the whole sample; returns the new end.
int32_t Stretch(TWAVSample& S, double Factor, int32_t Fill = DF_Stretch, int32_t Env = DE_Crossfade,
                bool MixTails = false, bool Blur = false)
{
    TDrumStretcher D;
    D.FillMode = Fill;
    D.EnvMode = Env;
    D.MixTails = MixTails;
    D.Blur = Blur;
    D.StretchFactor = Factor;
    D.PitchFactor = 1;
    D.Init(&S);
    // Process takes the last frame by reference, inclusive, and leaves the new last frame in it.
    int32_t x2 = S.Length - 1;
    D.Process(0, x2);
    return x2;
}

// The position and level of the largest absolute value within Radius frames of Around.
std::pair<int32_t, float> PeakNear(const TWAVSample& S, int32_t Around, int32_t Radius)
{
    int32_t At = -1;
    float Peak = -1;
    for (int32_t i = std::max(Around - Radius, 0); i <= std::min(Around + Radius, S.Length - 1); ++i)
        for (int32_t c = 0; c < S.FNumChans; ++c)
            if (std::abs(S.GetSampleAt(i, c)) > Peak) {
                Peak = std::abs(S.GetSampleAt(i, c));
                At = i;
            }
    return {At, Peak};
}

// Both ends are inclusive and clipped to the sample; an empty range gives 0.
float PeakFromTo(const TWAVSample& S, int32_t x1, int32_t x2)
{
    float Peak = 0;
    for (int32_t i = std::max(x1, 0); i <= std::min(x2, S.Length - 1); ++i)
        for (int32_t c = 0; c < S.FNumChans; ++c)
            Peak = std::max(Peak, std::abs(S.GetSampleAt(i, c)));
    return Peak;
}

void ExpectHitsAt(const TWAVSample& S, const std::vector<int32_t>& Hits, double Factor, const char* Label)
{
    const int32_t Ms = int32_t(Rate / 1000);
    for (size_t k = 0; k < Hits.size(); ++k) {
        // Hit 1 at frame 11025 stretched by 1.5 belongs at 16537.5, rounded to 16538. The peak is
        // searched for 20 ms (880 frames) to either side but has to lie within 1 ms (44 frames),
        // so a misplaced attack is found and reported with its distance.
        const int32_t Want = int32_t(std::lround(Hits[k] * Factor));
        const auto [At, Peak] = PeakNear(S, Want, 20 * Ms);
        EXPECT_NEAR(At, Want, Ms) << Label << " hit " << k;
        // One dB either way allows a peak of about 0.89 to 1.12 times the hit's level.
        EXPECT_NEAR(20 * std::log10(Peak / DrumHitLevel(int32_t(k))), 0.0, 1.0) << Label << " hit " << k;
    }
}

class NoLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A value-initialised table offers no factories. TearDown passes nullptr so that the tests
        // after this one do not run with the empty table.
        const TElastiqueFactories None{};
        InstallElastiqueFactories(&None);
    }
    void TearDown() override { InstallElastiqueFactories(nullptr); }
};

TEST(DrumStretcher, HitsLandAtTheirStretchedPositionsWithTheirPeaks)
{
    for (double Factor : {1.5, 0.75}) {
        TLoop L;
        const int32_t OldLength = L.S.Length;
        const int32_t x2 = Stretch(L.S, Factor);
        EXPECT_EQ(x2, L.S.Length - 1);
        // Rounding carries from slice to slice: a frame or two off the whole.
        EXPECT_NEAR(L.S.Length, OldLength * Factor, 2);
        ExpectHitsAt(L.S, L.Hits, Factor, Factor > 1 ? "longer" : "shorter");
        // The regions moved with their slices.
        ASSERT_EQ(L.S.RegionCount(), 8);
        for (int32_t k = 0; k < 8; ++k)
            EXPECT_NEAR(L.S.Regions[size_t(k)].SampleStart, L.Hits[size_t(k)] * Factor, 2);
    }
}

TEST(DrumStretcher, TheFillContinuesTheDecay)
{
    // In the gained time (past the source slice's length) the level follows the hit's decay:
    // neither silence nor a new attack, and falling at the hit's own rate (the fill alone,
    // stretched, would fall slower; a level held from the measured end would not fall).
    TLoop L;
    Stretch(L.S, 1.5);
    const int32_t Ms = int32_t(Rate / 1000);
    auto LevelDB = [&](int32_t Start, int32_t FromMs, int32_t ToMs) {
        return 20 * std::log10(PeakFromTo(L.S, Start + FromMs * Ms, Start + ToMs * Ms));
    };
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t Start = int32_t(std::lround(L.Hits[size_t(k)] * 1.5));
        // An exponential decay loses 8.686 dB (20 / ln 10) per time constant. At 280 ms, the
        // middle of the window, that is 3.5 constants or 30.4 dB below the burst's start; for a
        // hit of 0.8 it gives -2.9 - 30.4 = -33.3 dB. The wide tolerance leaves room for the
        // noise.
        const double WantDB = 20 * std::log10(0.9 * DrumHitLevel(k)) - 8.686 * 280 / DrumHitDecayMS;
        EXPECT_NEAR(LevelDB(Start, 260, 300), WantDB, 6.0) << "hit " << k;
        // The windows start 80 ms apart, one time constant, so the level has to drop by 8.686 dB
        // between them. Comparing two windows tests the slope separately from the absolute level
        // above.
        EXPECT_NEAR(LevelDB(Start, 240, 280) - LevelDB(Start, 320, 360), 8.686 * 80 / DrumHitDecayMS, 2.5)
            << "hit " << k;
    }
}

TEST(DrumStretcher, EveryFillAndEnvelopeModeKeepsLengthAndAttacks)
{
    // The loops count through the constants, so a mode added between the first and last is
    // covered, while one added after DF_Pogo or DE_Add needs a new upper bound.
    for (int32_t Fill = DF_None; Fill <= DF_Pogo; ++Fill)
        for (int32_t Env = DE_None; Env <= DE_Add; ++Env)
            for (bool Blur : {false, true}) {
                TLoop L;
                const int32_t x2 = Stretch(L.S, 1.5, Fill, Env, false, Blur);
                const std::string Label = "fill " + std::to_string(Fill) + " env " + std::to_string(Env) +
                                          (Blur ? " blur" : "");
                EXPECT_EQ(x2, L.S.Length - 1) << Label;
                EXPECT_NEAR(L.S.Length, 88200 * 1.5, 2) << Label;
                for (int32_t i = 0; i < L.S.Length; ++i)
                    ASSERT_TRUE(std::isfinite(L.S.GetSampleAt(i, 0)) && std::abs(L.S.GetSampleAt(i, 0)) <= 1)
                        << Label << " frame " << i;
                // With DE_None only the length, the end and the sample range are checked, not the
                // attacks.
                if (Env != DE_None)
                    ExpectHitsAt(L.S, L.Hits, 1.5, Label.c_str());
            }
}

TEST(DrumStretcher, AddingKeepsTheSourceUntilShortlyBeforeItsMeasuredEnd)
{
    // The measured end of a 250 ms slice lies 230 ms in; adding crossfades over its last 20 ms,
    // the crossfade mode from the end of the attack on.
    const TLoop Source;
    // 205 ms is 9040 frames. The adding mode starts its crossfade at 230 - 20 = 210 ms, so the
    // compared part stops 5 ms before it.
    const int32_t Kept = int32_t(Rate * 0.205);
    for (int32_t Env : {DE_Add, DE_Crossfade}) {
        TLoop L;
        Stretch(L.S, 1.5, DF_Stretch, Env);
        ASSERT_EQ(L.S.RegionCount(), 8);
        for (size_t k = 0; k < L.Hits.size(); ++k) {
            const int32_t Start = L.S.Regions[k].SampleStart;
            float Diff = 0;
            for (int32_t i = 0; i < Kept; ++i)
                for (int32_t c = 0; c < 2; ++c)
                    Diff = std::max(Diff, std::abs(L.S.GetSampleAt(Start + i, c) - Source.S.GetSampleAt(L.Hits[k] + i, c)));
            // Adding has to leave these frames bit for bit as they were, whereas the crossfade
            // must already have changed them; the second check proves that the comparison can see
            // a difference.
            if (Env == DE_Add)
                EXPECT_EQ(Diff, 0) << k;
            else
                EXPECT_GT(Diff, 1e-3) << k;
        }
    }
}

TEST(DrumStretcher, WithoutFillTheGainedTimeIsSilent)
{
    TLoop L;
    Stretch(L.S, 1.5, DF_None);
    const int32_t Slice = int32_t(Rate * 0.25);
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t Start = int32_t(std::lround(L.Hits[size_t(k)] * 1.5));
        // Shortly before the source slice ends there must still be sound, so the silence checked
        // next cannot come from a slice that was cut too early.
        EXPECT_GT(PeakFromTo(L.S, Start + Slice - 500, Start + Slice - 200), 0) << k;
        // A slice of 11025 frames grows to about 16537; the check stops 5 frames short because the
        // next attack may land a frame or two early through rounding.
        EXPECT_EQ(PeakFromTo(L.S, Start + Slice, Start + Slice * 3 / 2 - 5), 0) << k;
    }
}

TEST_F(NoLibrary, StretchFillsLeaveTheSourceAndSilence)
{
    // These two fills need the factories. Without them the result must match DF_None in the gained
    // time, with the length and the attacks still right.
    for (int32_t Fill : {DF_Stretch, DF_Pogo}) {
        TLoop L;
        Stretch(L.S, 1.5, Fill);
        EXPECT_NEAR(L.S.Length, 88200 * 1.5, 2);
        const int32_t Slice = int32_t(Rate * 0.25);
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t Start = int32_t(std::lround(L.Hits[size_t(k)] * 1.5));
            EXPECT_EQ(PeakFromTo(L.S, Start + Slice, Start + Slice * 3 / 2 - 5), 0) << Fill << " " << k;
        }
        ExpectHitsAt(L.S, L.Hits, 1.5, "no library");
    }
}

TEST(DrumStretcher, MixedTailsKeepTheLength)
{
    TLoop L;
    const int32_t x2 = Stretch(L.S, 1.5, DF_GrainEcho, DE_Crossfade, true);
    // With mixed tails the factor of 1.5 does not move the end: the slices stay on their old grid
    // and only their sound gets longer.
    EXPECT_EQ(x2, 88199);
    EXPECT_EQ(L.S.Length, 88200);
    // Each slice keeps its start; the tail of the one before runs over it.
    const int32_t Ms = int32_t(Rate / 1000);
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_NEAR(PeakNear(L.S, L.Hits[size_t(k)], 5 * Ms).first, L.Hits[size_t(k)], 1) << k;
    // The range stops one frame before the second hit, so its click cannot satisfy the check.
    EXPECT_GT(PeakFromTo(L.S, L.Hits[1] - 20 * Ms, L.Hits[1] - 1), 0);
}

TEST(DrumStretcher, AtFactorOneSlicesComeBackWithTheirEndsDeclickedOrLooped)
{
    // Two slices of 2000 frames, each de-clicked over its last 20 ms; without regions the
    // range is one slice, whose end crossfades into the frames before its middle.
    for (bool Loop : {false, true}) {
        TWAVSample S(1, WF_32F, 4000, true);
        S.FSmpRate = S.FOrigSmpRate = Rate;
        auto Source = [](int32_t i) { return float(0.5 * std::sin(0.01 * i) + 0.25); };
        for (int32_t i = 0; i < S.Length; ++i)
            S.SetSampleAt(i, 0, Source(i));
        TDrumStretcher D;
        D.StretchFactor = 1;
        D.PitchFactor = 1;
        if (Loop)
            D.CFLoop = 0.5;
        else
            for (int32_t At : {0, 2000})
                S.AddRegion("", At, MaxInt);
        D.Init(&S);
        int32_t x2 = S.Length - 1;
        D.Process(0, x2);
        ASSERT_EQ(x2, 3999);
        ASSERT_EQ(S.Length, 4000);
        // Without the loop the last 882 of a slice's 2000 frames are faded, leaving 1118 to
        // compare exactly; with it the first half of the range is untouched.
        const int32_t Kept = Loop ? 2000 : 2000 - int32_t(Rate * 0.02);
        for (int32_t i = 0; i < S.Length; ++i) {
            const int32_t InSlice = Loop ? i : i % 2000;
            float Want = Source(i);
            if (Loop && i >= Kept) {
                // At frame 3000 j is 1000, so the result is half of frame 3000 and half of frame
                // 1000. At 3999 it is almost wholly frame 1999, which lets the jump back to frame
                // 2000 join without a step.
                const int32_t j = 4000 - i;
                Want = Source(i) * float(j) / 2000 + Source(2000 - j) * (1 - float(j) / 2000);
            }
            if (InSlice < Kept || Loop) {
                ASSERT_NEAR(S.GetSampleAt(i, 0), Want, 1e-6) << Loop << " frame " << i;
            }
        }
        if (!Loop) {
            // The source is about 0.70 at frame 1999 and 0.63 at 3999, so values near zero here
            // come from the fade.
            for (int32_t End : {1999, 3999})
                EXPECT_NEAR(S.GetSampleAt(End, 0), 0, 1e-3) << End;
        }
    }
}

TEST(DrumStretcher, RoundingCarriesFromSliceToSlice)
{
    // Ten slices of 1001 frames by 1.5: each alone would round 1501.5 to 1502 (15020 in all);
    // the carry brings the whole close to 15015.
    TWAVSample S(1, WF_32F, 10010, true);
    S.FSmpRate = S.FOrigSmpRate = Rate;
    for (int32_t k = 0; k < 10; ++k) {
        AddDrumHit(S, k * 1001, 0.5f);
        S.AddRegion("", k * 1001, MaxInt);
    }
    // The returned end is inclusive: 15013 belongs to a length of 15014, one frame under the exact
    // 15015.
    EXPECT_EQ(Stretch(S, 1.5, DF_None), 15013);
    EXPECT_EQ(S.Length, 15014);
}

TEST(DrumStretcher, ShortSlicesAreOnlyResized)
{
    // Slices not longer than the 10 ms window get silence (or lose their end), then a de-click.
    TWAVSample S(1, WF_32F, 4 * 300, true);
    S.FSmpRate = S.FOrigSmpRate = Rate;
    // A constant level makes a fade or a filled gap show up directly. The window is 441 frames at
    // this rate, longer than a slice of 300.
    for (int32_t i = 0; i < S.Length; ++i)
        S.SetSampleAt(i, 0, 0.5f);
    for (int32_t k = 0; k < 4; ++k)
        S.AddRegion("", k * 300, MaxInt);
    EXPECT_EQ(Stretch(S, 2.0), 2399);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(S.GetSampleAt(k * 600, 0), 0.5f, 1e-3) << k;
        EXPECT_NEAR(S.GetSampleAt(k * 600 + 299, 0), 0.0f, 1e-3) << k; // de-clicked end
        EXPECT_EQ(PeakFromTo(S, k * 600 + 300, k * 600 + 599), 0) << k;
    }
}

TEST(DrumStretcher, PropertiesOfTheWholeSampleFollow)
{
    TLoop L;
    L.S.Tempo = 120;
    L.S.SetLoopPoints(0, L.S.Length - 1);
    Stretch(L.S, 1.5, DF_None);
    // Tempo is divided by the stretch factor: 120 / 1.5 = 80.
    EXPECT_DOUBLE_EQ(L.S.Tempo, 80);
    EXPECT_EQ(L.S.LoopRegion.SampleEnd, L.S.Length - 1);

    // A range in the middle: only its slices change, the rest moves along.
    TLoop M;
    M.S.Tempo = 120;
    TDrumStretcher D;
    D.FillMode = DF_None;
    D.StretchFactor = 2;
    D.PitchFactor = 1;
    // With this off the tempo must stay at 120 although the range doubles in length.
    D.UpdateProps = false;
    D.Init(&M.S);
    // Slices 2 and 3 cover frames 22050 to 44099. Doubled they end at 66149, and what follows
    // moves by 22050: hit 5 goes from 55125 to 77175, while hits 0 and 1 stay put.
    int32_t x2 = M.Hits[4] - 1;
    D.Process(M.Hits[2], x2);
    EXPECT_EQ(x2, M.Hits[2] + 2 * (M.Hits[4] - M.Hits[2]) - 1);
    EXPECT_DOUBLE_EQ(M.S.Tempo, 120);
    const int32_t Shift = M.Hits[4] - M.Hits[2];
    for (int32_t k : {0, 1, 5, 7})
        EXPECT_NEAR(PeakNear(M.S, M.Hits[size_t(k)] + (k > 2 ? Shift : 0), 40).first,
                    M.Hits[size_t(k)] + (k > 2 ? Shift : 0), 1)
            << k;
}

// Frequency from the zero crossings of frames x1..x2 of channel 0.
double Frequency(const TWAVSample& S, int32_t x1, int32_t x2)
{
    int32_t Crossings = 0;
    double First = -1, Last = -1;
    for (int32_t i = x1; i < x2; ++i) {
        const float a = S.GetSampleAt(i, 0), b = S.GetSampleAt(i + 1, 0);
        if (a <= 0 && b > 0) {
            // Interpolates the upward crossing between two frames: a = -0.1 and b = 0.3 give i +
            // 0.25. The first crossing only starts the span, so Crossings counts whole periods.
            // The range must hold at least two crossings, or the span divided by is 0.
            const double t = i + a / double(a - b);
            if (First < 0)
                First = t;
            else
                ++Crossings;
            Last = t;
        }
    }
    return Crossings * S.FSmpRate / (Last - First);
}

TEST(DrumStretcher, PitchFactorResamplesEachSlice)
{
    TWAVSample S(1, WF_32F, int32_t(Rate), true);
    S.FSmpRate = S.FOrigSmpRate = Rate;
    for (int32_t i = 0; i < S.Length; ++i)
        S.SetSampleAt(i, 0, float(0.5 * std::sin(2 * std::numbers::pi * 440 * i / Rate)));
    S.AddRegion("", 0, MaxInt);
    S.AddRegion("", S.Length / 2, MaxInt);
    TDrumStretcher D;
    D.StretchFactor = 1;
    D.PitchFactor = 2;
    D.Init(&S);
    int32_t x2 = S.Length - 1;
    D.Process(0, x2);
    EXPECT_EQ(S.Length, int32_t(Rate));
    // Both ranges keep clear of the join at frame 22050, where a break in phase could add or lose
    // a crossing. The length stays the same although the pitch doubles.
    EXPECT_NEAR(Frequency(S, 1000, 20000), 880, 880 * 0.01);
    EXPECT_NEAR(Frequency(S, 23000, 42000), 880, 880 * 0.01);
}

} // namespace
