#include "SampleLoadRig.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/DataFileLocating.h"

#include "Units/base/ProgramPaths.h"
#include "platform/vcl/SysUtils.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(ChannelSampleLoad, SameNameLoadsOnceUnlessReloaded)
{
    TSampleLoadRig R;
    WriteTestWAV(R.T.Path("a.wav"), 44100, 1000, TestTone);
    TPublicChannel& C = R.Rig.Add();
    LoadPublicChannelSample(R.Work, C, R.T.Path16("a.wav"), LS_UpdateVisual);
    EXPECT_EQ(R.Links.Decodes, 1);
    EXPECT_EQ(C.WAVSample->Length, 1000);
    EXPECT_EQ(C.WAVSample->SampleFileName, R.T.Path16("a.wav"));
    EXPECT_EQ(C.FileType, 0);
    EXPECT_TRUE(IsUsingFile(C, UpperCase(R.T.Path16("a.wav"))));
    EXPECT_FALSE(IsUsingFile(C, R.T.Path16("b.wav")));
    TPublicChannel& Other = R.Voices.AddSampler();
    ASSERT_NE(R.Voices.Start(R.Voices.Note(C, 60)), nullptr);
    ASSERT_NE(R.Voices.Start(R.Voices.Note(Other, 60)), nullptr);
    LoadPublicChannelSample(R.Work, C, R.T.Path16("a.wav"), LS_UpdateVisual);
    EXPECT_EQ(R.Links.Decodes, 1);
    EXPECT_EQ(R.Voices.Engine.ActiveVoiceCount(), 2);
    ReloadSample(R.Work, C);
    EXPECT_EQ(R.Links.Decodes, 2);
    EXPECT_EQ(C.WAVSample->SampleFileName, R.T.Path16("a.wav"));
    EXPECT_FALSE(R.Work.Loading);
    // The voice of the old sample goes before the new one is installed; others play on.
    ASSERT_EQ(R.Voices.Engine.ActiveVoiceCount(), 1);
    EXPECT_EQ(R.Voices.Engine.Voice(0)->ParentChannel, &Other);
}

TEST(ChannelSampleLoad, MissingFileKeepsItsStoredName)
{
    TSampleLoadRig R;
    DataFilePaths = TDataFilePaths();
    DataFilePaths.ExtraSearchFolders = {R.T.Path16("")};  // searched, and nothing found
    TPublicChannel& C = R.Rig.Add();
    const std::u16string Stored = u"%VelvonaData%Patches\\Gone\\kick.wav";
    LoadPublicChannelSample(R.Work, C, Stored, 0);
    EXPECT_TRUE(C.WAVSample->IsEmpty());
    EXPECT_EQ(C.WAVSample->SampleFileName, Stored);  // what the next save writes
    DataFilePaths = TDataFilePaths();
}

TEST(ChannelSampleLoad, SoundFontOnASamplerLoadsItsTemplateAndHandsTheFileOn)
{
    TSampleLoadRig R;
    vntest::TScopedOverride<std::u16string> Program(ProgramFolder, R.T.Path16("prog/"));
    std::ofstream(R.T.Path("piano.sf2")) << "x";
    TPublicChannel& C = R.Rig.Add();
    LoadPublicChannelSample(R.Work, C, R.T.Path16("piano.sf2"), LS_Dropped);
    ASSERT_EQ(R.Links.Calls.size(), 2u);
    EXPECT_EQ(R.Links.Calls[0], u"state " + R.T.Path16("prog/") + u"Data/System/SoundFontTrack.bst");
    EXPECT_EQ(R.Links.Calls[1], u"plugin " + R.T.Path16("piano.sf2"));

    // A channel that already is the player only gets the file.
    R.Links.Calls.clear();
    R.Links.Plugin = u"Brivo soundfont player";
    LoadPublicChannelSample(R.Work, C, R.T.Path16("piano.sf2"), LS_Dropped);
    EXPECT_EQ(R.Links.Calls, std::vector<std::u16string>{u"plugin " + R.T.Path16("piano.sf2")});
}

TEST(ChannelSampleLoad, DroppedLoopsOfAMinuteOrLessFitTheSong)
{
    struct TCase {
        int32_t Seconds;
        int32_t StretchMode, StretchTime;
    };
    // 60 s at 120 BPM is 120 beats: 120 x 96 x 48 / 24.
    const TCase Cases[] = {{60, 5, 23040}, {61, 0, 0}};
    for (const TCase& Case : Cases) {
        TSampleLoadRig R;
        WriteTestWAV(R.T.Path("loop.wav"), 1000, Case.Seconds * 1000, TestTone, 120);
        TPublicChannel& C = R.Rig.Add();
        LoadPublicChannelSample(R.Work, C, R.T.Path16("loop.wav"), LS_Dropped);
        EXPECT_EQ(C.StretchMode, Case.StretchMode) << Case.Seconds;
        EXPECT_EQ(C.StretchTime, Case.StretchTime) << Case.Seconds;
    }
}

TEST(ChannelSampleLoad, ChannelChangesThatReprocessTheSampleDoSoThroughTheWork)
{
    struct TCase {
        const char* Name;
        std::function<void(TPublicChannel&)> Change;
        bool Reprocessed;
    };
    const TCase Cases[] = {
        {"stretch time, not stretched", [](TPublicChannel& C) { C.SetStretchTime(384, true); }, false},
        {"stretch time, stretched",
         [](TPublicChannel& C) {
             C.StretchMode = 1;
             C.SetStretchTime(384, true);
         },
         true},
        {"to a sampler", [](TPublicChannel& C) { C.SetType(ChanType_Sampler); }, false},  // already one
        {"to an audio clip", [](TPublicChannel& C) { C.SetType(ChanType_AudioClip); }, true},
        {"to a bass synth", [](TPublicChannel& C) { C.SetType(ChanType_KV720); }, true},
        {"to a layer", [](TPublicChannel& C) { C.SetType(ChanType_Layer); }, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSampleLoadRig R;
        WriteTestWAV(R.T.Path("a.wav"), 44100, 2000, TestTone);
        TPublicChannel& C = R.Rig.Add();
        LoadPublicChannelSample(R.Work, C, R.T.Path16("a.wav"), 0);
        ASSERT_EQ(R.Work.CacheOwner, nullptr);
        Case.Change(C);
        // Reprocessing fetches the channel's source into the preview channel first.
        EXPECT_EQ(R.Work.CacheOwner == &C, Case.Reprocessed);
    }
}

TEST(ChannelSampleLoad, AChannelThatGoesIsNoLongerTheCachedSource)
{
    TSampleLoadRig R;
    WriteTestWAV(R.T.Path("a.wav"), 44100, 2000, TestTone);
    auto C = std::make_unique<TPublicChannel>(R.Rig.Rack, 0);
    LoadPublicChannelSample(R.Work, *C, R.T.Path16("a.wav"), 0);
    UpdateSample(R.Work, *C);
    ASSERT_EQ(R.Work.CacheOwner, C.get());
    C.reset();
    EXPECT_EQ(R.Work.CacheOwner, nullptr);
}

} // namespace
