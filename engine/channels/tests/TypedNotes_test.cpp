/*
 * Sends typed notes, MIDI notes, note previews and scripted key messages through a rig and checks
 * two records: the text calls that reached the router and the triggers waiting in the voice queue.
 * Notes enter as a number, a signed velocity and a MIDI channel, where a negative velocity is a
 * release. The fixture's helpers drain both records as they read them, so what one assertion takes
 * is gone for the next. Tests that need sounding voices tick the engine after queueing.
 */
#include "KeysRig.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QuickRegIniFile.h"
#include "testing/TempVelvonaHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

using TRouterCalls = std::vector<std::string>;

struct TypedNotesTest : ::testing::Test {
    TypedNotesTest()
    {
        // Seven samplers join the rig's own channel 0, so valid indices are 0..7; the cases beyond
        // the channels below depend on that count.
        for (int32_t I = 1; I < 8; ++I)
            Rig.Voices.AddSampler();
    }
    TPublicChannel& Chan(int32_t I) { return *Rig.Voices.Rack.Rack.ChanList.GetChannel(I); }
    // The router's calls without the note hints.
    TRouterCalls Calls()
    {
        TRouterCalls Result;
        // rfind with position 0 can match only at the start, so this is a prefix test; hints
        // without the ^l mark, such as the marker jump, stay in the result.
        for (std::string& Call : Rig.Links.Take())
            if (Call.rfind("ShowHint ^l", 0) != 0)
                Result.push_back(std::move(Call));
        return Result;
    }
    // Channel index and key of every queued note, oldest first (all start at the same tick).
    std::vector<std::pair<int32_t, int32_t>> Played()
    {
        std::vector<std::pair<int32_t, int32_t>> Result;
        for (int32_t I = 0; I < Rig.QueueCount(); ++I) {
            const TVoiceTrigger& T = Rig.Queued(I);
            // Pitch is in hundredths of a semitone, so 6000 becomes key 60.
            Result.emplace_back(static_cast<TPublicChannel*>(T.Channel)->ChanIndex, int32_t(T.Levels.Pitch / 100));
        }
        // Emptying the queue here lets the next check see only its own triggers.
        Rig.ClearQueue();
        return Result;
    }

    TKeysRig Rig;
    TTypedNotes& Typed = Rig.Typed;
};

// The octave is the note number divided by 12: 60 gives C5 and 11 gives B0. A release shows its
// velocity without the sign, so -30 reads as 30. The hints appear even though no channel is
// selected, and Take is read directly because Calls would filter them out.
TEST_F(TypedNotesTest, HintNamesTheNote)
{
    Typed.PlayTypedNote(60, 100, 5);
    Typed.PlayTypedNote(61, -30, 5);
    Typed.PlayTypedNote(11, 1, 5);
    EXPECT_EQ(Rig.Links.Take(), (TRouterCalls{"ShowHint ^lNote on: C5 / velocity: 100", "ShowHint ^lNote off: C#5 / velocity: 30",
                                        "ShowHint ^lNote on: B0 / velocity: 1"}));
}

// Channel 0 is selected, so the note would sound if the tap window did not take it. Press and
// release together give one TapTempo, which means the release is swallowed without counting as a
// tap.
TEST_F(TypedNotesTest, TapTempoWindowTakesTheNotes)
{
    Chan(0).Selected = true;
    Rig.Links.TapFocused = true;
    Typed.PlayTypedNote(60, 100, 0);
    Typed.PlayTypedNote(60, -100, 0);
    EXPECT_EQ(Calls(), TRouterCalls{"TapTempo"});
    EXPECT_TRUE(Played().empty());
}

// The MIDI channel is an index into the selected channels, not into the rack. With 2 and 5
// selected, MIDI channel 0 plays 2, channel 1 plays 5, and channel 9 falls back to the last one,
// 5.
TEST_F(TypedNotesTest, SelectedChannelPlaysByMIDIChannel)
{
    Typed.PlayTypedNote(60, 100, 0);
    EXPECT_TRUE(Played().empty());  // nothing selected: nothing plays
    Chan(2).Selected = Chan(5).Selected = true;
    Typed.PlayTypedNote(60, 100, 0);
    Typed.PlayTypedNote(61, 100, 1);
    Typed.PlayTypedNote(62, 100, 9);  // fewer selected: the last one
    EXPECT_EQ(Played(), (std::vector<std::pair<int32_t, int32_t>>{{2, 60}, {5, 61}, {5, 62}}));
}

