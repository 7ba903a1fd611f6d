// The host's dispatcher in the program's graph, asked by the recorder plugin through the raw
// dispatcher slot.
#include "Units/host/engine/tests/BrivoHostRig.h"
#include "Units/host/BrivoPlugIntf.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/mixer/PluginPresetLinks.h"
#include "engine/channels/ChannelColors.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/TriggerQueue.h"
#include "platform/vcl/Application.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include <string>

namespace {

class BrivoHostDispatcher : public BrivoHostServices {
protected:
    // Pitch and levels are kept as whole 32-bit words, so one comparison covers the packed bytes,
    // including those a test doesn't name.
    struct TNoteSeen {
        int32_t Time, ID, Length, Key;
        uint32_t PitchWord, Levels;
        bool operator==(const TNoteSeen&) const = default;
    };
    // Looked up on each call, so it follows the song's current pattern.
    TNoteRecChannel& CurNotes() { return Rig.E.Patterns().GetPatNoteRecChan(Rig.E.Song().CurPatNum, false); }
    std::vector<TNoteSeen> NotesNow()
    {
        std::vector<TNoteSeen> Seen;
        for (int32_t I = 0; I < CurNotes().Count(); ++I) {
            const TNoteEvent& N = CurNotes().Note(I);
            uint32_t Word;
            // Copies four bytes starting at PitchOfs, so the fields packed behind it land in the
            // same word: pitch in the low byte, release in the third, colour in the top one.
            std::memcpy(&Word, &N.PitchOfs, 4);
            Seen.push_back({N.Time, N.ID, N.Length, N.NoteNum, Word, N.Levels.Word()});
        }
        return Seen;
    }
    // A block of notes as a plugin lays it out.
    struct TNotesBlock {
        // The items follow the header without a gap. The vector starts zeroed, so Flags is 0
        // unless a test sets it.
        explicit TNotesBlock(std::vector<TNoteParamsItem> Items) : Bytes(NotesParamsSize(int32_t(Items.size())))
        {
            Params().Count = int32_t(Items.size());
            std::memcpy(Bytes.data() + sizeof(TNotesParams), Items.data(), Items.size() * sizeof(TNoteParamsItem));
        }
        // Points into Bytes, so it is valid only as long as the block itself.
        TNotesParams& Params() { return *reinterpret_cast<TNotesParams*>(Bytes.data()); }
        std::vector<uint8_t> Bytes;
    };
};

TEST_F(BrivoHostDispatcher, TicksSplitIntoBarStepAndTick)
{
    TPublicChannel& C = RecorderChannel(1);
    // An independent split: whole bars below the time, then steps and ticks.
    auto Split = [](int64_t T) {
        // Floor is needed for times before zero: integer division would put -1 into bar 0, while
        // floor gives bar -1 with 383 ticks left over.
        const int64_t Bar = int64_t(std::floor(double(T) / 384));
        const int64_t In = T - Bar * 384;
        return std::array<int32_t, 3>{int32_t(Bar), int32_t(In / 24), int32_t(In % 24)};
    };
    for (int64_t T : {0, 384, -1, 383, -385, 100000, -384}) {
        // Filled with 7s so that a field the call doesn't write shows up. For 100000 the answer is
        // bar 260, step 6, tick 16.
        std::array<int32_t, 3> Got{7, 7, 7};
        EXPECT_EQ(Dispatch(C, 16, Ptr(Got.data()), T), 0);
        EXPECT_EQ(Got, Split(T)) << T;
    }
    std::array<int32_t, 3> Got{};
    Dispatch(C, 16, Ptr(Got.data()), -1);
    // Worked by hand, apart from Split: tick 383 of bar -1 is 15 steps of 24 ticks and 23 ticks
    // more.
    EXPECT_EQ(Got, (std::array<int32_t, 3>{-1, 15, 23}));
}

TEST_F(BrivoHostDispatcher, SongPositionsInBeatsAndMilliseconds)
{
    TPublicChannel& C = RecorderChannel(1);
    TSongState& Song = Rig.E.Song();
    Song.StoppedPos = 96;
    // Milliseconds in a minute divided by ticks in a minute.
    const double MSPerTick = 60000 / (Song.MixTempo * Song.PPQ);
    struct TCase {
        intptr_t Index;
        double In, Out;
    };
    // A multiplier other than 1 tells index 1, which is scaled by it, from index 2, which is not.
    Song.TempoMul = 0.5;
    const TCase Cases[] = {
        {0, 0, 1.0},
        {0, Song.SamplesPerTick * 48, 1.5},  // a sample offset
        {1, 0, 96 * MSPerTick * 0.5},
        {2, 0, 96 * MSPerTick},
        {9, 123, 123},
    };
    for (const TCase& K : Cases) {
        // The same double carries the sample offset in and the position out. At tick 96 the
        // position is beat 1.0, and an offset worth 48 ticks makes it 1.5.
        double D = K.In;
        Dispatch(C, 36, K.Index, Ptr(&D));
        EXPECT_DOUBLE_EQ(D, K.Out) << K.Index << " " << K.In;
    }
    double D = 0;
    Dispatch(C, 36, 3, Ptr(&D));
    // Index 3 answers from the output's sample count, not from the stopped position used above.
    EXPECT_DOUBLE_EQ(D, MixSamplesToMS(double(Song.GetOutputSamplePos())));

    // The selection: start and end like the mixing position; the answer says whether there is one.
    double Range[2] = {0, 0};
    EXPECT_EQ(Dispatch(C, 38, 0, Ptr(Range)), 0);
    Links->Selection = {192, 384};
    // At 96 ticks a beat, ticks 192 and 384 come back as beats 2 and 4.
    EXPECT_EQ(Dispatch(C, 38, 0, Ptr(Range)), 1);
    EXPECT_DOUBLE_EQ(Range[0], 2.0);
    EXPECT_DOUBLE_EQ(Range[1], 4.0);
}

TEST_F(BrivoHostDispatcher, NotesGoIntoTheChannelsPianoRollClippedToTheRange)
{
    TPublicChannel& C = RecorderChannel(1);
    // Notes of all channels can share a pattern's list; this ID marks the ones in this channel's
    // piano roll.
    const int32_t ID = C.RECEventID + PianoRollItemID;
    const int32_t Pat = Rig.E.Song().CurPatNum;
    constexpr int32_t PlainPitch = 0x400078;  // no pitch offset, the default release
    CurNotes().AddNoteEvent(0, ID, 48, 60, PlainPitch, DefaultNoteLevels);
    CurNotes().AddNoteEvent(120, ID, 48, 62, PlainPitch, DefaultNoteLevels);
    // Gives the pattern step data first, so that the null line after the call shows it was
    // removed.
    C.SSGrid.Lines.AllocPat(Pat);

    // Pan, velocity, cut-off, resonance; pitch in cents and the colour; keys past the piano.
    TNotesBlock Block({{24, 48, -64, 0.5f, 200, 3, 250, -1.0f, 0.5f},
                       {12, 24, 64, 1.0f, -5, 0, -30, 0.25f, 1.0f},
                       {30, 0, 0, 1.0f, 60, 0, 0, 0, 0},           // no length
                       {6, 12, 0, 1.0f, 60, 0, 50000, 0, 0}});     // pitch past the byte
    // For the first item the levels word is, from the low byte up, pan -64 as 0x00, velocity 0.5
    // as 0x40, cut-off -1 as 0x00 and resonance 0.5 as 0xC0, which makes 0xC0004000.
    Dispatch(C, 17, 0, Ptr(Block.Bytes.data()));
    EXPECT_EQ(C.SSGrid.Lines.Line(Pat), nullptr);  // the step data gives way to the notes
    // Notes come out by time, whatever their order in the block. The pitch byte is 0x78 plus a
    // tenth of the cents: 250 gives 0x91, -30 gives 0x75, and 50000 stops at 0xFF. Keys 200 and -5
    // stop at 124 and 0.
    EXPECT_EQ(NotesNow(), (std::vector<TNoteSeen>{
                              {0, ID, 48, 60, PlainPitch, DefaultNoteLevels},
                              {6, ID, 12, 60, 0x4000FF, 0x80808040},
                              {12, ID, 24, 0, 0x400075, 0x00A08080},
                              {24, ID, 48, 124, 0x03400091, 0xC0004000},
                              {120, ID, 48, 62, PlainPitch, DefaultNoteLevels},
                          }));

    // Into the editor's selection, clearing it first: notes past its end are cut or skipped.
    Links->NoteSelection = {100, 160};
    TNotesBlock Into({{0, 100, 0, 1.0f, 70, 0, 0, 0, 0}, {60, 10, 0, 1.0f, 71, 0, 0, 0, 0}});
    Into.Params().Flags = 3;
    Dispatch(C, 17, 0, Ptr(Into.Bytes.data()));
    std::vector<TNoteSeen> Now = NotesNow();
    // Item times count from the selection's start. The old note at 120 is cleared, the item at 0
    // lands on 100, and the one at 60 would land on 160, the selection's end, so it is skipped.
    // With the four notes before 100 that makes five.
    ASSERT_EQ(Now.size(), 5u);
    EXPECT_EQ(Now[4].Time, 100);
    // The length of 100 is cut to 60 so that the note ends at 160.
    EXPECT_EQ(Now[4].Length, 60);
    EXPECT_EQ(Now[4].Key, 70);
    EXPECT_EQ(Now[3].Time, 24);  // before the selection: kept
}

// A mixer slot has no piano roll of its own, so the target depends on the channels' Selected
// flags.
TEST_F(BrivoHostDispatcher, NotesFromAnEffectGoToTheFirstSelectedChannel)
{
    TPluginRack& Slot = RecorderSlot(2);
    TPublicChannel& Target = RecorderChannel(1);
    TChannelRack& Rack = Rig.E.Rack();
    // Clears the flag on every channel in the rack, so the first request finds no target whatever
    // was selected before.
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I)
        Rack.ChanList.GetChannel(I)->Selected = false;
    TNotesBlock Block({{0, 24, 0, 1.0f, 60, 0, 0, 0, 0}});
    Dispatch(Slot, 17, 0, Ptr(Block.Bytes.data()));
    EXPECT_EQ(CurNotes().Count(), 0);  // no channel selected: nowhere to go

