/*
 * Tests the service that reads and writes values by event ID, across channels, mixer tracks,
 * effect slots, plugin parameters and song-wide settings. An ID names the owner and the item, and
 * the flags passed with it choose between reading and writing and add side effects such as
 * refreshing controls, recording, undo steps or marking the project. Tests call SetEventValue and
 * then look at the returned value, at the object that owns the item and at what the recording
 * links received. Others cover ranges and their cache, names, value texts and the removal of IDs
 * by a scan. Each test builds its own rig, so values do not carry over.
 */
#include "EventValuesRig.h"
#include "Units/base/QuickLFLists.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PatternLinks.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/UndoHistory.h"
#include "engine/channels/UndoLinks.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXTrackLevels.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A normalised write takes 0..65536 and spreads it over the item's own range.
constexpr int32_t WriteNorm = EV_Write | EV_Normalised;

int32_t ValueID(int32_t Chan, int32_t Item) { return (Chan << 16) + Item; }
// An envelope item has the target in steps of 256 and the field in the low byte: target 1, field 3
// lies 259 above CI_Env.
int32_t EnvID(int32_t Chan, int32_t Target, int32_t Field) { return ValueID(Chan, CI_Env + Target * 256 + Field); }

TEST(EventValues, NormalisedWriteReadRangeAndUpdateOverEveryKindOfItem)
{
    TEventValuesRig R;
    TPublicChannel& C = R.Chan(2);
    TFXTrack& T3 = R.Mixer.Track(3);
    struct TCase {
        const char* What;
        int32_t ID, Input, Stored, Min, Max;
        bool Centred;
        // Checks that the write reached the value derived from the item; left empty where a row
        // has no such check.
        std::function<bool()> Updated;
    };
    // Taken before any write, because the attack and track gain rows only check that the derived
    // value has changed.
    const float OldAttackStep = C.WAVSample->Envelopes.VolEnv().AttackStep;
    const float OldTrackGain = T3.GoalVolT.LVol;
    // Stored is the lower end plus the input's share of the span: for pitch, 49152 is three
    // quarters, so -4800 + 7200 = 2400. An input of 52429 on 0..16000 gives 12800, which is a gain
    // of 1. The chord's value 3 is held as 1 in the ArpChord field, so reading has to convert it
    // back.
    const TCase Cases[] = {
        {"channel volume", ValueID(2, CI_Vol), 32768, 6400, 0, 12800, false,
         [&] { return C.Levels.Vol == LevelCurve(0.5f); }},
        {"channel panning", ValueID(2, CI_Pan), 65536, 12800, 0, 12800, true, nullptr},
        {"channel pitch", ValueID(2, CI_Pitch), 49152, 2400, -4800, 4800, true, nullptr},
        {"filter type selector", ValueID(2, CI_FType), 65536, 7, 0, 7, false, nullptr},
        {"gate", ValueID(2, CI_GateTime), 0, 450, 450, 1447, false, nullptr},
        {"arpeggio chord", ValueID(2, CI_ArpChord), 65536, 3, 0, 3, false, [&] { return C.ArpChord == 1; }},
        {"echo panning", ValueID(2, 513), 32768, 12800, 0, 25600, true, nullptr},
        {"velocity tracking to cut-off", ValueID(2, CI_Track + 1), 0, -256, -256, 256, false,
         [&] { return C.TrackLevels[0].Amounts[1] == -256; }},
        {"volume attack", EnvID(2, 1, 3), 65536, 65536, 100, 65536, false,
         [&] { return C.WAVSample->Envelopes.VolEnv().AttackStep != OldAttackStep; }},
        {"pitch envelope amount", EnvID(2, 4, 8), 0, -2400, -2400, 2400, false, nullptr},
        {"track volume", FXEventID(3, 0, FXItemVol), 65536, 16000, 0, 16000, false,
         [&] { return T3.GoalVolT.LVol != OldTrackGain; }},
        {"track panning", FXEventID(3, 0, FXItemPan), 32768, 0, -6400, 6400, true, nullptr},
        {"stereo separation", FXEventID(3, 0, FXItemStereoSep), 0, -64, -64, 64, true, nullptr},
        {"send to master", FXEventID(3, 0, FXItemSend + 0), 52429, 12800, 0, 16000, false,
         [&] { return T3.RouteItems.empty() || T3.RouteItems[0].Vol == 1.0f; }},
        {"EQ band 2 gain", FXEventID(3, 0, FXItemEQ + 1), 65536, 1800, -1800, 1800, false, nullptr},
        {"slot mix level", FXEventID(3, 2, FXItemSlotMixLevel), 32768, 6400, 0, 12800, false,
         [&] { return T3.PluginsT[2]->GoalMixVol == 0.5f; }},
        {"main volume", GlobalMainVol, 52429, 12800, 0, 16000, false, [&] { return R.Values.MainVolume == 1.0f; }},
        {"swing", GlobalSwing, 32768, 64, 0, 128, false, [&] { return R.SongRig.Song.SwingAmount == 64; }},
        {"main pitch", GlobalMainPitch, 0, -1200, -1200, 1200, true, [&] { return R.Rack.MasterPitch == -1200; }},
        {"tempo", GlobalTempo, 0, 10000, 10000, 522000, false,
         [&] { return R.SongRig.Song.ProjectTempo == 10000 && R.SongRig.Song.PlayTempo == 10.0f; }},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.What);
        EXPECT_EQ(R.Values.SetEventValue(K.ID, K.Input, WriteNorm), K.Stored);
        // The 0 passed here is ignored on a read; the result must equal what the write returned.
        EXPECT_EQ(R.Values.SetEventValue(K.ID, 0, EV_Read), K.Stored);
        int32_t Min = 0, Max = 0;
        const int32_t Flags = R.Values.GetEventRange(K.ID, Min, Max);
        EXPECT_EQ(Min, K.Min);
        EXPECT_EQ(Max, K.Max);
        EXPECT_EQ((Flags & EF_Centred) != 0, K.Centred);
        if (K.Updated) {
            // Runs after the read and the range query, so it also shows that neither of them
            // disturbed the written state.
            EXPECT_TRUE(K.Updated());
        }
    }
    // Main volume's level curve ends exactly.
    R.Values.SetEventValue(GlobalMainVol, 0, EV_Write);
    // An exact comparison on purpose: the bottom of the curve must be true silence, not a very
    // small gain.
    EXPECT_EQ(R.Values.MainVolume, 0.0f);
}