// Gives MIDI channels 1 to 4 one role apiece and leaves 0 as a plain channel. Channel 6 is the
// only selected one, so a played note on 6 shows that the message went down the ordinary path
// instead of being taken by a role.
TEST_F(TypedNotesTest, RoleChannels)
{
    TMIDIChanRoles& R = Typed.Roles;
    R.MultiChanSelect = 1;
    R.PLMarkerChanSelect = 2;
    R.MuteChanSelect = 3;
    R.PLLiveChanSelect = 4;
    Rig.AddMarkers(Rig.Patterns.Pattern(Rig.Song().CurPatNum).TimeMarkerChan, {96, 384});
    Chan(6).Selected = true;
    struct TCase {
        const char* Name;
        int32_t MIDIChan, Note, Velocity;
        TRouterCalls Calls;
        std::vector<std::pair<int32_t, int32_t>> Played;
    };
    // White and black keys are counted separately from 48. Among white keys 50 is index 1 and 55
    // is index 4, hence marker #1 at 384 and channel 4. Among black keys 49 is index 0 and unmutes
    // all, and the later ones solo the channel one below their index: 61 is index 5 and solos
    // channel 4.
    const TCase Cases[] = {
        {"omni white key plays note 60 of its channel", 1, 55, 90, {}, {{4, 60}}},
        {"omni second octave", 1, 60, 90, {}, {{7, 60}}},
        {"omni beyond the channels", 1, 62, 90, {}, {}},
        {"omni black key", 1, 49, 90, {}, {}},
        {"omni below 48", 1, 40, 90, {}, {}},
        {"marker white key jumps to its marker", 2, 50, 90, {"SetSongPos 384", "ShowHint Jumped to Marker #1", "EditorsFollowPosition"}, {}},
        {"marker white key release", 2, 50, -90, {}, {}},
        {"marker clear selection", 2, 70, 90, {"ClearEditorSelection"}, {}},
        {"marker add", 2, 66, 90, {"AddTimeMarkerAtPos"}, {}},
        {"marker one bar on", 2, 63, 90, {"SetSongPos 384", "ShowPositionHint", "EditorsFollowPosition"}, {}},
        {"marker live selection starts", 2, 68, 90, {"LiveSelectAtCursor start"}, {}},
        {"marker live selection stops", 2, 68, -90, {"LiveSelectAtCursor stop"}, {}},
        {"mute 49 unmutes all", 3, 49, 90, {"UnmuteAllChannels", "ShowHint All channels unmuted"}, {}},
        {"mute 51 solos channel 0", 3, 51, 90, {"SoloChannel 0"}, {}},
        {"mute 61 solos channel 4", 3, 61, 90, {"SoloChannel 4"}, {}},
        {"mute white key toggles", 3, 50, 90, {"ToggleChannelMute 1"}, {}},
        {"mute beyond the channels", 3, 73, 90, {}, {}},
        {"mute ignores note-offs", 3, 51, -90, {}, {}},
        {"live mode not running: the note plays", 4, 14, 90, {}, {{6, 14}}},
        {"live control key", 4, 121, 90, {"ShowLiveKeyZone 0..12 2..12"}, {}},
        {"plain channel", 0, 64, 90, {}, {{6, 64}}},
    };
    // The cases share one rig and run in order; reading both records after each note keeps a case
    // from seeing its predecessor's output.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Typed.PlayTypedNote(C.Note, C.Velocity, C.MIDIChan);
        EXPECT_EQ(Calls(), C.Calls);
        EXPECT_EQ(Played(), C.Played);
    }
    // With MuteRelBox set, the note-off that the table showed being ignored now solos its channel.
    R.MuteRelBox = true;
    Typed.PlayTypedNote(51, -90, 3);
    EXPECT_EQ(Calls(), TRouterCalls{"SoloChannel 0"});
    // Note 50 on this channel jumped to a marker in the table; while the links report busy it does
    // nothing.
    Rig.Links.IsBusy = true;
    Typed.PlayTypedNote(50, 90, 2);
    EXPECT_TRUE(Calls().empty());
}