    Target.Selected = true;
    Dispatch(Slot, 17, 0, Ptr(Block.Bytes.data()));
    ASSERT_EQ(CurNotes().Count(), 1);
    // The note carries the target channel's ID, not one of the slot that sent it.
    EXPECT_EQ(CurNotes().Note(0).ID, Target.RECEventID + PianoRollItemID);
    EXPECT_EQ(Dispatch(Slot, 17, 0, 0), 0);  // no block
}

TEST_F(BrivoHostDispatcher, WaitingMessagesAreHandledButInputStaysQueued)
{
    TPublicChannel& C = RecorderChannel(1);
    std::vector<UINT> Seen;
    // The handler writes to Seen, so the window is released below before Seen goes out of scope.
    HWND Wnd = AllocateHWnd([&](HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) {
        Seen.push_back(Msg);
        if (Msg == WM_APP)  // one handled message posts the next: the pump goes on
            PostMessage(W, WM_APP + 1, 0, 0);
        return DefWindowProc(W, Msg, WParam, LParam);
    });
    PostMessage(Wnd, WM_USER, 0, 0);
    PostMessage(Wnd, WM_KEYDOWN, 'A', 0);
    PostMessage(Wnd, WM_LBUTTONDOWN, 0, 0);
    PostMessage(Wnd, WM_APP, 0, 0);
    // The quit request must survive the pump too, with its exit code, or the program's own message
    // loop would never learn of it.
    PostQuitMessage(3);
    EXPECT_EQ(Dispatch(C, 11, 0, 0), 0);
    EXPECT_EQ(Seen, (std::vector<UINT>{WM_USER, WM_APP, WM_APP + 1}));

    std::vector<UINT> Left;
    TMsg Msg;
    // Takes out what the pump left, so these messages can't reach a later test. The loop stops at
    // the quit message, which comes after the posted input.
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        Left.push_back(Msg.message);
        if (Msg.message == WM_QUIT) {
            EXPECT_EQ(Msg.wParam, 3u);
            break;
        }
    }
    EXPECT_EQ(Left, (std::vector<UINT>{WM_KEYDOWN, WM_LBUTTONDOWN, WM_QUIT}));
    DeallocateHWnd(Wnd);
}