TEST(EventValues, IDsThatChangeNothing)
{
    TEventValuesRig R;
    const int32_t Vol = R.Chan(0).IntLevels.Vol;
    struct TCase {
        int32_t ID, Result;
    };
    // Two outcomes are kept apart. An owner that is missing gives NoEventID, while an ID that
    // leads to no known item hands back the value it was given.
    const TCase Cases[] = {
        {ValueID(3, CI_Vol), NoEventID},                       // no channel 3
        {ValueID(0, CI_PluginParam + 1), NoEventID},           // no native plugin
        {FXEventID(1, 1, FXItemPluginParam), NoEventID},      // an empty slot
        {0x40000003, 1234},                                    // between main pitch and tempo
        {0x40000006, 1234},
        {0x50010000, 1234},
        {0x18000000, 1234},
        {-5, 1234},
        {ValueID(0, 519), 1234},                                // an item no table lists
        {FXEventID(105, 0, FXItemVol), 1234},                 // beyond the table's tracks
        {FXEventID(2, 10, FXItemSlotEnable), 1234},            // beyond a track's slots
        {FXEventID(2, 10, FXItemPluginParam), 1234},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.ID);
        EXPECT_EQ(R.Values.SetEventValue(K.ID, 1234, EV_Write | EV_Modified), K.Result);
    }
    EXPECT_EQ(R.Chan(0).IntLevels.Vol, Vol);
    // A channel or plugin that is not there leaves the project unmarked.
    EXPECT_EQ(R.SongRig.Posts.ProjectChangedCount, 9);
}

