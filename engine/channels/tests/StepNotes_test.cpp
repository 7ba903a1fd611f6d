/*
 * Checks how steps and notes turn into each other: lines sent to the piano roll, the summaries and
 * view modes a channel derives from its notes, and scores put into a pattern. SendToPR reads a
 * channel's line for a pattern, writes step notes in time order and frees the line.
 * ScanPatternNotes goes the other way and fills a channel's event count, note range and step view
 * from the current pattern's notes. SetScore and LoadScore share the last part, where loaded notes
 * take on the target channel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/channels/tests/StepsFixture.h"

namespace {

using TTimes = std::vector<int32_t>;

// The times come in stored order and are not sorted here, so comparing them also checks that the
// notes were inserted in the right places.
TTimes NoteTimes(const TNoteRecChannel& Notes)
{
    std::vector<int32_t> Times;
    for (int32_t I = 0; I < Notes.Count(); ++I)
        Times.push_back(Notes.Note(I).Time);
    return Times;
}

bool Called(const std::vector<std::string>& Calls, const std::string& Call)
{
    return std::find(Calls.begin(), Calls.end(), Call) != Calls.end();
}

TEST(SendToPR, StepsBecomeNotesWithSwingOnOddSteps)
{
    TStepsFixture F;
    F.SongRig.Song.SetSwing(128); // 12 ticks at 96 PPQ
    F.SetSteps(0, 2, {0, 1, 4, 8, 12});
    F.Steps.SendToPR(F.Chan(0), 2);
    // Only step 1 is odd, so it alone is delayed: 24 + 12 = 36. Steps 4, 8 and 12 stay at 96, 192
    // and 288.
    EXPECT_EQ(NoteTimes(F.NotesOf(2)), (TTimes{0, 36, 96, 192, 288}));
    EXPECT_EQ(F.Chan(0).SSGrid.Lines.Line(2), nullptr); // the line is freed
}

TEST(SendToPR, ParametersOfTheStepGoIntoTheNote)
{
    TStepsFixture F;
    TPublicChannel& C = F.Chan(1);
    const struct {
        // The values all differ, so a row copied into the wrong field of the note would be
        // noticed.
        TStepParam Row;
        uint8_t Value;
    } Params[] = {{spPan, 10}, {spVelocity, 20}, {spRelease, 5},  {spModX, 30},
                  {spModY, 40}, {spPitch, 50},   {spShift, 24},  {spNote, 72}};
    for (const auto& P : Params)
        F.Steps.SetFX(C, 2, 3, P.Row, P.Value);
    // The dot is written separately because it holds flags: one turns the step on, the other
    // becomes NF_Porta in the note.
    F.Steps.SetFX(C, 2, 3, spDot, StepDotOn | StepDotPorta);
    F.Steps.SendToPR(C, 2);
    ASSERT_EQ(F.NotesOf(2).Count(), 1);
    const TNoteEvent& E = F.NotesOf(2).Note(0);
    // The shift of 24 is half of 48, so half of a 24 tick step is added to the step's start.
    EXPECT_EQ(E.Time, 72 + 12); // the shift is 48ths of a step
    EXPECT_EQ(E.ID, 0x14000);
    EXPECT_EQ(E.Length, 0);
    EXPECT_EQ(E.NoteNum, 72);
    EXPECT_EQ(E.PitchOfs, 50);
    EXPECT_EQ(E.Release, 64); // the step's release is not carried over
    EXPECT_EQ(E.SpecialFlags, NF_Porta);
    EXPECT_EQ(E.Levels.Word(), (TNoteEventLevels{10, 20, 30, 40}.Word()));
}

TEST(SendToPR, FlagsDecideWhetherTheChannelsNotesStay)
{
    for (const int32_t Flags : {0, 1}) {
        SCOPED_TRACE(Flags);
        TStepsFixture F;
        F.AddNote(3, 50, 0);
        F.AddNote(3, 60, 1);
        F.SetSteps(0, 2, {0});
        // The line comes from pattern 2 and the notes go to pattern 3. Flags 0 removes channel 0's
        // note at 50 first, while 1 keeps it; channel 1's note at 60 stays in both cases, and
        // pattern 2 receives nothing.
        F.Steps.SendToPR_Int(F.Chan(0), 2, 3, Flags);
        EXPECT_EQ(NoteTimes(F.NotesOf(3)), (Flags ? TTimes{0, 50, 60} : TTimes{0, 60}));
        EXPECT_EQ(F.NotesOf(2).Count(), 0);
    }
}

TEST(SendToPR, LongPatternsReadNoStepPastTheLine)
{
    for (const bool Loop : {false, true}) {
        SCOPED_TRACE(Loop);
        TStepsFixture F;
        TPatInfo& P = F.Patterns.Pattern(2);
        P.PatLength = 10 * 384;
        // Ten bars of 16 steps. The count is larger than the steps a line stores, so the
        // conversion has to stop at the end of the line.
        P.SSLength = 160;
        P.SSLoop = Loop;
        F.SetSteps(0, 2, {0, 63});
        F.Steps.SendToPR(F.Chan(0), 2);
        TTimes Expected = {0, 63 * 24};
        if (Loop) { // 16 steps repeat over the ten bars; step 63 lies outside them
            Expected.clear();
            for (int32_t Bar = 0; Bar < 10; ++Bar)
                Expected.push_back(Bar * 384);
        }
        EXPECT_EQ(NoteTimes(F.NotesOf(2)), Expected);
    }
}

TEST(SendToPR, ALoopShorterThanItsBeatsRepeatsOnlyItsOwnSteps)
{
    TStepsFixture F;
    TPatInfo& P = F.Patterns.Pattern(2);
    P.PatLength = 2 * 384;
    P.SSLength = 8; // of the 16 steps that repeat, steps 8..15 lie past the line
    P.SSLoop = true;
    F.SetSteps(0, 2, {4, 12});
    F.Steps.SendToPR(F.Chan(0), 2);
    // Step 4 sounds in both bars, at 96 and 384 + 96 = 480. Step 12 is set but lies at or past
    // SSLength, so it must not appear even though the repeat is 16 steps long.
    EXPECT_EQ(NoteTimes(F.NotesOf(2)), (TTimes{4 * 24, 384 + 4 * 24}));
}

TEST(SendToPR, SeveralChannelsAtOnceGiveTheNotesOfOneAfterTheOther)
{
    // Channels 0 and 1 have notes to replace and steps at the same ticks; channel 2 has notes
    // and no line, and keeps them.
    const auto Prepare = [](TStepsFixture& F) {
        F.Add();
        F.SongRig.Song.SetSwing(128);
        for (int32_t Chan = 0; Chan < 3; ++Chan) {
            F.AddNote(2, 0, Chan);
            F.AddNote(2, 96, Chan, 10);
        }
        F.SetSteps(0, 2, {0, 1, 4});
        // The porta flag makes channel 1's notes differ from channel 0's at the same tick, so the
        // byte comparison below can tell a swapped order.
        F.SetSteps(1, 2, {0, 4, 5}, StepDotOn | StepDotPorta);
    };
    TStepsFixture OneByOne, AtOnce;
    Prepare(OneByOne);
    Prepare(AtOnce);
    for (int32_t Chan = 0; Chan < 3; ++Chan)
        OneByOne.Steps.SendToPR(OneByOne.Chan(Chan), 2);
    AtOnce.Steps.SendToPR({&AtOnce.Chan(0), &AtOnce.Chan(1), &AtOnce.Chan(2)}, 2);

    const TNoteRecChannel &Want = OneByOne.NotesOf(2), &Got = AtOnce.NotesOf(2);
    // Channel 0 gives 0, 36 and 96, channel 1 gives 0, 96 and 120 + 12 = 132, and channel 2 keeps
    // its 0 and 96. The old notes of channels 0 and 1 are replaced, which leaves eight.
    EXPECT_EQ(NoteTimes(Want), (TTimes{0, 0, 0, 36, 96, 96, 96, 132}));
    ASSERT_EQ(Got.Count(), Want.Count());
    // Comparing the raw events also fixes the order of notes at equal times. The counts must be
    // asserted first, since the size is taken from one list and applied to both.
    EXPECT_EQ(0, std::memcmp(Got.EventList(), Want.EventList(), size_t(Want.BufferSize())));
    EXPECT_EQ(AtOnce.Chan(0).SSGrid.Lines.Line(2), nullptr);
    EXPECT_EQ(AtOnce.Chan(1).SSGrid.Lines.Line(2), nullptr);
}

TEST(PatternNotes, SummariesAndViewModes)
{
    enum TNotes { None, StepNotes, LongNote };
    // The filter group is decided first: a channel outside it shows steps even in overview.
    // Interactive channels fall back to the note view when a note has a length, and that same note
    // is what makes SSCompatible false. In overview, having notes or not picks the view.
    const struct {
        const char* What;
        bool InFilter, Interactive;
        TNotes Notes;
        int32_t Mode;
        bool SSCompatible;
    } Cases[] = {
        {"outside the filter group", false, false, StepNotes, PRViewSteps, true},
        {"interactive, step notes", true, true, StepNotes, PRViewSteps, true},
        {"interactive, a note with a length", true, true, LongNote, PRViewNotes, false},
        {"overview, notes", true, false, StepNotes, PRViewNotes, true},
        {"overview, no notes", true, false, None, PRViewEmpty, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TStepsFixture F;
        const int32_t Cur = F.SongRig.Song.CurPatNum;
        F.Rack.StepView.InteractiveSteps = C.Interactive;
        F.Rack.ShownFilterGroup = C.InFilter ? AllFilterGroups : 3;
        if (C.Notes != None) {
            F.AddNote(Cur, 24, 1, 0, 50);
            F.AddNote(Cur, 48, 1, C.Notes == LongNote ? 10 : 0, 70);
        }
        F.Steps.UpdateChannelPatternViews();
        TPublicChannel& Ch = F.Chan(1);
        EXPECT_EQ(Ch.SSGrid.PRView, C.Mode);
        EXPECT_EQ(Ch.SSGrid.SSCompatible, C.SSCompatible);
        EXPECT_TRUE(Called(F.StepLinks.Calls, "ShowStepGridView 1 " + std::to_string(C.Mode)));
        if (C.Notes != None) {
            EXPECT_EQ(Ch.PatEventsCount, 2);
            EXPECT_EQ(Ch.PatMinNote, 50);
            EXPECT_EQ(Ch.PatMaxNote, 70);
        }
    }
}

TEST(PatternNotes, StepViewOfTheNotes)
{
    TStepsFixture F;
    const int32_t Cur = F.SongRig.Song.CurPatNum;
    F.AddNote(Cur, 24, 0);
    F.AddNote(Cur, 50, 0);
    // A muted note is still an event, so the count below is 2, but step 2 (ticks 48 to 71) stays
    // off.
    F.CurNotes().Note(1).SpecialFlags |= NF_Muted;
    F.AddNote(Cur, 72, 1);
    F.AddNote(Cur, 90, 7); // no such channel
    // The length is measured before the scan, because the step view is sized from it: one bar of
    // 384 ticks is 16 steps.
    F.Patterns.UpdatePatternLength(Cur);
    F.Steps.ScanPatternNotes(Cur);
    const std::vector<uint8_t>& Line = F.Chan(0).SSGrid.PRStepLine;
    ASSERT_EQ(Line.size(), 16u); // one bar in whole beats of steps
    EXPECT_EQ(std::count(Line.begin(), Line.end(), 1), 1); // the muted note marks no step
    EXPECT_EQ(F.Chan(0).SSGrid.PRGetBit(1), 1);
    EXPECT_EQ(F.Chan(0).SSGrid.PRGetBit(2), 0);
    // Reading before the first or past the last step answers 0, so callers need not check the
    // range.
    EXPECT_EQ(F.Chan(0).SSGrid.PRGetBit(-1), 0);
    EXPECT_EQ(F.Chan(0).SSGrid.PRGetBit(16), 0);
    EXPECT_EQ(F.Chan(0).PatEventsCount, 2);
    EXPECT_EQ(F.Chan(1).SSGrid.PRGetBit(3), 1);
}

TEST(PatternNotes, EmptinessOfAnotherPatternKeepsTheCurrentSummary)
{
    TStepsFixture F;
    const int32_t Cur = F.SongRig.Song.CurPatNum;
    F.AddNote(Cur, 0, 0);
    F.AddNote(Cur, 24, 0);
    F.AddNote(5, 0, 1);
    F.Patterns.UpdatePatternLength(Cur);
    F.Steps.ScanPatternNotes(Cur);
    // Asking about pattern 5 must not go through the summaries that belong to the current pattern.
    // If it did, channel 0 would lose its two events and its step at 24.
    EXPECT_TRUE(F.Steps.IsPatEmpty_PR(F.Chan(0), 5));
    EXPECT_FALSE(F.Steps.IsPatEmpty_PR(F.Chan(1), 5));
    EXPECT_EQ(F.Chan(0).PatEventsCount, 2);
    EXPECT_EQ(F.Chan(1).PatEventsCount, 0);
    EXPECT_EQ(F.Chan(0).SSGrid.PRGetBit(1), 1);
    EXPECT_FALSE(F.Steps.IsPatEmpty_PR(F.Chan(0), Cur));
    EXPECT_TRUE(F.Steps.IsPatEmpty_PR(F.Chan(1), Cur));
}

TEST(PatternNotes, FirstEventTimeCountsSteps)
{
    const struct {
        const char* What;
        int32_t NoteTime; // -1: none
        std::vector<int32_t> Steps;
        int32_t Expected;
    } Cases[] = {
        {"steps only", -1, {5, 3}, 72},
        {"notes only", 90, {}, 90},
        {"a step first", 90, {2}, 48},
        {"a note first", 30, {2}, 30},
        {"a note at 0", 0, {2}, 0},
        {"nothing", -1, {}, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TStepsFixture F;
        if (C.NoteTime >= 0)
            F.AddNote(4, C.NoteTime, 0);
        for (int32_t S : C.Steps)
            F.Steps.SetFX(F.Chan(1), 4, S, spDot, StepDotOn);
        EXPECT_EQ(F.Patterns.GetPatternFirstEventTime(4), C.Expected);
    }
}

TEST(PatternNotes, OpeningAPatternOpensTheLowestChannelsPianoRoll)
{
    TStepsFixture F;
    F.AddNote(4, 0, 1);
    F.AddNote(4, 10, 7); // no such channel: the rack has nothing to open
    F.Patterns.OpenPatternAt(4, 0, 0, 0);
    // 81920 is 0x14000, the event ID of channel 1. The note of channel 7 must not stop the search
    // or open anything.
    EXPECT_EQ(F.StepLinks.Calls, (std::vector<std::string>{"ForceOpenPianoRoll 81920"}));
}

// A score of two notes of another channel.
struct TScore {
    TScore()
    {
        // The ID names channel 5, so a test can see that the notes were moved to the channel they
        // were loaded into.
        Notes.AddNoteEvent(10, 0x54000, 5, 62, 0, DefaultNoteLevels);
        Notes.AddNoteEvent(20, 0x54000, 5, 64, 0, DefaultNoteLevels);
    }
    TNoteRecChannel Notes;
};

TEST(Scores, SetScoreWithAndWithoutOverwrite)
{
    for (const bool Overwrite : {false, true}) {
        SCOPED_TRACE(Overwrite);
        TStepsFixture F;
        const int32_t Cur = F.SongRig.Song.CurPatNum;
        F.AddNote(Cur, 0, 1);
        F.AddNote(Cur, 5, 0);
        // Note 0 is the one at time 0. It is selected beforehand to show that the old selection is
        // dropped and the score's notes become the selection.
        F.CurNotes().Note(0).SpecialFlags |= NF_Selected;
        F.SetSteps(1, Cur, {3});
        F.StepLinks.ShownEventID = 0x14000; // the piano roll shows channel 1
        TScore Score;
        F.Steps.SetScore(F.Chan(1), Score.Notes, Overwrite);

        TNoteRecChannel& Notes = F.CurNotes();
        // Overwriting removes channel 1's own note at 0 but not channel 0's at 5.
        EXPECT_EQ(NoteTimes(Notes), (Overwrite ? TTimes{5, 10, 20} : TTimes{0, 5, 10, 20}));
        for (int32_t I = 0; I < Notes.Count(); ++I) {
            const TNoteEvent& E = Notes.Note(I);
            const bool FromScore = E.Time >= 10;
            EXPECT_EQ(E.IsSelected(), FromScore);
            if (FromScore) {
                EXPECT_EQ(E.ChanID(), 1);
            }
        }
        // The line is gone in both modes, and its step 3 does not turn into a note: nothing
        // appears at 72, and without overwrite the count is the old note plus the score's two.
        EXPECT_EQ(F.Chan(1).SSGrid.Lines.Line(Cur), nullptr);
        EXPECT_EQ(F.Chan(1).PatEventsCount, Overwrite ? 2 : 3);
        EXPECT_TRUE(Called(F.StepLinks.Calls, "RepaintStepGrid 1"));
        EXPECT_TRUE(Called(F.StepLinks.Calls, "EditorsFollowCurrentPattern"));
    }
}

TEST(Scores, LoadScoreThroughTheReader)
{
    for (const bool Reads : {false, true}) {
        SCOPED_TRACE(Reads);
        TStepsFixture F;
        const int32_t Cur = F.SongRig.Song.CurPatNum;
        F.AddNote(Cur, 0, 1);
        TScore Score;
        // Without notes the reader fails. LoadScore then returns false and must leave the pattern
        // as it was; after a successful read the channel's old note is replaced.
        if (Reads)
            F.StepLinks.ScoreNotes = &Score.Notes;
        EXPECT_EQ(F.Steps.LoadScore(F.Chan(1), u"song.score"), Reads);
        EXPECT_EQ(F.StepLinks.Calls.front(), "ReadScore song.score");
        EXPECT_EQ(NoteTimes(F.CurNotes()), (Reads ? TTimes{10, 20} : TTimes{0}));
    }
}

} // namespace