TEST_F(BrivoHostDispatcher, AutomationOfAParameterRangeTurnsToFloatsOrGoes)
{
    TPublicChannel& C = RecorderChannel(1);
    TSongState& Song = Rig.E.Song();
    // Parameter n has the event ID Base + n. The channel's own control lies 0x8000 below, which is
    // why Values shows it as -0x8000.
    const int32_t Base = C.GetRECEventID_Plugin();
    TCtrlRecChannel& Events = Song.GlobalCtrlEvents;
    for (int32_t Param = 0; Param < 4; ++Param)
        Events.AddEvent(Param, Base + Param, 1 << 20);
    Events.AddEvent(9, C.RECEventID, 1 << 20);  // the channel's own control, not a parameter
    auto Values = [&] {
        std::vector<std::pair<int32_t, int32_t>> V;
        for (int32_t I = 0; I < Events.Count(); ++I) {
            const auto& E = *static_cast<const TRecEvent*>(Events.Events(I));
            V.push_back({E.ID - Base, E.Value});
        }
        return V;
    };
    const uint32_t Scope = Song.Scan.ScanScope;
    // Event values are integers, so a float is stored as its bit pattern; the integer 1 << 20
    // turns into 1.0.
    const int32_t One = std::bit_cast<int32_t>(1.0f);

    Dispatch(C, 54, 1, 2);
    // Parameters 1 and 2 are converted; 0, 3 and the channel's own control keep their integers.
    EXPECT_EQ(Values(), (std::vector<std::pair<int32_t, int32_t>>{
                            {0, 1 << 20}, {1, One}, {2, One}, {3, 1 << 20}, {-0x8000, 1 << 20}}));
    // Parameter 2 is among those removed next, so the record of the last tweak must be reset to -1
    // with them.
    C.LastTweakedParamNum = 2;
    Dispatch(C, 8, 2, 100000);  // past the last parameter: up to it
    EXPECT_EQ(Values(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1 << 20}, {1, One}, {-0x8000, 1 << 20}}));
    EXPECT_EQ(C.LastTweakedParamNum, -1);
    // The scan scope is shared song state, so both operations have to leave it as they found it.
    EXPECT_EQ(Song.Scan.ScanScope, Scope);
}