TEST(EventValues, EnabledSwitchFollowsTheMiddleOfTheNormalisedRange)
{
    TEventValuesRig R;
    TPublicChannel& C = R.Chan(1);
    // 20000 lies below the middle, 32768, and switches the channel off; 40000 lies above it and
    // switches it on.
    R.Values.SetEventValue(ValueID(1, CI_Enabled), 20000, WriteNorm);
    EXPECT_FALSE(C.ChanEnabled);
    // Switching the channel off must also release the voices it is playing.
    EXPECT_TRUE(R.ValueLinks.Has("ReleaseChannelVoices"));
    R.Values.SetEventValue(ValueID(1, CI_Enabled), 40000, WriteNorm);
    EXPECT_TRUE(C.ChanEnabled);
    EXPECT_EQ(R.Values.SetEventValue(ValueID(1, CI_Enabled), 0, EV_Read), 1);
}

TEST(EventValues, PlainWritesStayInsideTheRange)
{
    TEventValuesRig R;
    // Without EV_Normalised the number is taken as the item's own value and limited to its range,
    // so 500 becomes the top, 103, and -3 becomes 0.
    EXPECT_EQ(R.Values.SetEventValue(ValueID(0, CI_FXTrack), 500, EV_Write), 103);
    EXPECT_EQ(R.Chan(0).TargetFXTrack(), 103);
    EXPECT_EQ(R.Values.SetEventValue(ValueID(0, CI_FType), -3, EV_Write), 0);
}

TEST(EventValues, PluginParametersGoToTheNativePlugin)
{
    TEventValuesRig R;
    TParamPlug& ChanPlug = GiveParamPlugin(R.Chan(1));
    TParamPlug& SlotPlug = GiveParamPlugin(*R.Mixer.Track(5).PluginsT[3]);
    // Any nonzero number would do: the parameter write below must bring the counter back to 0.
    R.Chan(1).SDCounter = 77;
    EXPECT_EQ(R.Values.SetEventValue(ValueID(1, CI_PluginParam + 2), 999, EV_Write | EV_PassOn), 999);
    EXPECT_EQ(ChanPlug.Params[2], 999);
    // The plugin gets the caller's flags unchanged, EV_PassOn included.
    EXPECT_EQ(ChanPlug.LastFlags, EV_Write | EV_PassOn);
    EXPECT_EQ(R.Chan(1).SDCounter, 0);
    EXPECT_EQ(R.Values.SetEventValue(FXEventID(5, 3, FXItemPluginParam + 0), 5, EV_Write), 5);
    EXPECT_EQ(SlotPlug.Params[0], 5);
    // The plugin has parameters 0 to 3, so index 4 is the first one refused.
    EXPECT_EQ(R.Values.SetEventValue(FXEventID(5, 3, FXItemPluginParam + 4), 5, EV_Write), NoEventID);
    EXPECT_EQ(R.Values.GetEventIDFlags(FXEventID(5, 3, FXItemPluginParam + 1)), EF_Centred);
    EXPECT_EQ(R.Values.GetEventIDFlags(ValueID(1, CI_PluginParam + 0)), 0);
}

TEST(EventValues, ControlRefreshHintAndModifiedMark)
{
    TEventValuesRig R;
    const int32_t Vol = FXEventID(4, 0, FXItemVol);
    // The track's range goes up to 16000, but the hint below is measured against 12800, the level
    // at which the label is empty.
    R.Values.SetEventValue(Vol, FXUnityLevel, EV_Write | EV_UpdateControl | EV_ShowHint | EV_Modified);
    R.Values.SetEventValue(Vol, 6400, EV_Write | EV_UpdateControl);
    R.Values.SetEventValue(ValueID(0, CI_Pitch), -150, EV_Write | EV_ShowHint);
    R.Values.SetEventValue(ValueID(0, CI_GateTime), 1447, EV_Write | EV_ShowHint);
    // A read can show a hint too, with the current tempo and not the 0 passed in.
    R.Values.SetEventValue(GlobalTempo, 0, EV_Read | EV_ShowHint);
    // For one write the order is refresh, label, hint. The second write asks for no hint, and the
    // last three ask for no refresh, so those lines are absent.
    const std::vector<std::string> Expected = {
        "Refresh 21001FC0 12800",
        "Label 4 ''",
        "Hint Volume 12800/12800",
        "Refresh 21001FC0 6400",
        "Label 4 '-12.7'",
        "HintText Channel pitch: -150 cents",
        "HintText Gate: Off",
        "HintText Tempo: " + TRecordingEventValueLinks::U8(TSongState::GetTempoText(140)),
    };
    EXPECT_EQ(R.ValueLinks.Calls, Expected);
    // Five calls were made, and the first alone carried EV_Modified.
    EXPECT_EQ(R.SongRig.Posts.ProjectChangedCount, 1);
}

