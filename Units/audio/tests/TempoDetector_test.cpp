#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Units/audio/TempoDetector.h"
#include "Units/audio/WAV.h"
#include "testing/ProgressRecorder.h"
#include "Units/audio/tests/ClickTrack.h"

namespace {

// The beat tracker stands on aubio: its grid of marks lands on the clicks, but aubio's tracker
// locks only after a few seconds, so the tempo is held to 0.1 BPM on 30 s and more.
constexpr double TempoTolerance = 0.1;

int32_t ClickAt(double BPM, int Beat, double Rate = 44100, double FirstBeat = 0.25)
{
    return int32_t(Round((FirstBeat + Beat * 60 / BPM) * Rate));
}

} // namespace

TEST(TempoDetector, FindsTheTempoOfClickTracks)
{
    for (double BPM : {90.0, 97.0, 120.0, 140.0, 174.0}) {
        std::unique_ptr<TWAVSample> S(ClickTrack(BPM, 30));
        TTempoDetector D(S.get());
        ASSERT_NE(D.AufTakt, nullptr);
        vntest::TProgressRecorder Progress;
        D.Process(3);
        std::string Estimate;
        for (const std::string& Text : Progress.Texts())
            if (Text.rfind("First estimation: ", 0) == 0)
                Estimate = Text;
        EXPECT_NEAR(S->Tempo, BPM, TempoTolerance) << BPM;
        EXPECT_TRUE(S->IsTempoSynced);
        EXPECT_FALSE(S->IsTempoGuessed);
        // "First estimation: 120.000 BPM"
        ASSERT_EQ(Estimate.size(), 28u + (BPM >= 100)) << Estimate;
        EXPECT_NEAR(std::stod(Estimate.substr(18)), BPM, 1) << Estimate;
    }
}

TEST(TempoDetector, BeatsBecomeBarBeatRegionsFromTheAccentedBeat)
{
    // With the first click 0.4 s in, the grid's beat before it lies 0.1 s before the sample and
    // the last click a tenth of a beat before its end: every click is a beat, nothing else.
    struct TCase {
        int Accent;
        double FirstBeat;
    };
    for (const TCase& c : {TCase{0, 0.25}, TCase{2, 0.25}, TCase{0, 0.4}, TCase{1, 0.45}}) {
        std::unique_ptr<TWAVSample> S(ClickTrack(120, 20, 44100, c.Accent, c.FirstBeat));
        S->AddRegion("old", 100, 200);
        TTempoDetector D(S.get());
        D.Process(2);
        const int Clicks = int((20 - c.FirstBeat) / 0.5) + 1;
        ASSERT_EQ(S->RegionCount(), Clicks - c.Accent) << c.FirstBeat;
        EXPECT_NEAR(S->Tempo, 120, 0.01) << c.FirstBeat;
        EXPECT_EQ(S->Regions[0].Name, "001:01");
        EXPECT_EQ(S->Regions[0].Purpose, RP_Downbeat);
        EXPECT_EQ(S->Regions[1].Name, "001:02");
        EXPECT_EQ(S->Regions[1].Purpose, RP_Beat);
        EXPECT_EQ(S->Regions[5].Name, "002:02");
        for (int i = 0; i < S->RegionCount(); i++)
            EXPECT_NEAR(S->Regions[size_t(i)].SampleStart, ClickAt(120, c.Accent + i, 44100, c.FirstBeat), 0.002 * 44100)
                << c.FirstBeat << " " << i;
    }
}

TEST(TempoDetector, BeatMarksFollowAChangingTempo)
{
    // From 100 to 130 BPM over 30 s.
    const double Rate = 44100;
    TWAVSample S(1, WF_32F, int32_t(30 * Rate), true);
    std::vector<int32_t> Clicks;
    for (double t = 0.25; t < 29.9; t += 60 / (100 + t))
        Clicks.push_back(int32_t(Round(t * Rate)));
    for (int32_t At : Clicks)
        for (int32_t i = 0; i < 100; i++)
            S.SetSampleAt(At + i, 0, i % 2 ? -0.4f : 0.4f);
    TTempoDetector D(&S);
    D.Process(2);
    ASSERT_GE(S.RegionCount(), int32_t(Clicks.size()) - 3);
    const size_t First = size_t(int32_t(Clicks.size()) - S.RegionCount()); // the downbeat's click
    for (int32_t i = 0; i < S.RegionCount(); i++)
        EXPECT_NEAR(S.Regions[size_t(i)].SampleStart, Clicks[First + size_t(i)], 0.002 * Rate) << i;
    EXPECT_NEAR(S.Tempo, 115, 1);
}