TEST_F(BrivoHostDispatcher, PluginNotesStartAndReleaseVoicesOfTheirKey)
{
    TPublicChannel& C = RecorderChannel(1);
    TVoiceEngine& Voices = Rig.E.Voices();
    Voices.Mix.OutputOpen = true;
    // The index packs the key in its low bits and the colour from bit 16 up, here key 64 and
    // colour 3; the value is the velocity.
    Dispatch(C, 20, 64 | 3 << 16, 30);
    Dispatch(C, 20, 67, 120);
    {
        // The requests only queue triggers. The voices start when the queue is drained, which is
        // done under the mix lock.
        TPICriticalSectionLock Lock(Rig.E.Mix().MixLock);
        DrainTriggerQueue(Voices);  // as the mix routine does at its next tick
    }
    ASSERT_EQ(Voices.ActiveVoiceCount(), 2);
    // The order of the voices isn't relied on: the lower pitch belongs to key 64.
    const bool SoftFirst = Voices.Voice(0)->Levels.InitLevels.Pitch < Voices.Voice(1)->Levels.InitLevels.Pitch;
    TMixVoice& Soft = *Voices.Voice(SoftFirst ? 0 : 1);  // key 64
    TMixVoice& Loud = *Voices.Voice(SoftFirst ? 1 : 0);  // key 67
    EXPECT_EQ(Soft.ParentChannel, &C);
    EXPECT_EQ(Soft.Color, 3);
    EXPECT_LT(Soft.Levels.InitLevels.Vol, Loud.Levels.InitLevels.Vol);
    // Pitch is in cents, so three keys make 300.
    EXPECT_NEAR(Soft.Levels.InitLevels.Pitch - Loud.Levels.InitLevels.Pitch, -300, 1);

    // Release goes by key alone: the voice on 67 must play on.
    Dispatch(C, 21, 64, 0);
    EXPECT_EQ(Soft.MixState, MS_Released);
    EXPECT_EQ(Loud.MixState, MS_Playing);
}