TEST(EventValues, TweaksMoveTheLastTweakedIDsAndEndGlides)
{
    TEventValuesRig R;
    TRecordingPatternLinks PatLinks;
    TLFMsgHandler_MW VisMsgQueue{64};
    TSongPatterns Patterns{R.SongRig.Song, R.SongRig.Mix, PatLinks, VisMsgQueue};
    TRecordingUndoLinks UndoLinks;
    // Must exist before the first tweak, as the undo steps checked below are read from it.
    TUndoHistory Undo{Patterns, R.Rack, UndoLinks, R.SongRig.Clock};
    const int32_t A = ValueID(0, CI_Vol), B = ValueID(1, CI_Pan);
    // Both knobs start with a glide in progress, so that the effect of EV_KeepGlide can be told
    // from a normal tweak.
    R.Glides.Goals = {{A, 100}, {B, 200}};
    R.ValueLinks.Learning = true;
    R.Values.SetEventValue(A, 0, EV_Write | EV_Tweak);
    R.Values.SetEventValue(B, 0, EV_Write | EV_Tweak | EV_KeepGlide);
    // A read that carries EV_Tweak counts as a tweak as well. Here it must offer an undo step
    // while the last and previous IDs stay on the two knobs before it.
    R.Values.SetEventValue(GlobalTempo, 0, EV_Read | EV_Tweak | EV_NotLastTweaked);
    EXPECT_EQ(R.Values.LastTweakedID, B);
    EXPECT_EQ(R.Values.PrevTweakedID, A);
    EXPECT_EQ(R.Glides.Goals.count(A), 0u);
    EXPECT_EQ(R.Glides.Goals.count(B), 1u);
    // Each tweaked knob offered its step, the newest first.
    for (int32_t I = 0; I < 3; ++I)
        ASSERT_NE(Undo.GetUndoItem(I), nullptr);
    EXPECT_EQ(Undo.GetUndoItem(0)->KnobID, GlobalTempo);
    EXPECT_EQ(Undo.GetUndoItem(1)->KnobID, B);
    EXPECT_EQ(Undo.GetUndoItem(2)->KnobID, A);
    // The ID must be handed over while the mixer lock is held.
    EXPECT_TRUE(R.ValueLinks.Has("MultiLink " + TRecordingEventValueLinks::Hex(A) + " locked"));
    EXPECT_TRUE(R.ValueLinks.Has("StartOnInput"));

    // While a project loads a tweak leaves no trace.
    R.ValueLinks.Calls.clear();
    R.Hosting.Song.Loading = true;
    // Neither the last tweaked ID nor the list of calls may change, so playback is not started and
    // no link is learnt.
    R.Values.SetEventValue(GlobalSwing, 0, EV_Write | EV_Tweak);
    EXPECT_EQ(R.Values.LastTweakedID, B);
    EXPECT_TRUE(R.ValueLinks.Calls.empty());
}

