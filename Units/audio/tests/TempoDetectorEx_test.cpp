#include <gtest/gtest.h>

#include <memory>

#include "Units/audio/TempoDetectorEx.h"
#include "Units/audio/tests/ClickTrack.h"
#include "Units/audio/WAV.h"
#include "Units/base/Rounding.h"

TEST(TempoDetectorEx, FindsTheTempoOfClickTracksWithinATenthOfABPM)
{
    // 120, 140 and 174 lie above the search range: found at half, then doubled.
    for (double BPM : {90.0, 97.0, 120.0, 140.0, 174.0}) {
        std::unique_ptr<TWAVSample> S(ClickTrack(BPM, 12));
        TTempoDetectorEx D;
        D.Process(S.get());
        EXPECT_NEAR(D.Tempo, BPM, 0.1) << BPM;
        EXPECT_EQ(D.SpecWAVSample->Tempo, D.Tempo);
    }
}

TEST(TempoDetectorEx, ShortLoopIsAnalysedAsItsRepetitions)
{
    // Two seconds at 48 kHz: four beats of 120 BPM, repeated to reach ten seconds.
    std::unique_ptr<TWAVSample> S(ClickTrack(120, 2, 48000, -1, 0));
    TTempoDetectorEx D;
    D.Process(S.get());
    EXPECT_NEAR(D.Tempo, 120, 0.1);
    EXPECT_GE(D.SpecWAVSample->SamplesToMS(D.SpecWAVSample->Length), 11990);
}

TEST(TempoDetectorEx, DownbeatFollowsTheAccentedBeat)
{
    for (int Accent : {0, 1, 3}) {
        std::unique_ptr<TWAVSample> S(ClickTrack(100, 16, 44100, Accent));
        TTempoDetectorEx D;
        D.Process(S.get());
        ASSERT_NEAR(D.Tempo, 100, 0.1);
        // The first click lies at 0.25 s, beat 0.4167 of 100 BPM (plus the lead of 64 frames).
        EXPECT_NEAR(D.Downbeat, 0.25 * 100 / 60 + Accent, 0.02) << Accent;

        D.AdjustWAVSample(2);
        EXPECT_EQ(S->Tempo, D.Tempo);
        EXPECT_TRUE(S->IsTempoSynced);
        EXPECT_FALSE(S->IsTempoGuessed);
        EXPECT_EQ(S->GetFirstDownbeatPosition(), Round(S->BeatsToSamples(D.Downbeat, 120)));
    }
}

TEST(TempoDetectorEx, SilenceBeforeTheSamplePutsTheDownbeatJustAfterABarLine)
{
    std::unique_ptr<TWAVSample> S(ClickTrack(100, 16, 44100, 1));
    const int32_t OldLength = S->Length;
    const float FirstClick = S->GetSampleAt(Round(0.25 * 44100), 0);
    TTempoDetectorEx D;
    D.Process(S.get());
    D.AdjustWAVSample(1);
    EXPECT_EQ(S->Tempo, D.Tempo);
    // The downbeat near beat 1.42 moves to beat 4, 2 frames late.
    const int32_t Inserted = int32_t(Round(S->BeatsToSamples(4 - D.Downbeat, 120))) + 2;
    ASSERT_EQ(S->Length, OldLength + Inserted);
    EXPECT_EQ(S->GetPeakFromTo(0, Inserted - 1), 0);
    EXPECT_EQ(S->GetSampleAt(Inserted + Round(0.25 * 44100), 0), FirstClick);
    const double AccentAt = (Inserted + (0.25 + 0.6) * 44100) / S->BeatsToSamples(1, 120);
    EXPECT_NEAR(AccentAt, 4, 0.02);
    EXPECT_EQ(S->GetFirstDownbeatRegion(), MaxInt);
}

TEST(TempoDetectorEx, ShortSamplesGiveNoTempoAndNoDownbeatUnderTenSeconds)
{
    std::unique_ptr<TWAVSample> Short(ClickTrack(120, 0.9));
    TTempoDetectorEx D;
    D.Process(Short.get());
    EXPECT_EQ(D.Tempo, 0);
    EXPECT_EQ(D.Downbeat, 0);

    // Eight beats of 90 BPM (5.3 s): its repetition keeps the beat grid.
    std::unique_ptr<TWAVSample> Five(ClickTrack(90, 8 * 60 / 90.0, 44100, -1, 0));
    D.Process(Five.get());
    EXPECT_NEAR(D.Tempo, 90, 0.1);
    D.AdjustWAVSample(2);
    EXPECT_EQ(Five->Tempo, D.Tempo);
    EXPECT_EQ(Five->GetFirstDownbeatRegion(), MaxInt);
}