TEST_F(BrivoHostDispatcher, TheApplicationsIdleHandlerRunsOnceWithoutWaiting)
{
    TPublicChannel& C = RecorderChannel(1);
    std::unique_ptr<TApplication> Own;
    // Application is a global that an earlier owner may have set, so one is made only when there
    // is none, and it then lives until the test ends.
    if (!Application)
        Own = std::make_unique<TApplication>(nullptr);
    ASSERT_NE(Application, nullptr);
    int32_t Idles = 0;
    Application->OnIdle = [&](TObject&, bool&) { ++Idles; };
    EXPECT_EQ(Dispatch(C, 59, 0, 0), 0);
    EXPECT_EQ(Idles, 1);
    // The handler refers to the local Idles, so it must not stay on an Application that outlives
    // the test.
    Application->OnIdle = nullptr;
    EXPECT_EQ(Dispatch(C, 59, 0, 0), 0);  // no handler: nothing to run
    EXPECT_EQ(Dispatch(C, 58, 0, 0), 0);  // no animation clock yet
}

// The program's own links: the plugin's picker opens with the plugin's mark and its parameter
// events as the target, and the same request closes it again.
TEST_F(BrivoHostDispatcher, APluginsPickerRequestTogglesTheProgramsPicker)
{
    TGuiServicesScope Services;
    TFontUnitScope Fonts;
    InitDispMetrics();
    FancyAnimationsLevel = 0;
    std::unique_ptr<TApplication> Own;
    if (!Application)
        Own = std::make_unique<TApplication>(nullptr);
    TPublicChannel& C = RecorderChannel(1);
    // Puts the real links back in place of the recording ones, since those would note the request
    // and open no picker.
    Host->Links = &Links->Engine;
    Dispatch(C, 57, 0, 1); // effects only
    ASSERT_NE(PlugListForm, nullptr);
    EXPECT_EQ(PlugListForm->List.Mode, 0);
    EXPECT_EQ(PlugListForm->List.Target, C.RECEventID + 0x8000);
    EXPECT_TRUE(PickerWirrowizing);
    Dispatch(C, 57, 0, 1);
    EXPECT_EQ(PlugListForm, nullptr);
    EXPECT_FALSE(PickerWirrowizing);
    // Messages left by the closing are handled while the application and the GUI services still
    // exist.
    PumpWindowMessages();
}

TEST_F(BrivoHostDispatcher, ParameterMenusMapTheirEntries)
{
    TPublicChannel& C = RecorderChannel(1);
    // The event of parameter 2, with the parameters starting 0x8000 above the channel's own event
    // ID.
    const int32_t Event = C.RECEventID + 0x8000 + 2;
    const int32_t OwnSDK = C.BrivoPlug->Info->SDKVersion;
    Dispatch(C, 0, 2, 3);
    // With SDK version 0 the same entry 3 is carried out as action 8. The real version is restored
    // before the state queries, so their 8 doesn't come from this.
    C.BrivoPlug->Info->SDKVersion = 0;
    Dispatch(C, 0, 2, 3);
    C.BrivoPlug->Info->SDKVersion = OwnSDK;
    EXPECT_EQ(Links->MenuActions, (std::vector<std::pair<int32_t, int32_t>>{{Event, 3}, {Event, 8}}));
    EXPECT_EQ(Dispatch(C, 1, 2, 3), 2) << "3 is always asked as 8";
    EXPECT_EQ(Links->MenuStates.back(), (std::pair<int32_t, int32_t>{Event, 8}));

    // Entry n is the menu's item n + 5, with its state.
    auto* Entry = reinterpret_cast<TParamMenuEntry*>(Dispatch(C, 18, 2, 12));
    ASSERT_NE(Entry, nullptr);
    // Entry 12 is item 17, which is R when A counts as 0; entry 3 below is item 8, I.
    EXPECT_STREQ(Entry->Name, "Item R");
    EXPECT_EQ(Entry->Flags, 0);
    Entry = reinterpret_cast<TParamMenuEntry*>(Dispatch(C, 18, 2, 3));
    ASSERT_NE(Entry, nullptr);
    EXPECT_STREQ(Entry->Name, "Item I");
    EXPECT_EQ(Entry->Flags, 2);
    // Entries past either end give 0 instead of a pointer, so a caller has to test the answer
    // before reading it.
    EXPECT_EQ(Dispatch(C, 18, 2, 15), 0);
    EXPECT_EQ(Dispatch(C, 18, 2, -1), 0);
}

