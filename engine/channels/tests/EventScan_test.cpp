/*
 * Checks the order, locking and scope of a scan that passes a filter over the places where event
 * IDs are stored. Sites register a callback under a step, and ScanAllRecChannels runs them step by
 * step, taking the lock that belongs to each group of steps. The first tests use a recording lock
 * object and numbered sites to compare the whole sequence as text. The later ones use the song's
 * real locks and record channels, and check that deleting a range of IDs reaches them. The last
 * test covers a filter paired with a second form that takes whole runs of records.
 */
#include "engine/channels/EventScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/channels/tests/SongStateFixture.h"

namespace {

// Records every hold and which lock each site saw.
class TRecordingLocking : public TScanLocking {
public:
    // The expectation also fails if a lock is taken while another is held, so the log cannot hide
    // nested holds.
    void Enter(TScanLock Lock) override
    {
        EXPECT_EQ(Held, TScanLock::None) << "one lock at a time";
        Held = Lock;
        Log.push_back(std::string("enter ") + Name(Lock));
    }
    void Leave(TScanLock Lock) override
    {
        EXPECT_EQ(Held, Lock);
        Held = TScanLock::None;
        Log.push_back(std::string("leave ") + Name(Lock));
    }
    static const char* Name(TScanLock Lock)
    {
        return Lock == TScanLock::Mixer ? "mixer" : Lock == TScanLock::Notes ? "notes" : "none";
    }
    // Sites read this while they run, to write down the lock they were called under.
    TScanLock Held = TScanLock::None;
    std::vector<std::string> Log;
};

// Changes nothing: these tests look at which sites are visited, not at their events.
void NoFilter(void*) {}

// Puts one site on each step from ssGlobalChannels to ssFinish. A site logs its step number, the
// lock held at that moment and whether the scan reports itself as running.
class EventScanSites : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Step is captured by value, as the callbacks run long after the loop has ended.
        for (int32_t Step = ssGlobalChannels; Step <= ssFinish; ++Step)
            Scan.Register(TScanStep(Step), std::to_string(Step), [this, Step](TEventFilterProc) {
                Locking.Log.push_back("site " + std::to_string(Step) + " " + TRecordingLocking::Name(Locking.Held) +
                                      (Scan.IsScanning() ? " scanning" : ""));
            });
    }
    std::vector<std::string> Visited(uint32_t Scope)
    {
        // The log is emptied first, so that a test can scan several times and see each scan alone.
        Locking.Log.clear();
        Scan.ScanScope = Scope;
        Scan.ScanAllRecChannels(NoFilter);
        return Locking.Log;
    }
    // Must stay ahead of Scan, which is constructed from it.
    TRecordingLocking Locking;
    TEventScan Scan{Locking};
};

TEST_F(EventScanSites, EachSiteOnceInOrderUnderItsLock)
{
    // Steps 1 to 7 share one hold of the mixer lock, which is released before the notes lock is
    // taken for step 8. Steps 9 to 14 run without a lock. Step 15 comes after the scanning state
    // has ended, so its line lacks the last word.
    EXPECT_EQ(Visited(NormalScanScope),
              (std::vector<std::string>{
                  "enter mixer", "site 1 mixer scanning", "site 2 mixer scanning", "site 3 mixer scanning",
                  "site 4 mixer scanning", "site 5 mixer scanning", "site 6 mixer scanning", "site 7 mixer scanning",
                  "leave mixer", "enter notes", "site 8 notes scanning", "leave notes", "site 9 none scanning",
                  "site 10 none scanning", "site 11 none scanning", "site 12 none scanning", "site 13 none scanning",
                  "site 14 none scanning", "site 15 none"}));
    EXPECT_FALSE(Scan.IsScanning());
}

TEST_F(EventScanSites, ScopeBitsChooseTheSteps)
{
    struct TCase {
        uint32_t Scope;
        std::vector<int32_t> Steps;
    };
    // The pattern bit removes steps 2 and 11 from the normal scope, while the pattern lengths bit
    // removes 11 alone. Even scope 0 still runs step 13.
    const TCase Cases[] = {
        {NormalScanScope | ScanSkipPatterns, {1, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15}},
        {0x2F, {1, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}}, // clearing the project
        {9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}},     // loading a project
        {9 | ScanSkipPatternLengths, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}}, // upgrading a loaded project
        {0, {13}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Scope);
        std::vector<int32_t> Steps;
        for (const std::string& Line : Visited(C.Scope))
            if (Line.rfind("site ", 0) == 0)
                Steps.push_back(std::stoi(Line.substr(5)));
        EXPECT_EQ(Steps, C.Steps);
    }
}

TEST_F(EventScanSites, SitesOfOneStepKeepTheirRegistrationOrder)
{
    std::vector<std::string> Order;
    // SetUp has already put a numbered site on this step; these three are added to it and do not
    // replace it.
    for (const char* Name : {"a", "b", "c"})
        Scan.Register(ssSongPlaylist, Name, [&Order, Name](TEventFilterProc) { Order.push_back(Name); });
    Visited(NormalScanScope);
    EXPECT_EQ(Order, (std::vector<std::string>{"a", "b", "c"}));
}

class SongScan : public ::testing::Test, protected TSongFixture {};

