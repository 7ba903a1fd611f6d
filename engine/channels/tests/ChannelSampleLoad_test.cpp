/*
 * Checks how files get into a channel: samples, instruments, rendered presets and soundfonts,
 * loaded by name, dropped or chosen in a dialog. A test builds a TSampleLoadRig, writes small
 * files into its folder and passes R.Work with a channel to the load functions. The outcome is
 * read from the channel's fields and from R.Links, which records decodes, plugin calls and state
 * calls. The last two tests follow R.Work.CacheOwner, the channel whose source is cached for
 * reprocessing. Globals such as DataFilePaths must be put back before a test ends, or later tests
 * would see them.
 */
#include "SampleLoadRig.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/DataFileLocating.h"

#include "Units/base/AllTools_Progress.h"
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
    // The upper-cased path still matches, so the comparison of file names ignores case.
    EXPECT_TRUE(IsUsingFile(C, UpperCase(R.T.Path16("a.wav"))));
    EXPECT_FALSE(IsUsingFile(C, R.T.Path16("b.wav")));
    // A second channel with its own voice shows whether a reload ends just the voices of C or
    // silences the whole engine.
    TPublicChannel& Other = R.Voices.AddSampler();
    ASSERT_NE(R.Voices.Start(R.Voices.Note(C, 60)), nullptr);
    ASSERT_NE(R.Voices.Start(R.Voices.Note(Other, 60)), nullptr);
    // The name is the one already held, so nothing is decoded and both voices play on.
    LoadPublicChannelSample(R.Work, C, R.T.Path16("a.wav"), LS_UpdateVisual);
    EXPECT_EQ(R.Links.Decodes, 1);
    EXPECT_EQ(R.Voices.Engine.ActiveVoiceCount(), 2);
    // ReloadSample decodes although the name is unchanged, which takes the count from 1 to 2.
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
    // DataFilePaths is global and has no scoped override here. It starts from defaults so that the
    // one folder set below is the only extra place searched.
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
    // The template's path is built from ProgramFolder, so pointing it into the test folder makes
    // the expected call below predictable. The override ends with the test.
    vntest::TScopedOverride<std::u16string> Program(ProgramFolder, R.T.Path16("prog/"));
    std::ofstream(R.T.Path("piano.sf2")) << "x";
    TPublicChannel& C = R.Rig.Add();
    LoadPublicChannelSample(R.Work, C, R.T.Path16("piano.sf2"), LS_Dropped);
    ASSERT_EQ(R.Links.Calls.size(), 2u);
    // Order matters: the template state turns the sampler into the player first, and only then is
    // there a plugin to hand the soundfont to.
    EXPECT_EQ(R.Links.Calls[0], u"state " + R.T.Path16("prog/") + u"Data/System/SoundFontTrack.bst");
    EXPECT_EQ(R.Links.Calls[1], u"plugin " + R.T.Path16("piano.sf2"));

    // A channel that already is the player only gets the file.
    R.Links.Calls.clear();
    // With this as the channel's plugin the template call drops out and one plugin call is left.
    R.Links.Plugin = u"Brivo soundfont player";
    LoadPublicChannelSample(R.Work, C, R.T.Path16("piano.sf2"), LS_Dropped);
    EXPECT_EQ(R.Links.Calls, std::vector<std::u16string>{u"plugin " + R.T.Path16("piano.sf2")});
}

// The limit is inclusive: 60 s gets stretch mode 5 and a stretch time, while 61 s leaves both
// fields at 0.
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
        // At 1000 frames a second, Seconds * 1000 frames last exactly Seconds; the final 120 is
        // the tempo written with the loop.
        WriteTestWAV(R.T.Path("loop.wav"), 1000, Case.Seconds * 1000, TestTone, 120);
        TPublicChannel& C = R.Rig.Add();
        LoadPublicChannelSample(R.Work, C, R.T.Path16("loop.wav"), LS_Dropped);
        EXPECT_EQ(C.StretchMode, Case.StretchMode) << Case.Seconds;
        EXPECT_EQ(C.StretchTime, Case.StretchTime) << Case.Seconds;
    }
}