TEST_F(BrivoHostDispatcher, InputsAndOutputsAreTheRoutingLists)
{
    TPluginRack& Slot = RecorderSlot(5);
    // Two sends into track 5 make its two inputs. Its single output, seen below, goes to track 0.
    Route(3, 5, true);
    Route(4, 5, true);
    Rig.E.Mixer().Track(3).Name = u"Drums";
    EXPECT_EQ(Dispatch(Slot, 50, 0, 0), 2);
    EXPECT_EQ(Dispatch(Slot, 50, 1, 0), 1);
    TTrackNameInfo Info{};
    EXPECT_EQ(Dispatch(Slot, 51, 0, Ptr(&Info)), 1);
    EXPECT_STREQ(Info.Name, "Drums");
    EXPECT_EQ(Info.Index, 3);
    // Valid input indices are 0 and 1 here, so 2 and -1 are both refused.
    EXPECT_EQ(Dispatch(Slot, 51, 2, Ptr(&Info)), 0);
    EXPECT_EQ(Dispatch(Slot, 51, -1, Ptr(&Info)), 0);
    EXPECT_EQ(Dispatch(Slot, 52, 0, Ptr(&Info)), 1);
    EXPECT_EQ(Info.Index, 0);

    TPublicChannel& C = RecorderChannel(100);
    EXPECT_EQ(Dispatch(C, 50, 0, 0), 0);
    EXPECT_EQ(Dispatch(C, 50, 1, 0), 103);
    EXPECT_EQ(Dispatch(C, 51, 0, Ptr(&Info)), 0);
    // For a channel the output index counts from its target track: 100 + 3 reaches track 103,
    // while index 4 is refused.
    EXPECT_EQ(Dispatch(C, 52, 3, Ptr(&Info)), 1);
    EXPECT_EQ(Info.Index, 103);
    EXPECT_EQ(Dispatch(C, 52, 4, Ptr(&Info)), 0);
}

TEST_F(BrivoHostDispatcher, HolderSettingsTextsAndUnknownIDs)
{
    TPublicChannel& C = RecorderChannel(1);
    Dispatch(C, 5, 0, 1);
    EXPECT_TRUE(C.WantMIDIIn);
    // The list is searched by the TDSPPlugin address, which need not equal the address of the
    // channel object.
    EXPECT_GE(Rig.E.Hosting().MIDIInPluginList.IndexOf(static_cast<TDSPPlugin*>(&C)), 0);
    Dispatch(C, 5, 0, 0);
    EXPECT_LT(Rig.E.Hosting().MIDIInPluginList.IndexOf(static_cast<TDSPPlugin*>(&C)), 0);
    Dispatch(C, 6, 0, 1);
    EXPECT_GE(Rig.E.Hosting().MIDITickPluginList.IndexOf(static_cast<TDSPPlugin*>(&C)), 0);
    Dispatch(C, 27, 0, 12);
    EXPECT_EQ(C.NumParams, 12);
    Dispatch(C, 30, 0, 256);
    EXPECT_EQ(C.Latency, 256);
    Dispatch(C, 35, 0, Ptr("Some-UID"));
    EXPECT_EQ(C.GetUID(), u"Some-UID");
    Dispatch(C, 23, 0, 0x336699);
    EXPECT_EQ(C.Color, NormalizeChannelColor(0x336699));

    // Channel names are made unique among the channels.
    TPublicChannel& Other = RecorderChannel(2);
    Dispatch(Other, 10, 0, Ptr("Lead"));
    // Other already has the name, so this channel must end up with a different one.
    Dispatch(C, 10, 0, Ptr("Lead"));
    EXPECT_EQ(Other.GetValidName(0), u"Lead");
    EXPECT_NE(C.GetValidName(0), u"Lead");

    // This text comes back in narrow characters, the one from operation 61 in UTF-16, so each
    // needs its own cast.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Dispatch(C, 29, 0, 0))), Utf16ToUtf8(ProgramFolder));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Dispatch(C, 61, 2, 0))), u"Info 2");
    EXPECT_NE(Dispatch(C, 24, 0, 0), 0);
    for (intptr_t ID : {39, 55, 62, -1, 1000})
        EXPECT_EQ(Dispatch(C, ID, 1, 1), 0) << ID;
    // Only the low 32 bits choose the operation.
    EXPECT_EQ(Dispatch(C, (intptr_t(1) << 32) | 27, 0, 5), 0);
    // Unknown operations answer 0 as well, so the changed parameter count is what shows that 27
    // was carried out.
    EXPECT_EQ(C.NumParams, 5);
}