TEST(TempoDetector, OnsetsBecomeRegionsAndTheFirstDownbeatIsSet)
{
    std::unique_ptr<TWAVSample> S(ClickTrack(100, 12, 48000, 1));
    TTempoDetector D(S.get());
    D.Process(1);
    // 100 BPM from 0.25 s: 20 clicks in 12 s.
    ASSERT_EQ(S->RegionCount(), 20);
    for (int i = 0; i < 20; i++)
        EXPECT_NEAR(S->Regions[size_t(i)].SampleStart, ClickAt(100, i, 48000), 0.002 * 48000) << i;

    std::unique_ptr<TWAVSample> T(ClickTrack(100, 12, 48000, 1));
    TTempoDetector E(T.get());
    E.Process(3);
    EXPECT_NEAR(T->GetFirstDownbeatPosition(), ClickAt(100, 1, 48000), 0.002 * 48000);
    EXPECT_NEAR(T->Tempo, 100, 0.5);
}

TEST(TempoDetector, ShortLoopIsFedUntilTheTrackerLocks)
{
    // Two seconds of 120 BPM, one bar: fed until an estimate exists; its beats, and its onsets,
    // stay inside the sample.
    for (int32_t Mode : {2, 1}) {
        std::unique_ptr<TWAVSample> S(ClickTrack(120, 2, 44100, 0, 0));
        TTempoDetector D(S.get());
        D.Process(Mode);
        EXPECT_NEAR(S->Tempo, 120, 0.5);
        ASSERT_EQ(S->RegionCount(), 4) << Mode;
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(S->Regions[size_t(i)].SampleStart, ClickAt(120, i, 44100, 0), 0.002 * 44100) << Mode;
    }
}

TEST(TempoDetector, WithoutTrackerOrSoundTheSampleStaysAsItIs)
{
    std::unique_ptr<TWAVSample> S(ClickTrack(120, 12));
    S->AddRegion("keep", 10, 20);
    {
        TTempoDetector D(S.get());
        D.AufTakt->DestroyInstance();
        D.AufTakt = nullptr; // as when the library is missing
        D.Process(2);
    }
    TWAVSample Silence(1, WF_16I, 44100 * 5, true);
    Silence.AddRegion("keep", 10, 20);
    TTempoDetector E(&Silence);
    E.Process(2);
    for (TWAVSample* T : {S.get(), &Silence}) {
        ASSERT_EQ(T->RegionCount(), 1);
        EXPECT_EQ(T->Regions[0].Name, "keep");
        EXPECT_EQ(T->Tempo, S->Tempo);
        EXPECT_FALSE(T->IsTempoSynced);
    }
}

TEST(TempoDetector, ReportsProgressEvery131072FramesAndTheFirstEstimateOnce)
{
    std::unique_ptr<TWAVSample> S(ClickTrack(120, 30));
    TTempoDetector D(S.get());
    vntest::TProgressRecorder Progress(vntest::TProgressRecorder::ClearText);
    D.Process(3);
    std::vector<int64_t> Positions;
    std::vector<std::string> Texts;
    for (const vntest::TProgressCall& C : Progress.Calls) {
        EXPECT_EQ(C.Obj, &D);
        EXPECT_EQ(C.Total, S->Length);
        if (C.Text.empty())
            Positions.push_back(C.Pos);
        else
            Texts.push_back(C.Text);
    }
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0].rfind("First estimation: ", 0), 0u);
    ASSERT_EQ(Positions.size(), 11u); // 30 s at 44100 Hz
    for (size_t i = 0; i < Positions.size(); i++)
        EXPECT_EQ(Positions[i], int64_t(i) * 131072);
}
