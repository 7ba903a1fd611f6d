/*
 * Tests detecting a sample's tempo and fitting the channel's stretch time to it. The detection
 * tests write a WAV file, load it into a rack channel, preset the dialog's answer in
 * R.Links.TempoChoice and then run DetectTempo or AutoFit, so the choice must be set before the
 * call. The links record the choices and questions shown, and the undo test toggles the history
 * across the fitted value. The stretch settings test loads no sample and sets the channel's fields
 * directly.
 */
#include "SampleLoadRig.h"
#include "Units/base/QuickLFLists.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PatternLinks.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/TempoDetection.h"
#include "engine/channels/UndoHistory.h"
#include "engine/channels/UndoLinks.h"

#include <gtest/gtest.h>

namespace {

// Clicks of 5 ms at 70 BPM for 12 beats.
double ClickTrack70(int32_t i)
{
    // The division is exact, 2646000 / 70 = 37800 samples, so the clicks do not drift from 70 BPM.
    const int32_t Beat = 44100 * 60 / 70;
    return i % Beat < 220 ? 0.9 * std::sin(i * 0.7) : 0.0;
}

TEST(TempoDetection, RangeChoiceFoldsTheDetectedTempo)
{
    TSampleLoadRig R;
    WriteTestWAV(R.T.Path("click.wav"), 44100, 44100 * 60 / 70 * 12, ClickTrack70);
    TPublicChannel& C = R.Rig.Add();
    LoadPublicChannelSample(R.Work, C, R.T.Path16("click.wav"), 0);
    // The answer is 256 plus an index into the offered list, so 256 + 3 picks Choices[3]. The
    // track's 70 BPM lies below that range and is doubled to 140.
    R.Links.TempoChoice = 256 + 3;  // "100 to 200"
    EXPECT_TRUE(DetectTempo(R.Work, C, true));
    EXPECT_NEAR(C.WAVSample->Tempo, 140, 0.5);
    EXPECT_TRUE(C.WAVSample->IsTempoGuessed);
    // An assert, because the lines below index the list up to 8.
    ASSERT_EQ(R.Links.Choices.size(), 9u);
    EXPECT_EQ(R.Links.Choices[3], u"100 to 200");
    EXPECT_EQ(R.Links.Choices[8], u"No tempo");
    EXPECT_TRUE(R.Links.DialogText.starts_with(u"Tempo detection - "));
    ASSERT_EQ(R.Links.Questions.size(), 1u);
    EXPECT_TRUE(R.Links.Questions[0].starts_with(u"Tempo detection|The tempo for this sample has been detected as |"))
        << Utf16ToUtf8(R.Links.Questions[0]);
    EXPECT_NE(R.Links.Questions[0].find(u"| BPM.\r\rWould you like to set the project tempo"), std::u16string::npos);
}

TEST(TempoDetection, AutoFitAndCancel)
{
    TSampleLoadRig R;
    WriteTestWAV(R.T.Path("a.wav"), 44100, 44100, TestTone);
    TPublicChannel& C = R.Rig.Add();
    LoadPublicChannelSample(R.Work, C, R.T.Path16("a.wav"), 0);
    // An arbitrary nonzero value, so that a kept, a cleared and a refitted stretch can be told
    // apart.
    C.StretchTime = 777;

    R.Links.TempoChoice = 0;  // cancelled: the stretch stays
    EXPECT_FALSE(DetectTempo(R.Work, C, true));
    EXPECT_EQ(C.StretchTime, 777);

    R.Links.TempoChoice = 256 + 8;  // "No tempo": auto-fit clears the stretch
    AutoFit(R.Work, C);
    EXPECT_EQ(C.StretchTime, 0);
    EXPECT_EQ(C.WAVSample->Tempo, 0);
    EXPECT_TRUE(R.Links.Questions.empty());

    R.Links.TempoChoice = 256 + 7;  // the project tempo: a beat count of the sample's length
    AutoFit(R.Work, C);
    // One beat is 96 * 48 / 24 = 192 units of stretch time, so two beats would give 384.
    EXPECT_EQ(C.StretchTime, int32_t(std::lround(C.WAVSample->GetNumBeats() * 96 * 48 / 24)));
    EXPECT_GT(C.StretchTime, 0);
}

TEST(TempoDetection, AutoFitUndoesAndRedoes)
{
    TSampleLoadRig R;
    TSongState& Song = R.Rig.SongRig.Song;
    TRecordingPatternLinks PatLinks;
    TLFMsgHandler_MW VisMsgQueue{64};
    TSongPatterns Patterns{Song, R.Voices.Mix(), PatLinks, VisMsgQueue};
    TRecordingUndoLinks UndoLinks;
    TUndoHistory Undo{Patterns, R.Rig.Rack, UndoLinks, R.Rig.SongRig.Clock};
    WriteTestWAV(R.T.Path("a.wav"), 44100, 44100, TestTone);
    TPublicChannel& C = R.Rig.Add();
    LoadPublicChannelSample(R.Work, C, R.T.Path16("a.wav"), 0);
    C.StretchTime = 777;

    R.Links.TempoChoice = 256 + 7;  // the project tempo
    AutoFit(R.Work, C);
    const int32_t Fitted = C.StretchTime;
    // If the fit landed on 777, the undo and redo checks below would prove nothing.
    ASSERT_NE(Fitted, 777);
    ASSERT_NE(Undo.GetUndoItem(0), nullptr);
    EXPECT_EQ(Undo.GetUndoItem(0)->Name, C.GetValidName(0) + u" - detect tempo");
    Undo.UndoToggle();
    EXPECT_EQ(C.StretchTime, 777);
    // A second toggle redoes what the first one undid.
    Undo.UndoToggle();
    EXPECT_EQ(C.StretchTime, Fitted);
}

TEST(TempoDetection, StretchSettings)
{
    TSampleLoadRig R;
    TPublicChannel& C = R.Rig.Add();
    C.StretchMul = 10000;
    SetStretchTime(R.Work, C, 384, false);
    EXPECT_EQ(C.StretchTime, 384);
    EXPECT_FLOAT_EQ(C.StretchMulFactor, 2);
    EXPECT_TRUE(R.Links.StretchBeats.empty());  // no plugin to tell
    EXPECT_FALSE(IsStretched(C));               // no stretch mode
    EXPECT_EQ(IsTempoStretched(C), 0);
    C.StretchMode = 1;
    EXPECT_TRUE(IsStretched(C));
    EXPECT_EQ(IsTempoStretched(C), 1);
    EXPECT_TRUE(AnyChannelTempoStretched(R.Rig.Rack));
    // With the stretch mode back at 0 the file type alone decides, and the result is 2 instead of
    // 1.
    C.FileType = 2;  // a synth preset that renders its riff
    C.StretchMode = 0;
    EXPECT_EQ(IsTempoStretched(C), 2);

    C.ChanType = ChanType_Generator;
    SetStretchTime(R.Work, C, 384, false);
    // For a generator the same 384 is also passed on in beats, 384 / 192 = 2.
    EXPECT_EQ(R.Links.StretchBeats, std::vector<float>{2.0f});
}

} // namespace