TEST_F(SongScan, SongSitesRunUnderTheRealLocks)
{
    std::vector<std::string> Seen;
    const auto Note = [&](const char* What) {
        // Asks the real locks whether this thread holds them, so a site run under the wrong one
        // shows up in the text.
        Seen.push_back(std::string(What) + (Mix.MixLock.IsHeldByCurrentThread() ? " mixer" : "") +
                       (Song.NotesLock.IsHeldByCurrentThread() ? " notes" : ""));
    };
    Song.Scan.Register(ssPatterns, "patterns", [&](TEventFilterProc) { Note("patterns"); });
    Song.Scan.Register(ssGlideList, "glides", [&](TEventFilterProc) { Note("glides"); });
    Song.Scan.Register(ssUndoHistory, "undo", [&](TEventFilterProc) { Note("undo"); });
    Song.Scan.ScanAllRecChannels(NoFilter);
    EXPECT_EQ(Seen, (std::vector<std::string>{"patterns mixer", "glides notes", "undo"}));
    EXPECT_FALSE(Mix.MixLock.IsHeldByCurrentThread());
    EXPECT_EQ(Links.Calls, (std::vector<std::string>{"UpdatePLEventLengths", "RefreshSongPosSlider"}));
}

TEST_F(SongScan, DeletedIDsLeaveEverySite)
{
    constexpr int32_t Chan3 = 3 << 16, Chan4 = 4 << 16;
    // A pattern's channels, until patterns register their own.
    TCtrlRecChannel PatternCtrl;
    TNoteRecChannel PatternNotes;
    Song.Scan.Register(ssPatterns, "pattern 1", [&](TEventFilterProc Proc) {
        PatternCtrl.FilterEvents(Proc);
        PatternNotes.FilterEvents(Proc);
    });
    std::vector<TRecChannel*> Channels = {&Song.GlobalCtrlEvents, &Song.RecCtrlEvents, &PatternCtrl};
    // Odd times go to channel 3 and even ones to channel 4, so each list starts with 20 events and
    // must keep 10.
    for (int32_t T = 0; T < 20; ++T)
        for (TRecChannel* C : Channels)
            C->AddEvent(T, T % 2 ? Chan3 + T : Chan4 + T, T);
    for (TNoteRecChannel* C : {&Song.RecNoteEvents, &Song.ScoreLogNotes, &PatternNotes,
                               static_cast<TNoteRecChannel*>(&Song.SongPlaylist),
                               static_cast<TNoteRecChannel*>(&Song.RecPLEvents)}) {
        for (int32_t T = 0; T < 20; ++T)
            C->AddNoteEvent(T, T % 2 ? Chan3 + 0x4000 : Chan4 + 0x4000, 1, 60, 0, DefaultNoteLevels);
        Channels.push_back(C);
    }

    // The upper end is included, so the range covers all 65536 items of channel 3, with the note
    // IDs at 0x4000 among them.
    Song.Scan.DeleteEventIDsEverywhere(Chan3, Chan3 + 0xFFFF);
    for (TRecChannel* C : Channels) {
        EXPECT_EQ(C->Count(), 10);
        for (int32_t I = 0; I < C->Count(); ++I)
            EXPECT_EQ(ChanIDOf(RecordID(C->Events(I))), 4);
    }
}

TEST_F(SongScan, PatternStepsAreSkippedWhileClearing)
{
    TCtrlRecChannel PatternCtrl;
    PatternCtrl.AddEvent(0, 3 << 16, 1);
    Song.Scan.Register(ssPatterns, "pattern 1", [&](TEventFilterProc Proc) { PatternCtrl.FilterEvents(Proc); });
    Song.Scan.ScanScope = 0x2F;
    Song.Scan.DeleteEventIDsEverywhere(3 << 16, (3 << 16) + 0xFFFF);
    // The event's ID lies inside the deleted range and survives because this scope leaves out the
    // pattern step.
    EXPECT_EQ(PatternCtrl.Count(), 1);
}

// A filter with a run form: the channel records come in whole runs, stored ids one by one, and
// the pairing ends with the scan.
std::vector<std::string> ScanRunCalls;
// A filter is a plain function pointer and cannot carry state, so both forms write to the global
// list.
void ScanRunRecordFilter(void* Event) { ScanRunCalls.push_back("record " + std::to_string(RecordID(Event))); }
void ScanRunChannelFilter(void*, int32_t Count, int32_t EventSize)
{
    ScanRunCalls.push_back("run " + std::to_string(Count) + "x" + std::to_string(EventSize));
}

TEST(EventScanRunForm, ChannelsGoToTheRunFormAndStoredIDsToTheFilter)
{
    TRecordingLocking Locking;
    TEventScan Scan(Locking);
    TNoteRecChannel PatternNotes;
    for (int32_t T = 0; T < 3; ++T)
        PatternNotes.AddNoteEvent(T, 5, 1, 60, 0, DefaultNoteLevels);
    int32_t Stored = 7;
    Scan.Register(ssPatterns, "pattern 1", [&](TEventFilterProc Proc) { PatternNotes.FilterEvents(Proc); });
    Scan.Register(ssIDLists, "ids", [&](TEventFilterProc Proc) { Stored = FilterStoredID(Stored, Proc); });
    ScanRunCalls.clear();
    Scan.ScanAllRecChannels(ScanRunRecordFilter, ScanRunChannelFilter);
    // Three notes arrive as a single run call, while the stored ID 7 goes through the ordinary
    // filter, which reads it as a record's ID.
    EXPECT_EQ(ScanRunCalls, (std::vector<std::string>{"run 3x" + std::to_string(PatternNotes.EventSize()), "record 7"}));
    EXPECT_EQ(EventRunFilterFor(ScanRunRecordFilter), nullptr);
    ScanRunCalls.clear();
    // With the pairing gone, the same channel falls back to one call for each of its three events.
    PatternNotes.FilterEvents(ScanRunRecordFilter);
    EXPECT_EQ(ScanRunCalls.size(), 3u);
}

} // namespace
