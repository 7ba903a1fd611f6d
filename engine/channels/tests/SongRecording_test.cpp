/*
 * Checks how recorded notes, automation values and audio files move from the take into the
 * project. Recording fills RecNoteEvents and RecCtrlEvents in the song state; MergeRecordedEvents
 * places them in the current pattern, adds a playlist item where one is needed, stores one undo
 * step and empties the take. Most tests compare text dumps of the stores, so a changed dump format
 * or snapping rule shows up as a different string. Undo is checked by dumping the project before
 * and after the merge.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/channels/tests/UndoFixture.h"

namespace {

// The dumps print these IDs in decimal: 16384 for channel 0 and 0x10000 more, 81920, for channel
// 1. KnobX appears as 65537 and KnobY as 65538.
constexpr int32_t Chan0Notes = PianoRollItemID;           // channel 0's piano-roll notes
constexpr int32_t Chan1Notes = 0x10000 + PianoRollItemID; // channel 1's
constexpr int32_t KnobX = 0x10001, KnobY = 0x10002;

void AddTakeNote(TSongState& S, int32_t Time, int32_t Length, int32_t NoteNum, int32_t ID = Chan0Notes)
{
    S.RecNoteEvents.AddNoteEvent(Time, ID, Length, NoteNum, 0, DefaultNoteLevels);
}

bool RecCalled(const std::vector<std::string>& Calls, const std::string& Call)
{
    // Looks for the exact text anywhere in the list, so neither the order nor the number of calls
    // is checked.
    return std::find(Calls.begin(), Calls.end(), Call) != Calls.end();
}

// Notes of channels 0 and 1 under a take of channel 0.
void TakeOverNotes(TRecordFixture& F, bool Blend)
{
    F.Recording.Switches.BlendRecording = Blend;
    // Both old notes use key 60 and the take uses 67, so a note that goes is chosen by its channel
    // and time, not by its key.
    F.AddNote(1, 96, 0, 96, 60);
    F.AddNote(1, 96, 1, 96, 60);
    AddTakeNote(F.Song(), 96, 48, 67);
}

// Sets up the project and the take, merges it, compares the golden dump of every store, then
// checks that undoing the take restores the project as it was and redoing it the merged one.
struct TTakeCase {
    const char* Case;
    std::function<void(TRecordFixture&)> Setup;
    // Note lines hold time, ID, length and key; value lines hold time, ID and value. Step 0 is the
    // newest undo step, and its number tells what the take changed: 1 for values, 2 for notes, 6
    // for notes with a playlist item.
    const char* Golden;
};

void RunTake(const TTakeCase& C)
{
    SCOPED_TRACE(C.Case);
    TRecordFixture F;
    C.Setup(F);
    // Leaves out the undo history, which differs after the merge even when the project has been
    // restored.
    const std::string Before = F.DumpProject();
    F.Recording.MergeRecordedEvents();
    EXPECT_EQ(F.DumpAll(), C.Golden);
    EXPECT_EQ(F.Song().RecNoteEvents.Count() + F.Song().RecCtrlEvents.Count(), 0);
    EXPECT_EQ(F.Song().RecStartOfs, NoReadStartTickPos);
    EXPECT_EQ(F.Song().RecEndTime, -1);
    const std::string After = F.DumpProject();
    // The fixture starts with the reset step, so a stored take makes two; the discarded take in
    // song mode leaves one.
    if (F.Undo.UndoCount < 2)
        return; // the take was dropped: nothing to undo
    // The first toggle undoes the take and the second, further down, redoes it.
    F.Undo.UndoToggle();
    EXPECT_EQ(F.DumpProject(), Before);
    F.Undo.UndoToggle();
    EXPECT_EQ(F.DumpProject(), After);
}

TEST(MergeRecordedEvents, TakesLandWhereTheyWereHeard)
{
    const TTakeCase Cases[] = {
        {"a held note is dropped; 2 steps early moves to 0, 5 steps early is dropped",
         [](TRecordFixture& F) {
             TSongState& S = F.Song();
             S.RecStartOfs = 1000;
             // 952 - 1000 puts the start at -48 and the end at 0, so after the move to 0 nothing
             // of the length is left and the minimum of 4 applies.
             AddTakeNote(S, 952, 48, 60);            // 2 steps before the pattern
             AddTakeNote(S, 880, 24, 62);            // 5 steps before
             AddTakeNote(S, 1200, HeldNoteLength, 64); // still held
             // Lands at 100 and snaps to the 24-tick step at 96, with its length going from 50 to
             // 48.
             AddTakeNote(S, 1100, 50, 65);
         },
         "pattern 1\n"
         "  note 0 16384 4 60\n"
         "  note 96 16384 48 65\n"
         "step 0 recorded stuff 2\n"
         "step 1 Last reset 10000\n"},
        {"loop recording wraps into the pattern; short notes get the minimum length",
         [](TRecordFixture& F) {
             F.Patterns.Pattern(1).PatLength = 1536;
             F.Recording.Switches.LoopRecording = true;
             // 1608 - 1536 = 72, which is already on a step.
             AddTakeNote(F.Song(), 1608, 24, 60);
             // 300 lies halfway between the steps 288 and 312 and goes to the later one; its
             // length of 2 is raised to 4.
             AddTakeNote(F.Song(), 300, 2, 62);
         },
         "pattern 1\n"
         "  note 72 16384 24 60\n"
         "  note 312 16384 4 62\n"
         "step 0 recorded stuff 2\n"
         "step 1 Last reset 10000\n"},
        {"automation replaces the recorded ID only inside the recorded range",
         [](TRecordFixture& F) {
             TCtrlRecChannel& P = F.Patterns.GetPatCtrlRecChan(1, false);
             P.AddEventAtTime(0, KnobX, 1);
             P.AddEventAtTime(200, KnobX, 2);
             P.AddEventAtTime(500, KnobX, 3);
             P.AddEventAtTime(900, KnobX, 4);
             P.AddEventAtTime(300, KnobY, 5);
             // The recorded values snap to 240 and 408, and the range runs on to RecEndTime. KnobX
             // at 500 lies inside and goes; those at 0, 200 and 900 lie outside and stay, as does
             // KnobY at 300 with its other ID.
             F.Song().RecCtrlEvents.AddEvent(250, KnobX, 7);
             F.Song().RecCtrlEvents.AddEvent(400, KnobX, 9);
             F.Song().RecEndTime = 600;
         },
         "pattern 1\n"
         "  value 0 65537 1\n"
         "  value 200 65537 2\n"
         "  value 240 65537 7\n"
         "  value 300 65538 5\n"
         "  value 408 65537 9\n"
         "  value 900 65537 4\n"
         "step 0 recorded stuff 1\n"
         "step 1 Last reset 10000\n"},
        {"without blend the recorded channel's notes under the take go", [](TRecordFixture& F) { TakeOverNotes(F, false); },
         "pattern 1\n"
         "  note 96 16384 48 67\n"
         "  note 96 81920 96 60\n"
         "step 0 recorded stuff 2\n"
         "step 1 Last reset 10000\n"},
        {"blend recording keeps them", [](TRecordFixture& F) { TakeOverNotes(F, true); },
         "pattern 1\n"
         "  note 96 16384 48 67\n"
         "  note 96 81920 96 60\n"
         "  note 96 16384 96 60\n"
         "step 0 recorded stuff 2\n"
         "step 1 Last reset 10000\n"},
        {"song mode: an item naming the pattern discards the take",
         [](TRecordFixture& F) {
             F.Song().SongMode = true;
             // The item covers ticks 0 to 384 and the take starts at 800, yet the take is still
             // discarded: the item need not overlap it. The recorded value goes as well, and no
             // undo step is added.
             F.Song().SongPlaylist.AddNoteEvent(0, PLTrackItemBaseID, 384, 998, 0, 0);
             AddTakeNote(F.Song(), 800, 48, 60);
             F.Song().RecCtrlEvents.AddEvent(800, KnobX, 3);
         },
         "playlist\n"
         "  note 0 1610612736 384 998\n"
         "step 0 Last reset 10000\n"},
        {"song mode: a clip of pattern 850 on track 50 keeps the take, which gets its own item",
         [](TRecordFixture& F) {
             F.Song().SongMode = true;
             F.Song().CurPatNum = 850;
             F.Song().SongPlaylist.AddNoteEvent(0, PatternItemBaseID + (850 << 16), 249, 149, 0, 0); // the fake's length
             // The new item starts at 768, a multiple of its 384 length, so the note is 32 ticks
             // into the pattern and snaps to 24.
             AddTakeNote(F.Song(), 800, 48, 60);
         },
         "pattern 850\n"
         "  note 24 16384 48 60\n"
         "playlist\n"
         "  note 0 1397882880 249 149\n"
         "  note 768 1610612736 384 149\n"
         "step 0 recorded stuff 6\n"
         "step 1 Last reset 10000\n"},
    };
    for (const TTakeCase& C : Cases)
        RunTake(C);
}

TEST(MergeRecordedEvents, ReleasingTheLastStepEditKeyClosesTheNotesAndMerges)
{
    TRecordFixture F;
    TSongState& S = F.Song();
    F.Recording.Switches.StepEdit = true;
    F.RecLinks.PianoRollOpen = true;
    F.RecLinks.PRSelection = true;
    F.RecLinks.PRFirstID = F.RecLinks.PRLastID = Chan0Notes;
    F.AddNote(1, 384, 0, 24, 50);
    // The old note starts out selected so that the dump can show the merge moving the selection to
    // the new notes.
    F.CurNotes().SelAll(INT32_MIN, INT32_MAX);
    const std::string Before = F.DumpProject();
    S.StoppedPos = 96;
    F.Recording.RecordNoteOn(F.Chan(0), 60, DefaultNoteLevels, 3);
    F.Recording.RecordNoteOn(F.Chan(0), 64, DefaultNoteLevels, 3);
    S.StoppedPos = 190; // step edit does not snap
    // This release closes nothing yet: both notes end up with length 190 - 96 = 94 when the second
    // key goes up.
    F.Recording.RecordNoteOff(F.Chan(0), 60, 80);
    EXPECT_EQ(S.RecNoteEvents.Count(), 2); // a key is still down
    F.Recording.RecordNoteOff(F.Chan(0), 64, 90);

    EXPECT_EQ(F.DumpAll(), "pattern 1\n"
                           "  note 96 16384 94 60 selected\n"
                           "  note 96 16384 94 64 selected\n"
                           "  note 384 16384 24 50\n"
                           "step 0 recorded stuff 2\n"
                           "step 1 Last reset 10000\n");
    // The first note gets 90, the value of the last release, not the 80 given when its own key
    // went up.
    EXPECT_EQ(F.CurNotes().Note(0).Release, 90);
    EXPECT_EQ(F.CurNotes().Note(0).Color(), 3);
    EXPECT_TRUE(RecCalled(F.RecLinks.Calls, "ScrollPianoRollToSelection 0.031250"));
    EXPECT_EQ(S.ScoreLogNotes.Count(), 2);
    const std::string After = F.DumpProject();
    F.Undo.UndoToggle();
    EXPECT_EQ(F.DumpProject(), Before);
    F.Undo.UndoToggle();
    EXPECT_EQ(F.DumpProject(), After);
}

TEST(MergeRecordedEvents, AudioOfMixerTracksIsOneUndoStep)
{
    TRecordFixture F;
    F.Recording.Switches.LoopRecording = true;
    // Two tracks with files must still give one step, which lists both files in this order.
    F.RecLinks.TrackFiles = {{3, u"/takes/a.wav"}, {7, u"/takes/b.wav"}};
    F.Recording.MergeRecordedEvents();
    EXPECT_EQ(F.DumpUndo(), "step 0 recorded stuff 100\nstep 1 Last reset 10000\n");
    EXPECT_EQ(F.Newest().AudioRecT, (std::vector<std::u16string>{u"/takes/a.wav", u"/takes/b.wav"}));
    EXPECT_TRUE(RecCalled(F.RecLinks.Calls, "CompleteTrackRecording 3 wrap"));
    EXPECT_TRUE(RecCalled(F.RecLinks.Calls, "ShowCurrentMixerTrack"));
    EXPECT_TRUE(RecCalled(F.RecLinks.Calls, "AfterEdition"));

    F.Undo.SetUndoCapacity(0); // no step to add the files to, and the take still completes
    // Cleared so that the check below can match only a call made by the second merge.
    F.RecLinks.Calls.clear();
    F.Recording.MergeRecordedEvents();
    EXPECT_TRUE(RecCalled(F.RecLinks.Calls, "CompleteTrackRecording 7 wrap"));
}

TEST(MergeRecordedEvents, RefusesReentryAndGivesChannelsTheirNotesBack)
{
    TRecordFixture F;
    F.Chan(1).NoMoreNotes = true;
    AddTakeNote(F.Song(), 96, 24, 60);
    // Runs from inside the merge. The note added here is still in the take afterwards, which shows
    // that the outer merge had emptied the take before calling the hook.
    F.RecLinks.OnAfterEdition = [&F] {
        AddTakeNote(F.Song(), 192, 24, 62);
        F.Recording.MergeRecordedEvents();
    };
    F.Recording.MergeRecordedEvents();
    EXPECT_EQ(F.Song().RecNoteEvents.Count(), 1); // the nested merge did nothing
    EXPECT_EQ(F.CurNotes().Count(), 1);
    EXPECT_FALSE(F.Chan(1).NoMoreNotes);
    EXPECT_TRUE(RecCalled(F.RecLinks.Calls, "ClearRecordedIDLists"));
}

TEST(MergeRecordedEvents, RecordingOffsetFollowsThePlayingInstance)
{
    TRecordFixture F;
    F.Song().HeardTickOffset = 10;
    // Without a read start the offset stays unset, even though HeardTickOffset is 10. Once the
    // pattern has one, the result is 1000 - 10 = 990.
    RefreshRecStartOfs(F.Song());
    EXPECT_EQ(F.Song().RecStartOfs, NoReadStartTickPos);
    F.Patterns.Pattern(1).ReadStartTickPos = 1000;
    RefreshRecStartOfs(F.Song());
    EXPECT_EQ(F.Song().RecStartOfs, 990);
}

TEST(InitAutomationEvent, ReplacesTheTimeZeroValue)
{
    TRecordFixture F;
    // The value the links report for the control; it replaces the 5 at time 0, while the event at
    // 96 stays.
    F.RecLinks.Values[KnobX] = 42;
    TCtrlRecChannel& P = F.Patterns.GetPatCtrlRecChan(2, false);
    P.AddEventAtTime(0, KnobX, 5);
    P.AddEventAtTime(96, KnobX, 6);
    F.Recording.InitAutomationEvent(KnobX, 2);
    EXPECT_EQ(TUndoFixture::DumpValues(P), "  value 0 65537 42\n  value 96 65537 6\n");
    // Pattern -1 means the global events. The second call must replace the first value, so one
    // entry is expected.
    F.Recording.InitAutomationEvent(KnobX, -1);
    F.Recording.InitAutomationEvent(KnobX, -1);
    EXPECT_EQ(TUndoFixture::DumpValues(F.Song().GlobalCtrlEvents), "  value 0 65537 42\n");
}

} // namespace

namespace {

TEST(RecordNotes, KeysAreStampedAtTheHeardPositionWhileNotesAreRecorded)
{
    TRecordFixture F;
    TSongState& S = F.Song();
    S.PlayState = 1;
    // (19786 - 98.4375) / 196.875 rounds to 100.
    F.SongRig.Output.Reading.SamplePos = 19786; // tick 100 as heard
    F.Recording.RecordNoteOn(F.Chan(1), 60, DefaultNoteLevels, 0);
    EXPECT_EQ(S.RecNoteEvents.Count(), 0); // recording notes is off: only the score log
    F.Recording.Switches.Flags = RecordNotes;
    F.Recording.RecordNoteOn(F.Chan(1), 62, DefaultNoteLevels, 5);
    F.SongRig.Output.Reading.SamplePos = 19786 + 197; // a tick later: shorter than the minimum
    F.Recording.RecordNoteOff(F.Chan(1), 62, 30);
    // The key was down for one tick, 100 to 101, and the length is raised to the minimum of 4.
    EXPECT_EQ(TUndoFixture::DumpNotes(S.RecNoteEvents), "  note 100 81920 4 62\n");
    EXPECT_EQ(S.RecNoteEvents.Note(0).Release, 30);
    EXPECT_EQ(S.RecNoteEvents.Note(0).PitchOfs, DefaultPitchOfs);
    EXPECT_EQ(S.RecNoteEvents.Note(0).Color(), 5);
    EXPECT_EQ(S.ScoreLogNotes.Count(), 2);
}

} // namespace
