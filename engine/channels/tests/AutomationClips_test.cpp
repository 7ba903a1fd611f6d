// Creating an automation clip for a control: the template channel, its range, its start level,
// what the links receive and the clip's place in the playlist.
#include "engine/channels/AutomationClips.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelStateFile.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PLClipLinks.h"
#include "engine/channels/PLClips.h"
#include "engine/channels/PatternLinks.h"
#include "engine/channels/RecordLinks.h"
#include "engine/channels/SampleLinks.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongRecording.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/tests/VoiceRig.h"
#include "Units/base/ProgramPaths.h"
#include "platform/win/CodePage.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The rack adds channels at the end; the template makes them automation clips.
class TAutoClipSampleLinks : public TSampleLinks {
public:
    explicit TAutoClipSampleLinks(TChannelRig& Rig) : Rig(Rig) {}
    // Appends whatever position is asked for, so with the rig's "Bass" at index 0 the first clip
    // created is channel 1.
    TPublicChannel* AddChannel(int32_t) override { return &Rig.Add(); }
    // Notes the path before deciding the result, so a failed read is recorded too. With
    // TemplateFound false it returns -1 and leaves the channel's type alone, which makes the
    // creating code set the type itself.
    int32_t ReadChannelState(TChannel& C, const std::u16string& FileName, int32_t&) override
    {
        States.push_back(FileName);
        if (TemplateFound)
            static_cast<TPublicChannel&>(C).SetType(ChanType_AutoClip, true);
        return TemplateFound ? ChannelStateRead : -1;
    }
    TChannelRig& Rig;
    bool TemplateFound = true;
    std::vector<std::u16string> States;
};

class TAutoClipLinks : public TPLClipLinks {
public:
    explicit TAutoClipLinks(TPICriticalSection& MixLock) : MixLock(MixLock) {}
    // A fixed length, unrelated to the envelope, so the Insert entry in the log shows 640 only if
    // the clip's length was taken from this call.
    int32_t GetPLClipLength(const TPLEvent&) override { return 640; }
    // A negative SelStart means no selection. Start and End are written even then, so the caller
    // has to go by the return value.
    bool GetTimeSelection(int32_t& Start, int32_t& End) override
    {
        Start = SelStart;
        End = SelEnd;
        return SelStart >= 0;
    }
    int32_t GetSongLength() override { return SongLength; }
    void InsertPLClipOnBestTrack(const TPLEvent& Clip, int32_t Time) override
    {
        Log("Insert " + std::to_string(Clip.ID) + " length " + std::to_string(Clip.Length) + " at " + std::to_string(Time));
    }
    void AfterEdition() override { Log("AfterEdition"); }
    int32_t FilterGroupNamed(const std::u16string& Name) override
    {
        Log("FilterGroup " + Utf16ToUtf8(Name));
        return 3;
    }
    void ShowFilterGroup(int32_t Group) override { Log("ShowFilterGroup " + std::to_string(Group)); }
    void AddControllerLink(int32_t From, int32_t To, const std::u16string& Formula) override
    {
        Log("Link " + std::to_string(From) + " -> " + std::to_string(To) + " [" + Utf16ToUtf8(Formula) + "]");
    }
    bool NoAutoInitControls() override { return NoInit; }
    bool AutoSelectChannels() override { return AutoSelect; }
    void SelectOnlyChannel(TPublicChannel& C) override { Log("SelectOnly " + std::to_string(C.ChanIndex)); }
    void RefreshChannelSettings(TPublicChannel&) override { Log("RefreshSettings"); }
    void RefreshProjectBrowser() override { Log("RefreshBrowser"); }
    void SelectPaintItem(const TPLEvent&) override {}
    // Each call, marked when it came under the mixer lock.
    void Log(const std::string& Call) { Calls.push_back(Call + (MixLock.IsHeldByCurrentThread() ? " (locked)" : "")); }

    TPICriticalSection& MixLock;
    int32_t SelStart = -1, SelEnd = -1, SongLength = 0;
    bool NoInit = false, AutoSelect = true;
    std::vector<std::string> Calls;
};

// The members are declared in dependency order: the work, mixer, values, patterns and clips hold
// references to those above them. Moving one up would hand its constructor an object that does not
// exist yet.
struct TAutoClipRig {
    TAutoClipRig()
    {
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        InstallEventValues(&Values);
        // The named channel takes index 0, so a bare item such as CI_Pan is already the full event
        // ID of its control: (0 << 16) + item.
        Voices.Rack.Add().SetName(u"Bass");
    }
    // The event values are installed through a global pointer, which is cleared here, before the
    // member it points to is destroyed.
    ~TAutoClipRig() { InstallEventValues(nullptr); }
    TSongState& Song() { return Voices.Rack.SongRig.Song; }
    TPublicChannel* Create(int32_t ID, bool AddToPlaylist, const std::u16string& Formula = {})
    {
        return CreateAutomationClip(Clips, Work, Values, Recording, ID, AddToPlaylist, Formula);
    }
    // The level is relative to the clip's range, not to the control's: 0 stands for its minimum
    // and 1 for its maximum. The envelope must have at least one point.
    static float StartLevel(const TPublicChannel& C) { return C.ACArticulator->Envelope->Points[0].Level; }