// An XI instrument of 100 8-bit frames named Name, with a loop over frames 10..59 of Type.
void WriteTestXI(const std::string& Path, uint8_t Type, const std::string& Name)
{
    std::string B = "Extended Instrument:";
    // Zero fill brings the header to a fixed 296 bytes, so the fields appended below land at their
    // offsets whatever the length of the text above.
    B.resize(296, '\0');
    // Appends the low Bytes bytes of V, lowest first: 100 in four bytes becomes 64 00 00 00 in
    // hex.
    auto LE = [&](uint32_t V, int Bytes) {
        for (int b = 0; b < Bytes; ++b)
            B += char((V >> (8 * b)) & 0xFF);
    };
    LE(1, 2);
    // Frame count, loop start and loop length: 10 + 50 ends the loop before frame 60.
    LE(100, 4), LE(10, 4), LE(50, 4);
    // The braces list six separate characters, so the zeros are kept; a string literal would end
    // at its first zero.
    B += std::string{0, 0, char(Type), 0, 0, 0};
    // Padding before cutting gives exactly 22 characters for a name of any length: "violins" is
    // followed by 15 spaces. The test expects the channel name without them.
    B += (Name + std::string(22, ' ')).substr(0, 22);
    B += std::string(100, char(1));
    std::ofstream(Path, std::ios::binary) << B;
}

TEST(ChannelSampleLoad, InstrumentsNameTheChannelAndSetItsLoop)
{
    struct TCase {
        uint8_t Type;
        bool Loading;
        bool Looped;
        int32_t Length;  // a ping-pong loop is played unfolded
        bool CutsItself;
    };
    // The unfolded length fits 100 + 48: the way back through the 50-frame loop leaves out its two
    // end frames, which would otherwise sound twice.
    const TCase Cases[] = {
        {0, false, false, 100, false},
        {1, false, true, 100, true},
        {2, false, true, 148, true},
        {1, true, false, 100, false},  // a project keeps the channel's own loop
    };
    for (const TCase& Case : Cases) {
        TSampleLoadRig R;
        WriteTestXI(R.T.Path("Strings.xi"), Case.Type, "violins");
        TPublicChannel& C = R.Rig.Add();
        std::vector<std::string> Texts;
        // The callback stores the global progress text as it stands at each report. Texts is
        // declared before the override, so it outlives the callback that refers to it.
        vntest::TScopedOverride<TThreadProgressCallback> Progress(
            ThreadProgressCallback, [&](void*, int64_t, int64_t) { Texts.push_back(ThreadProgressText); });
        // Starting from false means that a loop found afterwards came from the instrument, and
        // that the project case shows the channel's own setting surviving.
        C.WAVSample->Looped = false;
        R.Work.Loading = Case.Loading;
        LoadPublicChannelSample(R.Work, C, R.T.Path16("Strings.xi"), 0);
        const int32_t T = Case.Type;
        EXPECT_EQ(C.FileType, 1);
        EXPECT_EQ(C.WAVSample->Length, Case.Length) << T;
        EXPECT_EQ(C.GetValidName(0), u"violins") << T;
        EXPECT_EQ(C.WAVSample->Looped, Case.Looped) << T;
        // A looped instrument gives the channel a cut number and makes it cut by that same number.
        // Without a loop both stay 0, so the equality below holds in every case.
        EXPECT_EQ(C.CutNum > 0, Case.CutsItself) << T;
        EXPECT_EQ(C.CutByNum, C.CutNum) << T;
        ASSERT_FALSE(Texts.empty());
        // The loading text carries the file name in lower case, although the file was written as
        // "Strings.xi".
        EXPECT_EQ(Texts.front(), "Loading: strings.xi");
        EXPECT_TRUE(ThreadProgressText.empty());  // the progress ends with the load
    }
}

// The preset is unreadable on purpose: the kind is still set to 2 and the text still shown, but
// the sample stays empty. The text must be cleared after a failed render too. It shows the name
// without extension, in its own case.
TEST(ChannelSampleLoad, RenderedKindsShowTheirNameWhileRendering)
{
    TSampleLoadRig R;
    std::ofstream(R.T.Path("Acid Bass.syn")) << "not a preset";
    TPublicChannel& C = R.Rig.Add();
    std::vector<std::string> Texts;
    vntest::TScopedOverride<TThreadProgressCallback> Progress(
        ThreadProgressCallback, [&](void*, int64_t, int64_t) { Texts.push_back(ThreadProgressText); });
    LoadPublicChannelSample(R.Work, C, R.T.Path16("Acid Bass.syn"), 0);
    EXPECT_EQ(C.FileType, 2);
    EXPECT_TRUE(C.WAVSample->IsEmpty());
    ASSERT_FALSE(Texts.empty());
    EXPECT_EQ(Texts.front(), "Rendering: Acid Bass");
    EXPECT_TRUE(ThreadProgressText.empty());
}