TEST(EventValues, RecordingFlags)
{
    TEventValuesRig R;
    TSongState& Song = R.SongRig.Song;
    const int32_t ID = ValueID(1, CI_Vol);
    R.ValueLinks.Recording = true;
    // Chosen to differ from the pattern's start position set next, so that a wrong time source
    // would show in the recorded events.
    Song.SongPos = 480;
    Song.PatternTable[size_t(Song.CurPatNum)].ReadStartTickPos = 960;

    R.Values.SetEventValue(ID, 5000, EV_Write | EV_Tweak);
    // EV_SongPosTime stamps the event with the song position, 480, in place of the record time
    // used for the first one.
    R.Values.SetEventValue(ID, 6000, EV_Write | EV_Tweak | EV_SongPosTime);
    ASSERT_EQ(Song.RecCtrlEvents.Count(), 2);
    EXPECT_EQ(Song.RecCtrlEvents.Event(0).Time, Song.GetRecordTime());
    EXPECT_EQ(Song.RecCtrlEvents.Event(0).Value, 5000);
    EXPECT_EQ(Song.RecCtrlEvents.Event(1).Time, 480);
    EXPECT_EQ(Song.RecStartOfs, 960);  // refreshed before the value was recorded

    // The value before the first tweak is recorded at time 0, once.
    R.Values.SetEventValue(ID, 7000, EV_Write | EV_InitValue);
    R.Values.SetEventValue(ID, 8000, EV_Write | EV_InitValue);
    ASSERT_EQ(Song.GlobalCtrlEvents.Count(), 1);
    EXPECT_EQ(Song.GlobalCtrlEvents.Event(0).Time, 0);
    // 6000 was the value in force just before the write of 7000. The later write of 8000 finds the
    // ID recorded already and adds nothing.
    EXPECT_EQ(Song.GlobalCtrlEvents.Event(0).Value, 6000);
    EXPECT_EQ(Song.RecCtrlEvents.Count(), 2);  // 0x200 alone appends nothing

    // Each list holds an ID once; recording at the song position overrides nothing.
    const int32_t Other = FXEventID(2, 0, FXItemPan);
    // Runs twice so that a list which failed to check for an ID it already holds would end up with
    // duplicates.
    for (int32_t I = 0; I < 2; ++I) {
        R.Values.SetEventValue(ID, 1, EV_Write | EV_RecordedList);
        R.Values.SetEventValue(Other, 1, EV_Write | EV_RecordedList | EV_SongPosTime);
    }
    EXPECT_EQ(R.Values.RecordedIDs, (std::vector<int32_t>{ID, Other}));
    // The pan was recorded with EV_SongPosTime, so it appears in the first list but not in this
    // one.
    EXPECT_EQ(R.Values.OverriddenIDs, (std::vector<int32_t>{ID}));

    // Not recording: nothing is appended.
    R.ValueLinks.Recording = false;
    R.Values.SetEventValue(ID, 1, EV_Write | EV_Tweak | EV_InitValue);
    EXPECT_EQ(Song.RecCtrlEvents.Count(), 2);
}

TEST(EventValues, RangeCache)
{
    TEventValuesRig R;
    int32_t Min, Max;
    R.Values.GetEventRange(ValueID(0, CI_Enabled), Min, Max);
    EXPECT_EQ(Min, 0);
    EXPECT_EQ(Max, 1);
    // A parameter that answers one value still gets a span of one; an insertion that lost a
    // race returns the winner's record.
    GiveParamPlugin(R.Chan(1));
    // The plugin's answer is the same for both ends, 0, so the upper one is raised to 1 and the
    // range keeps a width.
    R.Values.GetEventRange((1 << 16) + CI_PluginParam, Min, Max);
    EXPECT_EQ(Min, 0);
    EXPECT_EQ(Max, 1);
    const TEventRange Won = R.Values.RangeCache.Insert({GlobalSwing, 0, 999, 0});
    // The second insertion offers a maximum of 5 but gets 999 back, as the record already in the
    // cache is kept.
    EXPECT_EQ(R.Values.RangeCache.Insert({GlobalSwing, 0, 5, 0}).Max, Won.Max);
    // One entry each for the enabled switch, the plugin parameter and the swing; the repeated
    // insertion added none.
    EXPECT_EQ(R.Values.RangeCache.Count(), 3);
}