    TVoiceRig Voices;
    TAutoClipSampleLinks SampleLinks{Voices.Rack};
    TSampleWork Work{Voices.Engine, Voices.Rack.Rack, SampleLinks};
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Voices.Rack.Hosting, TrackLinks};
    TEventValueLinks ValueLinks;
    TEventValues Values{Voices.Rack.Rack, Mixer, ValueLinks};
    TRecordingPatternLinks PatLinks;
    TLFMsgHandler_MW VisMsgQueue{64};
    TSongPatterns Patterns{Song(), Voices.Mix(), PatLinks, VisMsgQueue};
    TRecordingRecordLinks RecLinks;
    TSongRecording Recording{Patterns, Voices.Rack.Rack, RecLinks};
    TAutoClipLinks ClipLinks{Voices.Mix().MixLock};
    TPLClips Clips{Voices.Rack.Rack, ClipLinks};
};

TEST(AutomationClips, RangeAndStartLevelFollowTheControl)
{
    // Min, Max and Value are fractions of the control's full span. For the tempo that span is 512
    // BPM in thousandths, counted from 10: 60 BPM gives (60 - 10) * 1000 / 512000.
    struct TCase {
        const char* What;
        int32_t Item;  // of channel 0, or a global ID
        double Min, Max, Value;
        int32_t CombineMode;
    } Cases[] = {
        // 60..180 BPM of the tempo's 10..522; the project's 140 BPM lies at two thirds.
        {"tempo", GlobalTempo, 50000.0 / 512000, 170000.0 / 512000, 130000.0 / 512000, 0},
        // The pitch range of 2 semitones either side of the middle, out of eight octaves.
        {"pitch", CI_Pitch, 0.5 - 2.0 / 96, 0.5 + 2.0 / 96, 0.5, 1},
        {"volume", CI_Vol, 0, 1, 10000.0 / 12800, 0},
        {"pan", CI_Pan, 0, 1, 0.5, 1},
    };
    for (const TCase& Case : Cases) {
        TAutoClipRig R;
        const int32_t ID = Case.Item == GlobalTempo ? GlobalTempo : Case.Item;
        TPublicChannel* C = R.Create(ID, false);
        ASSERT_TRUE(C) << Case.What;
        EXPECT_EQ(C->ChanType, ChanType_AutoClip);
        EXPECT_TRUE(C->IsPLClip);
        // The clip channel keeps its range in its own Pan and Vol levels, in steps of 1/12800. The
        // tempo gives 1250 and 4250; the pitch gives 6133.33 and 6666.67, rounded to 6133 and
        // 6667.
        EXPECT_EQ(C->IntLevels.Pan, int32_t(std::lround(Case.Min * 12800))) << Case.What;
        EXPECT_EQ(C->IntLevels.Vol, int32_t(std::lround(Case.Max * 12800))) << Case.What;
        // Where the control's value lies within the range: for the tempo (130 - 50) / (170 - 50) =
        // 2/3, for the volume 10000 / 12800 = 0.78125 because its range is the whole span.
        EXPECT_NEAR(TAutoClipRig::StartLevel(*C), (Case.Value - Case.Min) / (Case.Max - Case.Min), 1e-4) << Case.What;
        EXPECT_EQ(C->ACArticulator->CombineMode(), Case.CombineMode) << Case.What;
    }
}