// With live mode running, notes on the live role's channel launch clips instead of playing, and
// the top keys steer the view. The four messages give exactly two launches of the same clip,
// differing in the third number, 3 against 43, and LiveLaunchFlags is back at 0 once both keys are
// up.
TEST_F(TypedNotesTest, LiveModeLaunchesClipsInTheKeyZone)
{
    Typed.Roles.PLLiveChanSelect = 4;
    Rig.Links.LiveRunning = true;
    Typed.LiveRowOffset = 3;
    Typed.PlayTypedNote(14, 100, 4);
    Typed.PlayTypedNote(127, 100, 4);
    Typed.PlayTypedNote(14, -100, 4);
    Typed.PlayTypedNote(127, -100, 4);
    EXPECT_EQ(Calls(), (TRouterCalls{"TriggerLiveTrackClip 5 2 3 -1.000000", "TriggerLiveTrackClip 5 2 43 -1.000000"}));
    EXPECT_EQ(Typed.LiveLaunchFlags, 0);

    struct TCase {
        int32_t Note;
        int32_t Row, Col;
    };
    Typed.LiveRowOffset = 0;
    // Keys 120 and 121 move the row down and up, 122 and 123 the column. Key 124 moves nothing
    // itself but enlarges later steps to 10 rows and 12 columns: row 1 becomes 11 and column 1
    // becomes 13. Going back, column 1 minus 12 stops at 0, as does row 1 minus 10.
    const TCase Steps[] = {{120, 0, 0}, {121, 1, 0}, {123, 1, 1}, {124, 1, 1}, {121, 11, 1},
                           {123, 11, 13}, {122, 11, 1}, {122, 11, 0}, {120, 1, 0}, {120, 0, 0}};
    for (const TCase& S : Steps) {
        Typed.PlayTypedNote(S.Note, 100, 4);
        EXPECT_EQ(Typed.LiveRowOffset, S.Row) << S.Note;
        EXPECT_EQ(Typed.LiveColOffset, S.Col) << S.Note;
    }
    // No release of 124 was sent, so the steps are still 10 rows; thirty presses would reach 300
    // and stop at the upper limit, 199.
    for (int32_t I = 0; I < 30; ++I)
        Typed.PlayTypedNote(121, 100, 4);
    EXPECT_EQ(Typed.LiveRowOffset, 199);
}

TEST_F(TypedNotesTest, TypingOctaveIsKeptInTheSettings)
{
    vntest::TTempVelvonaHome Home;
    Typed.SetTypingOctave(-1);
    EXPECT_EQ(TQuickRegIniFile(u"Software\\Quorvane\\Velvona 12").ReadInteger(u"General\\TamborelMainForm", u"KbRoot", 0), -1)
        << "where the main window's options read it at start";
    // Typed notes move by the octave; those pushed outside 0..127 are dropped.
    Chan(0).Selected = true;
    // Entry 0 belongs to scan code 2, and -2 marks an unused slot. One octave down turns 60 into
    // 48 and 5 into -7, so only the first note is left to play.
    Typed.TypingKeyMap[0] = {60, 5, -2, -2};
    EXPECT_TRUE(Typed.TypedKeyDown(TKeysRig::KeyWord(2)));
    EXPECT_EQ(Played(), (std::vector<std::pair<int32_t, int32_t>>{{0, 48}}));
}

// Covers the two kinds of preview. Length -1 holds the note open and records it in PreviewedNote
// until StopNotePreview; a positive length sets its own end and leaves PreviewedNote unset.
TEST_F(TypedNotesTest, NotePreview)
{
    TNotePreview& P = Rig.Preview;
    TNoteEvent N{};
    // The upper 16 bits of the ID hold the channel index, here 1, which matches PRChannel and so
    // lets the piano roll key be drawn.
    N.ID = (1 << 16) | PianoRollItemID;
    N.NoteNum = 64;
    N.Levels.SetWord(DefaultNoteLevels);
    Rig.Links.PRChannel = 1;
    P.PreviewNoteEvent(N, -1);
    EXPECT_EQ(P.PreviewedNote, 64);
    EXPECT_EQ(Rig.Newest().End, OpenNoteEnd);
    P.PreviewNoteEvent(N, -1);  // already previewed
    EXPECT_EQ(Rig.QueueCount(), 1);
    // The tick turns the queued trigger into a voice, giving the stop something to release.
    Rig.Voices.Tick();
    P.StopNotePreview();
    EXPECT_EQ(Rig.PlayingVoices(), 0);
    EXPECT_EQ(P.PreviewedNote, NoPreviewedNote);
    EXPECT_EQ(Calls(), (TRouterCalls{"DrawPianoRollKey 64 down", "DrawPianoRollKey 64 up"}));
    // A fixed length plays out alone; nothing while the song plays or for a missing channel.
    P.PreviewNoteEvent(N, 48);
    EXPECT_EQ(Rig.Newest().End, Rig.Engine().MixTick + 48);
    EXPECT_EQ(P.PreviewedNote, NoPreviewedNote);
    Rig.ClearQueue();
    // Channel 40 does not exist in the rack. The next preview has a valid channel but a playing
    // song, so the one count at the end covers both refusals.
    N.ID = (40 << 16) | PianoRollItemID;
    P.PreviewNoteEvent(N, 48);
    Rig.Song().PlayState = 1;
    N.ID = (1 << 16) | PianoRollItemID;
    P.PreviewNoteEvent(N, 48);
    EXPECT_EQ(Rig.QueueCount(), 0);
}