TEST(EventValues, ScanDeletesAndRewritesStoredIDs)
{
    TEventValuesRig R;
    const int32_t Gone = ValueID(1, CI_Vol), Kept = ValueID(2, CI_Pan);
    // The order matters: Kept is tweaked first and so ends up as the previous ID, with Gone as the
    // last one.
    R.Values.SetEventValue(Kept, 0, EV_Read | EV_Tweak | EV_RecordedList);
    R.Values.SetEventValue(Gone, 0, EV_Read | EV_Tweak | EV_RecordedList);
    int32_t Min, Max;
    // Asking for the ranges puts both IDs into the cache, so the checks at the end have something
    // to lose and something to keep.
    R.Values.GetEventRange(Gone, Min, Max);
    R.Values.GetEventRange(Kept, Min, Max);
    R.SongRig.Song.Scan.DeleteEventIDsEverywhere(ValueID(1, 0), ValueID(1, 0xFFFF));
    // The deleted ID is cleared and the previous one does not move up to take its place.
    EXPECT_EQ(R.Values.LastTweakedID, NoEventID);
    EXPECT_EQ(R.Values.PrevTweakedID, Kept);
    EXPECT_EQ(R.Values.RecordedIDs, (std::vector<int32_t>{Kept}));
    EXPECT_EQ(R.Values.OverriddenIDs, (std::vector<int32_t>{Kept}));
    TEventRange Range;
    EXPECT_FALSE(R.Values.RangeCache.Find(Gone, Range));
    EXPECT_TRUE(R.Values.RangeCache.Find(Kept, Range));
}

TEST(EventValues, AutomationPathNeitherAllocatesNorLocksAMutex)
{
    TEventValuesRig R;
    const int32_t IDs[] = {ValueID(0, CI_Vol), ValueID(1, CI_Pan), ValueID(2, CI_Pitch), EnvID(2, 1, 5),
                           FXEventID(7, 0, FXItemVol), FXEventID(7, 0, FXItemSend), FXEventID(7, 0, FXItemEQ + 9),
                           GlobalMainVol};
    int32_t Min, Max;
    for (int32_t ID : IDs)
        R.Values.GetEventRange(ID, Min, Max);
    {
        vntest::AudioThreadScope Audio;
        // Seventeen inputs from 0 to 65536 inclusive. The last one leaves each item at the top of
        // its range, which the checks after the scope rely on.
        for (int32_t V = 0; V <= 65536; V += 4096)
            for (int32_t ID : IDs) {
                R.Values.SetEventValue(ID, V, WriteNorm);
                R.Values.GetEventRange(ID, Min, Max);
            }
    }
    EXPECT_EQ(R.Chan(0).IntLevels.Vol, 12800);
    EXPECT_EQ(R.Mixer.Track(7).Vol, 16000);
}