TEST(AutomationClips, WhatTheRackLinksAndSettingsReceive)
{
    TAutoClipRig R;
    vntest::TTempFolder T;
    std::filesystem::create_directories(T.Path("prog/Data/System"));
    // The content does not matter, since the fake ReadChannelState never opens the file. The
    // override below is declared after the folder, so the program path is restored before the
    // folder goes away.
    std::ofstream(T.Path("prog/Data/System/AutoTrack.bst")) << "x";
    vntest::TScopedOverride<std::u16string> Program(ProgramFolder, T.Path16("prog/"));
    TPublicChannel* C = R.Create(CI_Vol, false, u"0.5*Tension(Input,10)");
    ASSERT_TRUE(C);
    EXPECT_EQ(C->ChanIndex, 1);
    EXPECT_EQ(R.SampleLinks.States, (std::vector<std::u16string>{T.Path16("prog/Data/System/AutoTrack.bst")}));
    EXPECT_EQ(C->FilterNum, 3);
    EXPECT_EQ(C->PluginName, u"Bass - Channel volume");
    // The group and the link are made under the mixer lock; the refreshes and the selection come
    // after it is released. 65536 is 1 << 16, item 0 of the new channel 1, and 0 is the volume of
    // channel 0.
    EXPECT_EQ(R.ClipLinks.Calls,
              (std::vector<std::string>{"FilterGroup Automation (locked)", "ShowFilterGroup 3 (locked)",
                                        "Link 65536 -> 0 [0.5*Tension(Input,10)] (locked)", "RefreshSettings",
                                        "SelectOnly 1", "RefreshBrowser"}));
    // The control's value is kept at time 0 of the song.
    ASSERT_EQ(R.Song().GlobalCtrlEvents.Count(), 1);
    // The count was asserted just above, so event 0 exists before the cast is used.
    const TRecEvent& E = *static_cast<const TRecEvent*>(R.Song().GlobalCtrlEvents.Events(0));
    EXPECT_EQ(E.Time, 0);
    EXPECT_EQ(E.ID, CI_Vol);

    // Hue steps of 77 degrees by the control: neighbouring controls look apart.
    TPublicChannel* Pan = R.Create(CI_Pan, false);
    EXPECT_NE(Pan->Color, C->Color);

    // Without the settings' initial value and automatic selection.
    TAutoClipRig Quiet;
    Quiet.ClipLinks.NoInit = true;
    Quiet.ClipLinks.AutoSelect = false;
    ASSERT_TRUE(Quiet.Create(CI_Vol, false));
    EXPECT_EQ(Quiet.Song().GlobalCtrlEvents.Count(), 0);
    // Counted from the end, the entry before the last is the settings refresh only when no
    // SelectOnly call stands between it and the browser refresh.
    EXPECT_EQ(Quiet.ClipLinks.Calls.end()[-2], "RefreshSettings");
}

TEST(AutomationClips, AMissingTemplateStillGivesAnAutomationClip)
{
    TAutoClipRig R;
    // The read now returns -1 and sets no type, so the type and the articulator expected below
    // must come from CreateAutomationClip.
    R.SampleLinks.TemplateFound = false;
    TPublicChannel* C = R.Create(CI_Vol, false);
    ASSERT_TRUE(C);
    EXPECT_EQ(C->ChanType, ChanType_AutoClip);
    ASSERT_TRUE(C->ACArticulator);
    EXPECT_NEAR(TAutoClipRig::StartLevel(*C), 10000.0 / 12800, 1e-6);
}

TEST(AutomationClips, PlacedOverTheSelectionOrFromThePosition)
{
    // Beats is the length in ticks over 96. The selection gives (1152 - 384) / 96 = 8 and the
    // song's end (3840 - 768) / 96 = 32. In the last case just 32 ticks remain, a third of a beat,
    // and the length is raised to 4 beats.
    struct TCase {
        int32_t SelStart, SelEnd, SongLength, Position;
        int32_t Start;
        double Beats;
    } Cases[] = {
        {384, 1152, 0, 0, 384, 8},     // the time selection
        {-1, -1, 3840, 768, 768, 32},  // from the position to the song's end
        {-1, -1, 800, 768, 768, 4},    // at least one bar
    };
    for (const TCase& Case : Cases) {
        TAutoClipRig R;
        R.ClipLinks.SelStart = Case.SelStart;
        R.ClipLinks.SelEnd = Case.SelEnd;
        R.ClipLinks.SongLength = Case.SongLength;
        R.Song().StoppedPos = Case.Position;
        TPublicChannel* C = R.Create(CI_Vol, true);
        ASSERT_TRUE(C);
        const TMEnvelope& Env = *C->ACArticulator->Envelope;
        // An assertion rather than an expectation, because point 1 is read next. The second point
        // marks the clip's end, so its time is the length in beats.
        ASSERT_EQ(Env.NumPoints(), 2);
        EXPECT_DOUBLE_EQ(Env.Point_GetTime(1), Case.Beats) << Case.Start;
        EXPECT_EQ(R.Clips.PaintItem.ID, C->RECEventID + PLClipItem);
        const std::vector<std::string>& L = R.ClipLinks.Calls;
        // The clip's ID is the new channel's event ID plus PLClipItem, the same ID the paint item
        // takes. The length is the one the fake GetPLClipLength returned.
        const std::string Insert = "Insert " + std::to_string(C->RECEventID + PLClipItem) + " length 640 at " +
                                   std::to_string(Case.Start) + " (locked)";
        // Searched for rather than compared as a whole list, since the group, link and refresh
        // calls are logged around it.
        EXPECT_NE(std::find(L.begin(), L.end(), Insert), L.end()) << Case.Start;
        EXPECT_NE(std::find(L.begin(), L.end(), "AfterEdition (locked)"), L.end());
    }
}

} // namespace