TEST_F(BrivoHostDispatcher, MissingFilesAreWarnedAboutOncePerName)
{
    TPublicChannel& C = RecorderChannel(1);
    TPluginRack& Slot = RecorderSlot(2);
    const int32_t SlotColor = Slot.Color;
    TStringList& Warned = Rig.E.Hosting().MissingPluginWarnedList;
    Warned.Clear();
    // Four requests for the same name, from a channel and a slot in turn, must leave one entry in
    // the list.
    for (int32_t Round = 0; Round < 2; ++Round) {
        const auto* Found = reinterpret_cast<const char*>(Dispatch(C, 7, 1, Ptr("NoSuchSynth.dll")));
        // A file that isn't found gives an empty string, not null.
        EXPECT_STREQ(Found, "");
        Dispatch(Slot, 7, 1, Ptr("NoSuchSynth.dll"));
    }
    EXPECT_EQ(Warned.Count(), 1);
    EXPECT_EQ(C.Color, NormalizeChannelColor(0x4040B0));
    EXPECT_EQ(Slot.Color, SlotColor) << "a mixer slot keeps its colour";
    Dispatch(C, 7, 0, Ptr("OtherSynth.dll"));
    EXPECT_EQ(Warned.Count(), 1) << "without bit 0 nothing is shown";

    // Sample files missing while a project loads are listed once, by name.
    TStringList& Missing = Rig.E.Hosting().MissingPluginFileList;
    Missing.Clear();
    Dispatch(C, 14, 0, Ptr("/nowhere/Kick.wav"));
    EXPECT_EQ(Missing.Count(), 0) << "only while a project loads";
    // The flag is set by hand to stand for a project being loaded, and cleared before the check.
    Rig.E.Hosting().Song.Loading = true;
    Dispatch(C, 14, 0, Ptr("/nowhere/Kick.wav"));
    Dispatch(C, 14, 0, Ptr("/elsewhere/KICK.wav"));
    Dispatch(C, 14, 1, Ptr("/nowhere/Snare.wav"));
    Rig.E.Hosting().Song.Loading = false;
    // The two Kick paths differ in folder and case but count as one name, and the call with index
    // 1 adds nothing.
    EXPECT_EQ(Missing.Count(), 1);
}

TEST_F(BrivoHostDispatcher, WindowRequestsReachTheirHooks)
{
    TPublicChannel& C = RecorderChannel(1);
    Dispatch(C, 15, 1, 0);
    Dispatch(C, 15, 0, 0);
    // The first four bytes are the length, 3, low byte first. The 0x55 lies past it and must not
    // be passed on.
    const uint8_t SysEx[] = {3, 0, 0, 0, 0xF0, 0x7E, 0xF7, 0x55};
    Dispatch(C, 41, 2, Ptr(SysEx));
    Dispatch(C, 60, 0, Ptr("Mixdown"));
    // A null name is rendered as "Untitled".
    Dispatch(C, 60, 0, 0);
    Dispatch(C, 57, 4, 9);
    const std::u16string Target = TRecordingHostLinks::Num(C.RECEventID + 0x8000);
    // The hooks are listed in the order of the calls. Operation 15 passes its index plus 1, and
    // the picker's index 4 arrives as 132, which is 4 + 128, with the value 9 unchanged.
    EXPECT_EQ(Links->Hooks, (std::vector<std::u16string>{u"database 2", u"database 1", u"sysex 2: 240 126 247",
                                                          u"render Mixdown", u"render Untitled",
                                                          u"picker 132 9 " + Target}));
}

} // namespace