// Typed keys over a layout file, with the engine's queue and the voices released after each key
// message; the golden log was checked by hand against the layout and the typing rules.
TEST_F(TypedNotesTest, ScriptedKeysGiveTheGoldenTriggers)
{
    const std::u16string SavedFolder = ProgramFolder;
    // The empty u"" literal makes the joined literals UTF-16. ProgramFolder is global, so it is
    // put back straight after loading to keep later tests unaffected.
    ProgramFolder = u"" VN_TEST_DATA "/";
    Typed.LoadTypingKeyboardLayout(u"Scenario");
    ProgramFolder = SavedFolder;
    Chan(0).Selected = true;
    struct TStep {
        const char* Word;
        uint32_t KeyData;
        bool Down;
    };
    // Scan code minus 2 is the index into the key map: 16 reads entry 14, the chord 60, 64, 67.
    // Code 30 is within the 52 entries but unmapped, while 60 gives 58, past the end.
    const TStep Script[] = {
        {"chord key down", TKeysRig::KeyWord(16), true},
        {"chord key repeats", TKeysRig::KeyWord(16, true), true},
        {"second E key down", TKeysRig::KeyWord(17), true},
        {"chord key up", TKeysRig::KeyWord(16), false},
        {"second E key up", TKeysRig::KeyWord(17), false},
        {"third key: E and G", TKeysRig::KeyWord(18), true},
        {"second E key down", TKeysRig::KeyWord(17), true},
        {"third key up", TKeysRig::KeyWord(18), false},
        {"second E key up", TKeysRig::KeyWord(17), false},
        {"locked key", TKeysRig::KeyWord(19), true},
        {"free key", TKeysRig::KeyWord(20), true},
        {"C10 is a bad number", TKeysRig::KeyWord(21), true},
        {"number key", TKeysRig::KeyWord(22), true},
        {"number key up", TKeysRig::KeyWord(22), false},
        {"unmapped key", TKeysRig::KeyWord(30), true},
        {"beyond the keys", TKeysRig::KeyWord(60), true},
        {"no channel selected", 0, true},
        {"chord key down", TKeysRig::KeyWord(16), true},
        {"chord key up", TKeysRig::KeyWord(16), false},
    };
    std::ostringstream Log;
    for (const TStep& S : Script) {
        // Zero key data is not a key message; it marks the step that deselects the channel, so the
        // last two steps run with nothing selected.
        if (S.KeyData == 0) {
            Chan(0).Selected = false;
            Log << S.Word << "\n";
            continue;
        }
        // Remembers which voices sound before the message, with their notes, so that those no
        // longer playing afterwards can be logged as released.
        std::map<const TMixVoice*, int32_t> Playing;
        for (int32_t I = 0; I < Rig.VoiceCount(); ++I)
            if (Rig.Voice(I).MixState == MS_Playing)
                Playing[&Rig.Voice(I)] = int32_t(Rig.Voice(I).Levels.InitLevels.Pitch / 100);
        const bool Taken = S.Down ? Typed.TypedKeyDown(S.KeyData) : Typed.TypedKeyUp(S.KeyData);
        Log << S.Word << ": " << (Taken ? "taken" : "not taken") << "\n";
        for (int32_t I = 0; I < Rig.VoiceCount(); ++I) {
            const auto Was = Playing.find(&Rig.Voice(I));
            if (Was != Playing.end() && Rig.Voice(I).MixState != MS_Playing)
                Log << "  released " << Was->second << "\n";
        }
        for (int32_t I = 0; I < Rig.QueueCount(); ++I) {
            const TVoiceTrigger& T = Rig.Queued(I);
            Log << "  trigger note " << T.Levels.Pitch / 100 << " vol " << T.Levels.Vol << " cut " << T.CutByNum
                << (T.End == T.Start ? " shortened" : T.End == OpenNoteEnd ? " open" : "") << "\n";
        }
        // Ticking comes after logging: it would otherwise take the triggers before they are
        // written down. It also starts the voices that a later step can release.
        Rig.Voices.Tick();
    }
    std::ifstream Golden(VN_TEST_DATA "/typed_keys.golden");
    std::stringstream Expected;
    // If the golden file cannot be opened, Expected stays empty and the comparison fails, since
    // the log always has lines.
    Expected << Golden.rdbuf();
    EXPECT_EQ(Log.str(), Expected.str());
}

} // namespace