TEST(ChannelSampleLoad, OpenDialogLoadsTheChosenFilesFromTheChannelOn)
{
    TSampleLoadRig R;
    WriteTestWAV(R.T.Path("a.wav"), 44100, 1000, TestTone);
    WriteTestWAV(R.T.Path("b.wav"), 44100, 2000, TestTone);
    WriteTestWAV(R.T.Path("c.wav"), 44100, 3000, TestTone);
    // This channel sits before the one the dialog is opened for. It must stay empty, which shows
    // that loading begins at From and not at the top of the rack.
    R.Rig.Add();
    TPublicChannel& From = R.Rig.Add();
    TPublicChannel& Next = R.Rig.Add();
    LoadPublicChannelSample(R.Work, From, R.T.Path16("a.wav"), 0);

    // Chosen is still empty here, which the rig treats as a cancel. The dialog starts at the
    // current file and the old 1000 frames stay.
    OpenSampleDialog(R.Work, From);  // cancelled
    EXPECT_EQ(R.Links.DialogStart, R.T.Path16("a.wav"));
    EXPECT_EQ(From.WAVSample->Length, 1000);

    // Two files fill two consecutive channels in the order chosen: b.wav goes to From and c.wav to
    // Next.
    R.Links.Chosen = {R.T.Path16("b.wav"), R.T.Path16("c.wav")};
    OpenSampleDialog(R.Work, From);
    EXPECT_EQ(From.WAVSample->Length, 2000);
    EXPECT_EQ(Next.WAVSample->Length, 3000);
    EXPECT_TRUE(R.Rig.Rack.ChanList.GetChannel(0)->WAVSample->IsEmpty());
}

TEST(ChannelSampleLoad, AnimationPluginCountsWhenTheGUIAnimates)
{
    struct TCase {
        int32_t Level, ChanType, PluginType;
        const char16_t* ID;
        bool Loaded;
    };
    // The first two rows put the limit between levels 1 and 2. The others have level 3 and each
    // break one further condition: channel type, plugin type or plugin ID.
    const TCase Cases[] = {
        {2, ChanType_Generator, PluginType_Native, u"Brivo Dance", true},
        {1, ChanType_Generator, PluginType_Native, u"Brivo Dance", false},
        {3, ChanType_Sampler, PluginType_Native, u"Brivo Dance", false},
        {3, ChanType_Generator, PluginType_None, u"Brivo Dance", false},
        {3, ChanType_Generator, PluginType_Native, u"Brivo Lantern", false},
    };
    for (const TCase& Case : Cases) {
        TSampleLoadRig R;
        // A plain sampler comes first, so the search has to look past channel 0.
        R.Rig.Add();
        TPublicChannel& C = R.Rig.Add();
        C.ChanType = Case.ChanType;
        C.PluginType = Case.PluginType;
        R.Links.Plugin = Case.ID;
        R.Links.AnimationLevel = Case.Level;
        EXPECT_EQ(IsAnimationPluginLoaded(R.Work), Case.Loaded) << Case.Level << " " << Case.ChanType;
        C.PluginType = PluginType_None;  // the channel frees no plugin it never opened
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
             // The mode is set directly, without a setter, so that only SetStretchTime can cause
             // the reprocessing.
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
        // A plain load leaves no cache owner. Without this check an owner left by the load would
        // be mistaken for the effect of the change.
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
    // Made outside the rig's own list so that the test decides when the channel is destroyed.
    auto C = std::make_unique<TPublicChannel>(R.Rig.Rack, 0);
    LoadPublicChannelSample(R.Work, *C, R.T.Path16("a.wav"), 0);
    UpdateSample(R.Work, *C);
    // The channel has to be the owner first; otherwise the null check after its destruction would
    // prove nothing.
    ASSERT_EQ(R.Work.CacheOwner, C.get());
    C.reset();
    EXPECT_EQ(R.Work.CacheOwner, nullptr);
}

} // namespace