TEST(EventValues, Names)
{
    TEventValuesRig R;
    R.Chan(1).SetName(u"Kick");
    GiveParamPlugin(R.Chan(1));
    GiveParamPlugin(*R.Mixer.Track(2).PluginsT[0]).Params[0] = 0;
    struct TCase {
        int32_t ID;
        std::string Name, Long;
    };
    // The short name describes the item and the long one puts its owner in front. Channel 4095,
    // track 106 and slot 12 lie outside what exists and get an "Omni" owner with an empty name,
    // whereas channel 9 is reported as unknown.
    const TCase Cases[] = {
        {0x40000003, "Unknown event (#40000003)", "Unknown event (#40000003)"},
        {ValueID(9, CI_Vol), "Unknown event (#00090000)", "Unknown event (#00090000)"},
        {NoEventID, "Invalid event ID", "Invalid event ID"},
        {ValueID(1, CI_Enabled), "Mute / solo", "Kick - Mute / solo"},
        {ValueID(4095, CI_Vol), "Channel volume", "Omni -  - Channel volume"},
        {ValueID(1, CI_Track + 16), "Tracking to panning", "Keyboard tracking Kick - Tracking to panning"},
        {EnvID(1, 1, 3), "Attack time", "Volume envelope Kick - Attack time"},
        {EnvID(1, 4, 12), "LFO speed", "Pitch LFO Kick - LFO speed"},
        {ValueID(1, CI_PluginParam + 3), "Cutoff 3", "Kick - Cutoff 3"},
        {FXEventID(2, 0, FXItemVol), "Volume", "Канал: 2 - Volume"},
        {FXEventID(2, 0, FXItemSend + 0), "To Мастер", "Канал: 2 - To Мастер"},
        {FXEventID(106, 0, FXItemSlotEnable), "Mute / solo", "Omni -  - Mute / solo"},
        {FXEventID(3, 12, FXItemSlotMixLevel), "Mix level", "Omni -  - Mix level"},
        {GlobalTempo, "Tempo", "Tempo"},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.ID);
        std::u16string Long;
        EXPECT_EQ(TRecordingEventValueLinks::U8(R.Values.GetEventIDName(K.ID, Long)), K.Name);
        EXPECT_EQ(TRecordingEventValueLinks::U8(Long), K.Long);
        // The rfind call tests for the prefix alone. "Invalid event ID" must therefore leave
        // LastNameUnknown false.
        EXPECT_EQ(R.Values.LastNameUnknown, K.Name.rfind("Unknown", 0) == 0);
    }
    // The slot's own name is asked for here, so the test does not depend on the default text.
    const std::u16string Slot = R.Mixer.Track(2).PluginsT[0]->GetValidName(0);
    std::u16string Long;
    R.Values.GetEventIDName(FXEventID(2, 0, FXItemPluginParam + 1), Long);
    EXPECT_EQ(Long, Slot + u" - Cutoff 1");
}

TEST(EventValues, ValueTexts)
{
    TEventValuesRig R;
    GiveParamPlugin(R.Chan(0));
    struct TCase {
        int32_t ID, Value;
        std::string Text;
    };
    // Shows the unit each item is stored in: the EQ gain counts hundredths of a dB, so -250 is
    // -2.5dB, and a separation of -32 is half of the 64 available. Pitch gets a plus sign above
    // zero. An item without a text of its own gives an empty string.
    const TCase Cases[] = {
        {ValueID(0, CI_Enabled), 1, "On"},
        {ValueID(0, CI_Enabled), 0, "Off"},
        {ValueID(0, CI_Pitch), 100, "+100 cents"},
        {GlobalMainPitch, 0, "0 cent"},
        {FXEventID(1, 0, FXItemEQ + 0), -250, "-2.5dB"},
        {FXEventID(1, 0, FXItemEQ + 8), 0, "10Hz"},
        {FXEventID(1, 0, FXItemEQ + 8), 65536, "16000Hz"},
        {FXEventID(1, 0, FXItemEQ + 16), 32768, "0.50"},
        {FXEventID(1, 0, FXItemStereoSep), -32, "50% separated"},
        {ValueID(0, CI_PluginParam + 1), 440, "440 Hz"},
        {ValueID(0, CI_FCut), 3, ""},
    };
    for (const TCase& K : Cases)
        EXPECT_EQ(R.Values.GetEventValueText(K.ID, K.Value), K.Text) << K.ID;
    EXPECT_EQ(TRecordingEventValueLinks::U8(R.Values.GetPluginKeyName(R.Chan(0), 60)), "Key 60");
    // Channel 1 has no plugin to ask, so the name comes back empty.
    EXPECT_TRUE(R.Values.GetPluginKeyName(R.Chan(1), 60).empty());
}

TEST(EventValues, FreeSetterReachesTheInstalledService)
{
    TEventValuesRig R;
    EXPECT_EQ(SetEventValue(ValueID(0, CI_Vol), 777, EV_Write), 777);  // none installed
    InstallEventValues(&R.Values);
    // The returned number is the same with and without a service; the level checked next is what
    // proves that the write arrived.
    EXPECT_EQ(SetEventValue(ValueID(0, CI_Vol), 777, EV_Write), 777);
    EXPECT_EQ(R.Chan(0).IntLevels.Vol, 777);
    // The setter keeps using the installed pointer, so it has to be cleared before the rig that
    // holds the service is destroyed.
    InstallEventValues(nullptr);
}

} // namespace
