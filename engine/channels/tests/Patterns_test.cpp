/*
 * Checks the pattern operations of TSongPatterns: measuring lengths, naming, colouring, making and
 * clearing channels, opening a pattern, and updating playlist item lengths. Each test fills a
 * fresh song, runs an operation and reads the song's fields back. The fixture's PatLinks writes
 * the outgoing calls to its Calls list as text, so the tests can compare which calls were made and
 * in what order. Event changes reach the measured fields when UpdatePatternLength runs, or when a
 * deleting scan measures the pattern itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/channels/ClipColor.h"
#include "engine/channels/tests/PatternsFixture.h"
#include "Units/base/AllTools_Color.h"

namespace {

// The whole recorded text has to match, arguments included.
bool PatLinksCalled(const TRecordingPatternLinks& Links, const std::string& Call)
{
    return std::find(Links.Calls.begin(), Links.Calls.end(), Call) != Links.Calls.end();
}

TEST(PatternLength, MeasuredFromNotesAutomationAndMarkers)
{
    struct TCase {
        const char* What;
        void (*Fill)(TPatternsFixture&);
        int32_t RecChanLength, PatLength, VisPatLength, SSLength, MinNote, MaxNote;
    };
    // PatLength is RecChanLength rounded up to bars of 384 ticks, at least one: 1501 gives 1536.
    // VisPatLength forgives a small overhang, so 400 stays at one bar while 408 takes two.
    // SSLength is at least 64 steps of 24 ticks, and 2304 ticks give 96. A muted note adds no
    // length but still counts for the note range. An automation point lasts one tick, so 1500
    // gives 1501, but a marker adds nothing to its time.
    const TCase Cases[] = {
        {"empty", [](TPatternsFixture&) {}, 0, 384, 384, 64, 60, 60},
        {"muted one-bar note", [](TPatternsFixture& F) { F.AddNote(2, 0, 384, 72, true); }, 0, 384, 384, 64, 72, 72},
        {"408 ticks of notes", [](TPatternsFixture& F) { F.AddNote(2, 400, 8, 50); F.AddNote(2, 0, 10, 70); },
         408, 768, 768, 64, 50, 70},
        {"400 ticks of notes", [](TPatternsFixture& F) { F.AddNote(2, 390, 10, 64); }, 400, 768, 384, 64, 64, 64},
        {"automation", [](TPatternsFixture& F) { F.Patterns.GetPatCtrlRecChan(2, false).AddEventAtTime(1500, 7, 1); },
         1501, 1536, 1536, 64, 60, 60},
        {"last marker", [](TPatternsFixture& F) { F.Song.PatternTable[2].TimeMarkerChan.AddMarker(2000, u"", 0); },
         2000, 2304, 2304, 96, 60, 60},
        {"length marker at 200", [](TPatternsFixture& F) {
             // The length marker beats both the longer note and the rounding to bars: the pattern
             // is exactly 200 ticks long, while RecChanLength still reports 1000.
             F.AddNote(2, 0, 1000, 60);
             F.Song.PatternTable[2].TimeMarkerChan.AddMarker(200, u"", MarkerModeLength);
         }, 1000, 200, 200, 64, 60, 60},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TPatternsFixture F;
        C.Fill(F);
        F.Patterns.UpdatePatternLength(2);
        const TPatInfo& P = F.Song.PatternTable[2];
        EXPECT_EQ(P.RecChanLength, C.RecChanLength);
        EXPECT_EQ(P.PatLength, C.PatLength);
        EXPECT_EQ(P.VisPatLength, C.VisPatLength);
        EXPECT_EQ(P.SSLength, C.SSLength);
        EXPECT_EQ(P.VisMinNoteNum, C.MinNote);
        EXPECT_EQ(P.VisMaxNoteNum, C.MaxNote);
        EXPECT_TRUE(PatLinksCalled(F.PatLinks, "InvalidatePatInstances 2 3"));
    }
}

TEST(PatternLength, FollowUpsOfAMeasure)
{
    TPatternsFixture F;
    // CurPatVisLength follows only the current pattern, so the measured pattern has to be that
    // one.
    F.Song.CurPatNum = 4;
    F.AddNote(4, 0, 800, 60);
    F.Patterns.GetPatCtrlRecChan(4, false).AddEventAtTime(3, 7, 1);
    F.Patterns.GetPatCtrlRecChan(4, false).AddEventAtTime(5, 8, 1);
    F.Patterns.UpdatePatternLength(4);
    // 800 ticks are 32 more than two bars, which is enough to show a third: 3 * 384 = 1152.
    EXPECT_EQ(F.Song.CurPatVisLength, 1152);
    EXPECT_EQ(F.Song.PatternTable[4].CtrlUniqueIDs, 2);
    EXPECT_EQ(F.PatLinks.Calls, (std::vector<std::string>{"ReapplyStepsShown", "InvalidatePatInstances 4 3",
                                                         "EditorLengthChanged", "RefreshProjectBrowserPattern 4"}));

    // Measured again unchanged, while a project loads.
    F.PatLinks.Calls.clear();
    // With updates suspended and the length unchanged, only the instances are still invalidated.
    // The editor and browser calls drop out.
    F.PatLinks.UpdateSuspended = true;
    F.Patterns.UpdatePatternLength(4);
    EXPECT_EQ(F.PatLinks.Calls, (std::vector<std::string>{"InvalidatePatInstances 4 3"}));
    // The steps of the length itself, 1152 / 24 = 48, without the minimum of 64 that SSLength
    // keeps.
    EXPECT_EQ(F.Song.PatternTable[4].GetPatLength_SS(F.Song.TicksPerBeat, F.Song.StepsPerBeat), 48);
}

// A measure taken while the events were in the cache stands only for those events: whatever
// changed them since is measured afresh.
TEST(PatternLength, TakenMeasuresFollowLaterChanges)
{
    struct TCase {
        const char* What;
        void (*Change)(TPatternsFixture&);
        int32_t RecChanLength, MaxNote;
    };
    const TCase Cases[] = {
        {"nothing changed", [](TPatternsFixture&) {}, 400, 60},
        {"a note added", [](TPatternsFixture& F) { F.AddNote(2, 500, 100, 72); }, 600, 72},
        {"a scan deleted the notes",
         [](TPatternsFixture& F) { F.Song.Scan.DeleteEventIDsEverywhere(0x14000, 0x14000); }, 0, 60},
        {"cleared and given as many other notes",
         [](TPatternsFixture& F) {
             // There is one note before and one after, so a comparison of note counts would not
             // notice that the taken measure is out of date.
             F.Patterns.ClearPattern(2);
             F.AddNote(2, 0, 700, 50);
         },
         700, 50},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TPatternsFixture F;
        F.AddNote(2, 0, 400, 60);
        // The scan's serial is stored with the measure, so that a later scan that deletes events
        // can be told from none.
        F.Song.PatternTable[2].TakeNotesMeasure(F.Song.Scan.Serial());
        C.Change(F);
        F.Patterns.UpdatePatternLength(2, true);
        EXPECT_EQ(F.Song.PatternTable[2].RecChanLength, C.RecChanLength);
        EXPECT_EQ(F.Song.PatternTable[2].VisMaxNoteNum, C.MaxNote);
    }
}

TEST(PatternNames, DefaultAndDashedNames)
{
    TPatternsFixture F;
    bool UsedDefault = false;
    EXPECT_EQ(F.Patterns.GetPatternName(12, false, &UsedDefault), u"Паттерн 12");
    EXPECT_TRUE(UsedDefault);
    F.Patterns.SetPatternName(12, u"-Intro");
    // Passing true drops the leading dash from the result only. The stored name keeps it, as the
    // next read shows.
    EXPECT_EQ(F.Patterns.GetPatternName(12, true, &UsedDefault), u"Intro");
    EXPECT_FALSE(UsedDefault);
    EXPECT_EQ(F.Patterns.GetPatternName(12, false), u"-Intro");
    // All three calls come from SetPatternName. Reading a name reports nothing.
    EXPECT_EQ(F.PatLinks.Calls, (std::vector<std::string>{"UpdateEditorCaption", "RefreshProjectBrowserPattern 12",
                                                         "RefreshPatternSelector"}));
}

TEST(PatternNames, UniqueNames)
{
    TPatternsFixture F;
    F.Song.PatternTable[3].Name = u"Bass";
    F.Song.PatternTable[7].Name = u"Bass #2";
    F.Song.PatternTable[9].Name = u"Lead";
    struct TCase {
        std::u16string Asked, Given;
    };
    // A trailing number is cut off before the search, and the bare name is given if it is free:
    // "Pad #4" becomes "Pad". Otherwise the first free number from 2 up is added, so "Bass #7"
    // becomes "Bass #3" because "Bass" and "Bass #2" are taken. Case counts, so "lead" does not
    // clash with "Lead", and an empty name stays empty.
    const TCase Cases[] = {
        {u"", u""}, {u"Pad", u"Pad"}, {u"Pad #4", u"Pad"}, {u"Bass", u"Bass #3"}, {u"Bass #7", u"Bass #3"},
        {u"lead", u"lead"}, {u"Lead", u"Lead #2"},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(F.Patterns.FindUniquePatternName(C.Asked), C.Given) << std::string(C.Asked.begin(), C.Asked.end());
}

TEST(PatternColor, StoredWithinTheClipBand)
{
    TPatternsFixture F;
    F.Patterns.SetPatternColor(5, 0x0000FF); // pure red: too saturated and too bright
    float H, S, L;
    ColorToHSL(uint32_t(F.Song.PatternTable[5].Color), H, S, L);
    // The hue survives, while saturation comes down from 1 to 0.40 and lightness from 0.5 to 0.45.
    EXPECT_NEAR(H, 0.0f, 0.01f);
    EXPECT_NEAR(S, 0.40f, 0.01f);
    EXPECT_NEAR(L, 0.45f, 0.01f);
    // The band has a lower edge too: this grey has a lightness of about 0.06 and is raised to
    // 0.25.
    ColorToHSL(uint32_t(NormalizeClipColor(0x101010)), H, S, L);
    EXPECT_NEAR(L, 0.25f, 0.01f);
    // The default colour must already lie within the band, or normalising would change patterns
    // that were never coloured.
    EXPECT_EQ(NormalizeClipColor(DefaultClipColor), DefaultClipColor);
    EXPECT_EQ(F.PatLinks.Calls, (std::vector<std::string>{"InvalidateEditorPanels", "NotifyColorChanged 1"}));
}

TEST(PatternChannels, MadeOnFirstUseAndJoinPlayback)
{
    TPatternsFixture F;
    TCtrlRecChannel& Ctrl = F.Patterns.GetPatCtrlRecChan(8, true);
    EXPECT_EQ(Ctrl.OwnerPatNum, 8);
    EXPECT_TRUE(F.PatLinks.Calls.empty()) << "stopped: no seek";
    F.Song.PlayState = 1;
    F.Song.SongPos = 500;
    TNoteRecChannel& Notes = F.Patterns.GetPatNoteRecChan(8, true);
    // The second request must return the same channel, since callers keep references to it, and it
    // must not seek again. The one seek goes to the tick after the song position, 500 + 1.
    EXPECT_EQ(&F.Patterns.GetPatNoteRecChan(8, true), &Notes);
    EXPECT_EQ(F.PatLinks.Calls, (std::vector<std::string>{"SeekAllEventChannels 501"}));

    // The swap moves the channels along with their patterns, but they still carry the old number 8
    // until RenumberPatternChannels sets it from the table index.
    std::swap(F.Song.PatternTable[8], F.Song.PatternTable[9]);
    F.Patterns.RenumberPatternChannels();
    EXPECT_EQ(F.Song.PatternTable[9].CtrlRecChan->OwnerPatNum, 9);
    EXPECT_EQ(F.Song.PatternTable[9].NoteRecChan->OwnerPatNum, 9);
}

TEST(PatternChannels, ClearPatternLetsTheMixerGoFirst)
{
    TPatternsFixture F;
    F.AddNote(6, 0, 2000, 40);
    F.Song.PatternTable[6].TimeMarkerChan.AddMarker(10, u"", 0);
    F.Patterns.UpdatePatternLength(6);
    TPatInfo& P = F.Song.PatternTable[6];
    P.Name = u"Verse";
    P.IconIndex = 3;
    P.SSLoop = true;
    P.ReadStartTickPos = 77;
    P.Activity.Ref = 2;
    P.VisPatLength = 1234;
    // Emptied so that only the calls of ClearPattern itself are looked at.
    F.PatLinks.Calls.clear();
    F.Patterns.ClearPattern(6);
    // The link notes whether the notes lock was held. The channels must leave playback under that
    // lock before they are freed, or the mixer could still be reading their events.
    EXPECT_TRUE(PatLinksCalled(F.PatLinks, "RemovePlayingChannels notes locked"));
    EXPECT_FALSE(P.NoteRecChan);
    EXPECT_FALSE(P.CtrlRecChan);
    EXPECT_TRUE(P.Name.empty());
    EXPECT_EQ(P.IconIndex, 0);
    EXPECT_FALSE(P.SSLoop);
    EXPECT_EQ(P.TimeMarkerChan.GetMarkerCount(), 0);
    // A cleared pattern differs from an empty one that has been measured: PatLength is 0 and not
    // 384, SSLength 16 and not 64, and the highest note 131 and not 60. Code that needs the
    // measured values has to call UpdatePatternLength afterwards.
    EXPECT_EQ(P.RecChanLength, 0);
    EXPECT_EQ(P.PatLength, 0);
    EXPECT_EQ(P.SSLength, 16);
    EXPECT_EQ(P.VisMinNoteNum, 60);
    EXPECT_EQ(P.VisMaxNoteNum, 131);
    EXPECT_EQ(P.VisPatLength, 1234) << "kept";
    EXPECT_EQ(P.ReadStartTickPos, NoReadStartTickPos);
    EXPECT_EQ(P.ClipEndTime, NoClipEndTime);
    EXPECT_EQ(P.Activity.Ref, 0);

    F.PatLinks.Calls.clear();
    F.Patterns.ClearPattern(6);
    EXPECT_FALSE(PatLinksCalled(F.PatLinks, "RemovePlayingChannels"));
}

TEST(PatternChannels, FirstEventTime)
{
    TPatternsFixture F;
    // 0 is also the answer for a pattern without events, so it cannot be told from an event at
    // tick 0. Otherwise the earlier of the first note and the first automation point counts, here
    // 90 and then 40.
    EXPECT_EQ(F.Patterns.GetPatternFirstEventTime(3), 0);
    F.AddNote(3, 90, 5, 60);
    EXPECT_EQ(F.Patterns.GetPatternFirstEventTime(3), 90);
    F.Patterns.GetPatCtrlRecChan(3, false).AddEventAtTime(40, 7, 1);
    EXPECT_EQ(F.Patterns.GetPatternFirstEventTime(3), 40);
}

TEST(OpenPattern, OpensTheNotesOrTheAutomation)
{
    struct TCase {
        const char* What;
        void (*Fill)(TPatternsFixture&);
        std::vector<std::string> Calls;
    };
    // Channel 2 is opened although channel 5 has the earlier note. Automation is opened only when
    // there are no notes, by its event ID: 196609 is 0x30001. The open position is set before an
    // editor opens and goes back to -1 at the end, even when nothing was opened.
    const TCase Cases[] = {
        {"notes of channels 5 and 2",
         [](TPatternsFixture& F) {
             TNoteRecChannel& Notes = F.Patterns.GetPatNoteRecChan(4, false);
             Notes.AddNoteEvent(0, 0x54000, 10, 60, 0, DefaultNoteLevels);
             Notes.AddNoteEvent(50, 0x24000, 10, 60, 0, DefaultNoteLevels);
         },
         {"SelectPattern 4", "FocusChannelRackWhenVisible", "SetPianoRollOpenPos 800", "ForceOpenPR 2",
          "SelectTimeInAllEditors 32 64", "DeselAllEditors", "SetPianoRollOpenPos -1"}},
        {"automation only", [](TPatternsFixture& F) { F.Patterns.GetPatCtrlRecChan(4, false).AddEventAtTime(9, 0x30001, 1); },
         {"SelectPattern 4", "FocusChannelRackWhenVisible", "SetPianoRollOpenPos 800", "OpenEventEditor 196609",
          "SelectTimeInAllEditors 32 64", "DeselAllEditors", "SetPianoRollOpenPos -1"}},
        {"nothing", [](TPatternsFixture&) {},
         {"SelectPattern 4", "FocusChannelRackWhenVisible", "SetPianoRollOpenPos 800", "SetPianoRollOpenPos -1"}},
    };
    // FirstStepTime gives the largest time for every channel, so no step comes before a note.
    // ForceOpenPR writes to the same list as the links, which puts its place in the order under
    // test as well.
    struct TOpenedChannels : TPatternChannels {
        int32_t FirstStepTime(int32_t) const override { return INT32_MAX; }
        void ForceOpenPR(int32_t ChanNum) override { Calls->push_back("ForceOpenPR " + std::to_string(ChanNum)); }
        std::vector<std::string>* Calls;
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TPatternsFixture F;
        TOpenedChannels Channels;
        // Calls has no initial value, so it must be set before OpenPatternAt can reach
        // ForceOpenPR.
        Channels.Calls = &F.PatLinks.Calls;
        F.Patterns.Channels = &Channels;
        C.Fill(F);
        F.Patterns.OpenPatternAt(4, 32, 64, 1000);
        EXPECT_EQ(F.PatLinks.Calls, C.Calls);
    }
}

TEST(PlaylistLengths, UpdatedByFlag)
{
    // The first three items each answer to one flag. The last two must keep their length of 1
    // whatever the flags are, which shows that not every ID from 0x60000000 up is a track item
    // here.
    const int32_t IDs[] = {0x10000, 0x50030000, 0x60000000, 0x60010000, 0x40000001};
    struct TCase {
        int32_t Flags;
        int32_t Lengths[5];
    };
    // The fake gives clip lengths of 100 + the note number; a track item follows the pattern it
    // names, 999 - its note number.
    const TCase Cases[] = {
        {0, {1, 1, 1, 1, 1}},
        {PLLengthsChannelClips, {101, 1, 1, 1, 1}},
        {PLLengthsPatternClips, {1, 102, 1, 1, 1}},
        {PLLengthsTrackItems, {1, 1, 768, 1, 1}},
        {7, {101, 102, 768, 1, 1}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Flags);
        TPatternsFixture F;
        F.Song.PatternTable[LastPatNum - 3].VisPatLength = 768; // named by the note number 3
        for (int32_t I = 0; I < 5; ++I) {
            TPLEvent E{};
            F.Song.SongPlaylist.InitEvent(&E);
            // Rising times keep the playlist in the order of IDs, which the checks by index rely
            // on.
            E.Time = I * 10;
            E.ID = IDs[I];
            E.Length = 1;
            // Note numbers 1 to 5 make the expected lengths differ: 100 + 1 for the channel clip
            // and 100 + 2 for the pattern clip. The track item has 3 and so names pattern 999 - 3
            // = 996.
            E.NoteNum = int16_t(I + 1);
            F.Song.SongPlaylist.InsertTimedEvent(&E);
        }
        F.Patterns.UpdatePLEventLengths(C.Flags);
        for (int32_t I = 0; I < 5; ++I)
            EXPECT_EQ(F.Song.SongPlaylist.PLEvent(I).Length, C.Lengths[I]) << I;
        // The mix routine reads the lengths: they change under the notes lock.
        EXPECT_EQ(F.PatLinks.UnlockedClipLengths, 0);
    }
}

TEST(PatternScan, PatternEventsAndLengthsTakePartInTheScan)
{
    TPatternsFixture F;
    F.AddNote(5, 0, 1000, 60);
    TNoteRecChannel& Notes = F.Patterns.GetPatNoteRecChan(5, false);
    Notes.AddNoteEvent(10, 0x34000, 10, 60, 0, DefaultNoteLevels);
    F.Patterns.GetPatCtrlRecChan(5, false).AddEventAtTime(20, 0x30001, 1);
    F.Patterns.UpdatePatternLength(5);
    // Channel 1's notes go: the pattern is measured again from what is left.
    F.Song.Scan.DeleteEventIDsEverywhere(0x10000, 0x1FFFF);
    EXPECT_EQ(Notes.Count(), 1);
    // The note left ends at tick 20 and the automation point at 20 lasts one tick, which makes 21.
    // No call to UpdatePatternLength comes in between, so the scan itself must have replaced the
    // old 1000.
    EXPECT_EQ(F.Song.PatternTable[5].RecChanLength, 21);
    EXPECT_EQ(F.Song.PatternTable[5].PatLength, 384);

    // While the project is cleared no pattern is visited.
    F.Song.Scan.ScanScope = NormalScanScope | ScanSkipPatterns;
    // The remaining note and automation point both have IDs in this range, so only the skipped
    // patterns can explain why they survive.
    F.Song.Scan.DeleteEventIDsEverywhere(0x30000, 0x3FFFF);
    EXPECT_EQ(Notes.Count(), 1);
    EXPECT_EQ(F.Song.PatternTable[5].CtrlRecChan->Count(), 1);
}

TEST(NoteLevels, VelocityReplacesItsByte)
{
    // The velocity fills bits 8 to 15 and the other bytes stay as they are: 100 is 0x64 and gives
    // 0x80806440. A larger value is cut to its low byte, so 0x1FF leaves 0xFF and does not spill
    // into the next one.
    EXPECT_EQ(MakeNoteLevels(100), DefaultNoteLevels);
    EXPECT_EQ(MakeNoteLevels(0), 0x80800040u);
    EXPECT_EQ(MakeNoteLevels(0x1FF), 0x8080FF40u);
}

} // namespace

TEST(PatternSteps, TheStepShownAtATick)
{
    TPatInfo Pat;
    Pat.SSLength = 16;
    Pat.PatLength = 32 * 24;
    struct TCase {
        const char* Name;
        bool Loop;
        int32_t ClipEnd, Tick, Step;
    };
    // With 24 ticks to a step, tick 123 falls in step 5. Looping takes the step modulo SSLength,
    // so 20 becomes 4, but only within the pattern's 32 steps: 40 stays 40. The clip's end is
    // exclusive, so tick 240 is already past it and gives SSLength, 16, one more than the last
    // step.
    const TCase Cases[] = {
        {"plain", false, NoClipEndTime, 5 * 24 + 3, 5},
        {"past the steps without a loop", false, NoClipEndTime, 20 * 24, 20},
        {"a loop repeats its steps", true, NoClipEndTime, 20 * 24, 4},
        {"no loop past the pattern", true, NoClipEndTime, 40 * 24, 40},
        {"past the clip's end", true, 10 * 24, 10 * 24, 16},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Pat.SSLoop = C.Loop;
        Pat.ClipEndTime = C.ClipEnd;
        EXPECT_EQ(GetPatternStepAt(Pat, C.Tick, 24), C.Step);
    }
}
