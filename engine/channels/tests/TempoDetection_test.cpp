#include "SampleLoadRig.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/TempoDetection.h"

#include <gtest/gtest.h>

namespace {

// Clicks of 5 ms at 70 BPM for 12 beats.
double ClickTrack70(int32_t i)
{
    const int32_t Beat = 44100 * 60 / 70;
    return i % Beat < 220 ? 0.9 * std::sin(i * 0.7) : 0.0;
}

TEST(TempoDetection, RangeChoiceFoldsTheDetectedTempo)
{
    TSampleLoadRig R;
    WriteTestWAV(R.T.Path("click.wav"), 44100, 44100 * 60 / 70 * 12, ClickTrack70);
    TPublicChannel& C = R.Rig.Add();
    LoadPublicChannelSample(R.Work, C, R.T.Path16("click.wav"), 0);
    R.Links.TempoChoice = 256 + 3;  // "100 to 200"
    EXPECT_TRUE(DetectTempo(R.Work, C, true));
    EXPECT_NEAR(C.WAVSample->Tempo, 140, 0.5);
    EXPECT_TRUE(C.WAVSample->IsTempoGuessed);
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
    EXPECT_EQ(C.StretchTime, int32_t(std::lround(C.WAVSample->GetNumBeats() * 96 * 48 / 24)));
    EXPECT_GT(C.StretchTime, 0);
}

} // namespace
