/*
 * Checks the note and controller channels on short event lists worked out by hand, one rule or a
 * few related ones per test. The lists go in through the Fill helpers, the channel method under
 * test runs, and the result is mostly read back as text, so that a failed comparison prints both
 * lists whole. Event filters take their ID and time ranges from state shared by all channels, so a
 * test has to set the ranges before it runs a filter, and they stay in force until set again.
 */
#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/NoteRecChannel.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "testing/RealtimeTrap.h"

namespace {

// The note fields these tests compare. The lists below fill them by position, so the order of the
// members matters.
struct TN {
    int32_t Time, ID, Length;
    int16_t NoteNum = 60;
    uint16_t GroupNum = 0;
    uint8_t Flags = 0;
};

// InitEvent supplies the fields that TN leaves out, such as the levels, before the listed ones are
// written over it.
TNoteEvent MakeNote(const TN& N)
{
    TNoteEvent E{};
    TNoteRecChannel().InitEvent(&E);
    E.Time = N.Time;
    E.ID = N.ID;
    E.Length = N.Length;
    E.NoteNum = N.NoteNum;
    E.GroupNum = N.GroupNum;
    E.SpecialFlags = N.Flags;
    return E;
}

// Appends in the given order, as a project file would hold them.
void Fill(TNoteRecChannel& C, const std::vector<TN>& Notes)
{
    for (const TN& N : Notes) {
        const TNoteEvent E = MakeNote(N);
        C.AppendEvent(&E);
    }
}

// Reads a channel back into TN form, so expected and actual notes go through the same NStr.
std::vector<TN> Notes(const TNoteRecChannel& C)
{
    std::vector<TN> R;
    for (int32_t I = 0; I < C.Count(); ++I) {
        const TNoteEvent& E = C.Note(I);
        R.push_back({E.Time, E.ID, E.Length, E.NoteNum, E.GroupNum, E.SpecialFlags});
    }
    return R;
}

// Writes a note as (time ID length nN gN fN), for example (0 1 4 n60 g0 f0).
std::string NStr(const std::vector<TN>& V)
{
    std::string S;
    for (const TN& N : V)
        S += "(" + std::to_string(N.Time) + " " + std::to_string(N.ID) + " " + std::to_string(N.Length) + " n" +
             std::to_string(N.NoteNum) + " g" + std::to_string(N.GroupNum) + " f" + std::to_string(N.Flags) + ")";
    return S;
}

struct TC {
    int32_t Time, ID, Value;
};

// Must produce the same text as the overload for plain lists below, since the tests compare the
// two strings.
std::string CStr(const TCtrlRecChannel& C)
{
    std::string S;
    for (int32_t I = 0; I < C.Count(); ++I)
        S += "(" + std::to_string(C.Event(I).Time) + " " + std::to_string(C.Event(I).ID) + " " +
             std::to_string(C.Event(I).Value) + ")";
    return S;
}

std::string CStr(const std::vector<TC>& V)
{
    std::string S;
    for (const TC& E : V)
        S += "(" + std::to_string(E.Time) + " " + std::to_string(E.ID) + " " + std::to_string(E.Value) + ")";
    return S;
}

// Unlike the notes' Fill, which appends, this goes through the channel's AddEvent.
void Fill(TCtrlRecChannel& C, const std::vector<TC>& Events)
{
    for (const TC& E : Events)
        C.AddEvent(E.Time, E.ID, E.Value);
}

} // namespace

// Each case is a name and a check on channels of its own, so a failing one leaves the others
// unaffected.
TEST(RecChannel, EdgeCases)
{
    struct TCase {
        const char* Name;
        std::function<void()> Check;
    };
    const TCase Cases[] = {
        {"controller write at a held tick replaces in place",
         [] {
             TCtrlRecChannel C;
             Fill(C, {{0, 1, 10}, {5, 2, 20}, {5, 1, 30}, {9, 1, 40}});
             // Tick 5 holds ID 2 at index 1 and ID 1 at index 2; the call returns the index of the
             // event it replaced.
             EXPECT_EQ(C.AddEventAtTime(5, 1, 99), 2);
             EXPECT_EQ(CStr(C), CStr({{0, 1, 10}, {5, 2, 20}, {5, 1, 99}, {9, 1, 40}}));
             EXPECT_EQ(C.AddEventAtTime(5, 3, 7), 3); // a new ID goes after that tick's events
             EXPECT_EQ(CStr(C), CStr({{0, 1, 10}, {5, 2, 20}, {5, 1, 99}, {5, 3, 7}, {9, 1, 40}}));
         }},
        {"two notes at one time: the later insertion first",
         [] {
             TNoteRecChannel C;
             C.AddNoteEvent(4, 1, 1, 60, 0, DefaultNoteLevels);
             C.AddNoteEvent(0, 1, 1, 61, 0, DefaultNoteLevels);
             C.AddNoteEvent(4, 1, 1, 62, 0, DefaultNoteLevels);
             EXPECT_EQ(NStr(Notes(C)), NStr({{0, 1, 1, 61}, {4, 1, 1, 62}, {4, 1, 1, 60}}));
         }},
        {"a log's notes: behind those of their time, an earlier time in order",
         [] {
             TNoteRecChannel C;
             C.AppendNoteEvent(4, 1, 1, 60, 0, DefaultNoteLevels);
             C.AppendNoteEvent(4, 1, 1, 62, 0, DefaultNoteLevels);
             // Time 0 goes in front of the two notes at 4, and the next note at 4 still lands
             // behind both.
             C.AppendNoteEvent(0, 1, 1, 61, 0, DefaultNoteLevels);
             C.AppendNoteEvent(4, 1, 1, 64, 0, DefaultNoteLevels);
             EXPECT_EQ(NStr(Notes(C)), NStr({{0, 1, 1, 61}, {4, 1, 1, 60}, {4, 1, 1, 62}, {4, 1, 1, 64}}));
         }},
        {"controller values 5, 5, 7, 7 clean to the ones at 0 and 20",
         [] {
             TCtrlRecChannel C;
             Fill(C, {{0, 1, 5}, {10, 1, 5}, {20, 1, 7}, {30, 1, 7}});
             C.Clean();
             EXPECT_EQ(CStr(C), CStr({{0, 1, 5}, {20, 1, 7}}));
         }},
        {"note clean removes held notes and negative times",
         [] {
             TNoteRecChannel C;
             // HeldNoteLength - 1 is the longest ordinary length and stays, and so does the
             // zero-length note.
             Fill(C, {{-1, 1, 4}, {0, 1, HeldNoteLength + 3}, {0, 1, HeldNoteLength - 1}, {2, 1, 0}});
             C.Clean();
             EXPECT_EQ(NStr(Notes(C)), NStr({{0, 1, HeldNoteLength - 1}, {2, 1, 0}}));
         }},
        {"MovePosToTime: empty gives 0, all earlier gives Count",
         [] {
             TCtrlRecChannel C;
             // 17 points far outside the empty channel; the position passed in is only a hint and
             // need not be valid.
             int32_t Pos = 17;
             C.MovePosToTime(Pos, 5);
             EXPECT_EQ(Pos, 0);
             Fill(C, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
             // Hints before, at and far past the answer must all end at 3, which is the count.
             for (int32_t Hint : {0, 1, 2, 3, 1000}) {
                 Pos = Hint;
                 C.MovePosToTime(Pos, 3);
                 EXPECT_EQ(Pos, 3) << Hint;
             }
         }},
        {"SetReadTime after a jump back finds the first event at or after t - 1",
         [] {
             TCtrlRecChannel C;
             Fill(C, {{0, 1, 0}, {2, 1, 0}, {4, 1, 0}, {4, 2, 0}, {6, 1, 0}});
             C.SetReadTime(7);
             // Stands for a channel read to its end, so the next SetReadTime has to search
             // backwards.
             C.ReadPos = C.Count();
             C.SetReadTime(5);
             // With t = 5 the search is for time 4 or later, which gives index 2. The two events
             // at 4 are then taken in turn, and the one at 6 is held back because it is not before
             // 5.
             EXPECT_EQ(C.ReadPos, 2);
             EXPECT_EQ(C.TakeReadEvent(), C.GetEventAtPos(2));
             EXPECT_EQ(C.TakeReadEvent(), C.GetEventAtPos(3));
             EXPECT_EQ(C.TakeReadEvent(), nullptr);
         }},
        {"LineFromTo with reversed ends writes 11 events from 100 down to 0",
         [] {
             TCtrlRecChannel C;
             // The values belong to the ends as given: 0 at tick 10 and 100 at tick 0, so tick T
             // gets 100 - 10 * T.
             C.LineFromTo(10, 0, 7, 0, 100, false);
             std::vector<TC> Want;
             for (int T = 0; T <= 10; ++T)
                 Want.push_back({T, 7, 100 - 10 * T});
             EXPECT_EQ(CStr(C), CStr(Want));
         }},
        {"FindUniqueGroupNum with groups 1, 2, 4 gives 3",
         [] {
             TNoteRecChannel C;
             // The numbers come out of order, and 0, which means no group, does not count as used.
             Fill(C, {{0, 1, 1, 60, 4}, {0, 1, 1, 60, 1}, {1, 1, 1, 60, 2}, {2, 1, 1, 60, 0}});
             EXPECT_EQ(C.FindUniqueGroupNum(), 3);
         }},
        {"RemapGroupNums(1) on 7, 7, 3 gives 1, 1, 2 and returns 3",
         [] {
             TNoteRecChannel C;
             Fill(C, {{0, 1, 1, 60, 7}, {1, 1, 1, 60, 0}, {2, 1, 1, 60, 7}, {3, 1, 1, 60, 3}});
             // Groups are numbered in the order they first appear: 7 becomes 1 and 3 becomes 2,
             // while 0 stays 0. The result is the next free number.
             EXPECT_EQ(C.RemapGroupNums(1), 3);
             EXPECT_EQ(NStr(Notes(C)), NStr({{0, 1, 1, 60, 1}, {1, 1, 1, 60, 0}, {2, 1, 1, 60, 1}, {3, 1, 1, 60, 2}}));
         }},
        {"group 1 merged twice with flag 1 gives two new groups",
         [] {
             TNoteRecChannel Dest, Src;
             Fill(Dest, {{0, 1, 1, 60, 1}});
             Fill(Src, {{5, 1, 1, 60, 1}, {6, 1, 1, 61, 1}});
             // Group 1 is taken, so the first merge uses 2; the second finds 1 and 2 taken and
             // uses 3. Its notes then stand ahead of the first merge's at the same times.
             Dest.MergeWith(&Src, 1);
             Dest.MergeWith(&Src, 1);
             EXPECT_EQ(NStr(Notes(Dest)), NStr({{0, 1, 1, 60, 1}, {5, 1, 1, 60, 3}, {5, 1, 1, 60, 2},
                                              {6, 1, 1, 61, 3}, {6, 1, 1, 61, 2}}));
         }},
        {"OverlappingItems is 0x7FFFFFFF when all overlap, else the count",
         [] {
             TNoteRecChannel A, B;
             Fill(A, {{0, 1, 4}, {10, 1, 0}});
             Fill(B, {{3, 1, 2}, {10, 1, 5}, {20, 2, 1}});
             // Both notes of A meet one of B: 0..4 covers the start at 3, and the zero-length note
             // at 10 counts against the one starting there.
             EXPECT_EQ(A.OverlappingItems(&B), 0x7FFFFFFF);
             Fill(A, {{20, 1, 1}}); // same time as B's item 2, but another ID
             EXPECT_EQ(A.OverlappingItems(&B), 2);
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Check();
    }
}

TEST(RecChannel, SortPlacesMovedEventsAheadOfEqualTimes)
{
    TNoteRecChannel C;
    // Only IDs 3 and 4 stand behind a later time, so only they are moved.
    Fill(C, {{5, 1, 1}, {7, 2, 1}, {5, 3, 1}, {1, 4, 1}});
    C.Sort();
    // A stable sort would give 1, 5(id 1), 5(id 3), 7.
    EXPECT_EQ(NStr(Notes(C)), NStr({{1, 4, 1}, {5, 3, 1}, {5, 1, 1}, {7, 2, 1}}));
}

// Growing reserves the new count plus 128 free events, so a run of single additions rarely
// reallocates.
TEST(RecChannel, GrowthLeaves128FreeEvents)
{
    TCtrlRecChannel C;
    C.AddEvents(1);
    EXPECT_EQ(C.Capacity(), 129);
    C.AddEvents(128);
    // 1 + 128 events fill the 129 places exactly, so nothing grows yet; the next one makes 130 +
    // 128 = 258.
    EXPECT_EQ(C.Capacity(), 129);
    C.AddEvents(1);
    EXPECT_EQ(C.Capacity(), 258);
    C.SetCapacity(10);
    // A capacity below the count is raised to it, so no event is lost.
    EXPECT_EQ(C.Capacity(), 130);
    C.Clear();
    // Clear drops the events but keeps 128 places, while Empty below releases the memory as well.
    EXPECT_EQ(C.Capacity(), 128);
    EXPECT_EQ(C.Count(), 0);
    C.Empty();
    EXPECT_EQ(C.Capacity(), 0);
    EXPECT_EQ(C.EventList(), nullptr);
}

TEST(RecChannel, ReadPositionFollowsInsertsDeletesAndCleans)
{
    TCtrlRecChannel C;
    Fill(C, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}});
    C.ReadPos = 3;
    C.InsertEvents(1, 2);
    // Two events went in ahead of the read position, so it moves from 3 to 5 and still names the
    // same event.
    EXPECT_EQ(C.ReadPos, 5);
    C.DeleteEvents(2, 2);
    EXPECT_EQ(C.ReadPos, 3);
    C.DeleteEvents(1, 4); // removes the read event and what follows: clamps to the position
    EXPECT_EQ(C.ReadPos, 1);
    Fill(C, {{5, 1, 9}, {6, 1, 8}});
    // The position is at the end of three events; removing the two marked ones ahead of it leaves
    // 3 - 2 = 1.
    C.ReadPos = 3;
    C.Event(0).ID = C.Event(1).ID = DeletedEventID;
    // The qualified call runs the base class's own Clean, whatever a derived class does in its
    // place.
    C.TRecChannel::Clean();
    EXPECT_EQ(C.ReadPos, 1);
    EXPECT_EQ(C.Count(), 1);
}

// Sixteen and seventeen IDs lie on either side of the point where, by the case's name, counting
// changes to sorting; both ways must give the same kind of answer.
TEST(RecChannel, UniqueIDsFewAndMany)
{
    struct {
        const char* What;
        std::vector<int32_t> IDs;
        int32_t Expected;
    } Cases[] = {
        {"none", {}, 0},
        {"one id again and again", {7, 7, 7}, 1},
        {"two ids taking turns", {1, 2, 1, 2, 2, 1}, 2},
        {"sixteen ids", {}, 16},
        {"seventeen ids, counted by sorting", {}, 17},
        {"forty ids each twice, interleaved", {}, 40},
    };
    // The longer lists are filled in by index, so a case added to the table ahead of these would
    // shift them.
    for (int32_t I = 0; I < 16; ++I)
        Cases[3].IDs.push_back(I * 3);
    for (int32_t I = 0; I < 17; ++I)
        Cases[4].IDs.push_back(100 - I);
    // The second round runs backwards, so the two uses of an ID lie at different distances.
    for (int32_t Round = 0; Round < 2; ++Round)
        for (int32_t I = 0; I < 40; ++I)
            Cases[5].IDs.push_back(Round == 0 ? I : 39 - I);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TCtrlRecChannel C;
        for (size_t T = 0; T < Case.IDs.size(); ++T)
            C.AddEvent(int32_t(T), Case.IDs[T], 0);
        EXPECT_EQ(C.CountUniqueIDs(), Case.Expected);
    }
}

TEST(RecChannel, PlaybackReadingTakesEachTickWithoutAllocating)
{
    TNoteRecChannel C;
    for (int32_t T = 0; T < 400; T += 2)
        C.AddNoteEvent(T, 1, 1, 60, 0, DefaultNoteLevels);
    // Sized before the audio scope begins, so the reading loop itself allocates nothing. -1 stands
    // for a tick without an event.
    std::vector<int32_t> Taken(400, -1);
    {
        vntest::AudioThreadScope Audio;
        for (int32_t Tick = 0; Tick < 400; ++Tick) {
            // Events before the read time are handed out, so Tick + 1 releases those at Tick.
            C.SetReadTime(Tick + 1);
            while (const void* E = C.TakeReadEvent())
                Taken[size_t(Tick)] = RecordTime(E);
        }
    }
    // Notes lie on even ticks only, so each must be taken in its own tick and the odd ones stay at
    // -1.
    for (int32_t Tick = 0; Tick < 400; ++Tick)
        EXPECT_EQ(Taken[size_t(Tick)], Tick % 2 ? -1 : Tick) << Tick;
}

TEST(RecChannel, FiltersMarkByRangesAndClean)
{
    TCtrlRecChannel C;
    C.CanClean = false;
    Fill(C, {{0, 1, 0}, {5, 2, 0}, {5, 3, 0}, {9, 2, 0}});
    // IDs 2 and 3 at time 5 go; the ID 2 at 9 lies outside the time range and stays. CanClean is
    // off, yet the deleted events are gone.
    C.DeleteEventsFromTo(3, 2, 5, 8); // ID bounds in either order
    EXPECT_EQ(CStr(C), CStr({{0, 1, 0}, {9, 2, 0}}));
    // The channel a filter last ran on stays available after the call.
    EXPECT_EQ(FilteredRecChannel(), &C);
    SetEventFilterIDRange(2, 2);
    ResetEventFilterTimeRange();
    // Filter B works the other way round from filter A: it removes what lies outside the range,
    // here ID 1.
    C.FilterEvents(StandardEventFilterB);
    EXPECT_EQ(CStr(C), CStr({{9, 2, 0}}));
}

TEST(RecChannel, IDsTimesAndCopies)
{
    TCtrlRecChannel C;
    Fill(C, {{3, 0x0001FFFF, 1}, {4, 0x00020001, 2}, {4, 0x0001FFFF, 3}});
    TQuickList IDs, Counts;
    // The lists start with one ID already counted five times, to check that the channel's events
    // are added to existing counts and unknown IDs are appended.
    IDs.AddI(0x00020001);
    Counts.AddI(5);
    C.ListAllIDs(IDs, Counts);
    ASSERT_EQ(IDs.Count(), 2);
    EXPECT_EQ(IDs.GetI(1), 0x0001FFFF);
    EXPECT_EQ(Counts.GetI(0), 6);
    EXPECT_EQ(Counts.GetI(1), 2);
    EXPECT_EQ(C.CountUniqueIDs(), 2);
    // The offset goes to the upper 16 bits of the ID: 0x0001 + 0xFFFF wraps to 0 and 0x0002 +
    // 0xFFFF to 1, with no carry out and the lower half unchanged.
    C.OffsetChanID(0xFFFF); // wraps in 16 bits
    EXPECT_EQ(C.Event(0).ID, 0x0000FFFF);
    EXPECT_EQ(C.Event(1).ID, 0x00010001);
    // Only the middle event has both an ID in the range and a time from 4 on, so it moves from 4
    // to 14. The list is not sorted afterwards.
    C.OffsetTimeFrom(0x00010000, 0x0001FFFF, 4, 10);
    EXPECT_EQ(CStr(C), CStr({{3, 0x0000FFFF, 1}, {14, 0x00010001, 2}, {4, 0x0000FFFF, 3}}));
    // Moves all events by the first one's time and returns that time: 3, 14, 4 become 0, 11, 1.
    EXPECT_EQ(C.StartAtZero(), 3);
    EXPECT_EQ(C.Event(0).Time, 0);
    EXPECT_EQ(C.TotalLength(), 2); // the last event's time + 1, order aside

    TCtrlRecChannel Copy;
    // Copying from a channel sorts, so the events at 1 and 11 change places here.
    Copy.ReadFrom(&C);
    EXPECT_EQ(CStr(Copy), CStr({{0, 0x0000FFFF, 1}, {1, 0x0000FFFF, 3}, {11, 0x00010001, 2}}));
    TCtrlRecChannel Other;
    Fill(Other, {{1, 1, 1}});
    Other.ReadPos = Other.WritePos = 1;
    Other.SwapWith(&Copy);
    EXPECT_EQ(Other.Count(), 3);
    EXPECT_EQ(Copy.Count(), 1);
    // The positions belonged to the old events and start again at 0 with the new ones.
    EXPECT_EQ(Other.ReadPos + Other.WritePos, 0);
    // Swapping with no channel leaves this one empty.
    Other.SwapWith(nullptr);
    EXPECT_EQ(Other.Count(), 0);
}

TEST(RecChannel, LimitBufferSizeKeepsTheNewest)
{
    TNoteRecChannel C;
    for (int32_t T = 0; T < 10; ++T)
        C.AddNoteEvent(T, 1, 1, 60, 0, DefaultNoteLevels);
    // Ten notes of 24 bytes take 240, which is no more than the limit of 192 plus the slack of 48,
    // so nothing is cut.
    EXPECT_FALSE(C.LimitBufferSize(24 * 8, 48));
    // Now 240 is above 197 + 42 = 239. The channel is cut to the limit without the slack, and 197
    // bytes hold eight whole notes.
    EXPECT_TRUE(C.LimitBufferSize(24 * 8 + 5, 42));
    ASSERT_EQ(C.Count(), 8);
    EXPECT_EQ(C.Note(0).Time, 2);
}

TEST(RecChannel, InsertEventsFromToMakesOneSlotPerTickWithoutTheID)
{
    TCtrlRecChannel C;
    C.CanClean = false;
    // Tick 3 holds the ID twice: its ticks are counted once.
    Fill(C, {{1, 5, 1}, {2, 9, 2}, {3, 5, 3}, {3, 5, 4}, {3, 9, 5}, {6, 9, 6}});
    // Ticks 2, 4 and 5 lack ID 5 and get an empty slot with ID -1, behind other events at that
    // tick; tick 3 already has the ID and gets none.
    C.InsertEventsFromTo(5, 2, 5);
    EXPECT_EQ(CStr(C), CStr({{1, 5, 1}, {2, 9, 2}, {2, -1, 0}, {3, 5, 3}, {3, 5, 4}, {3, 9, 5}, {4, -1, 0},
                           {5, -1, 0}, {6, 9, 6}}));
    // A range whose end lies before its start adds nothing.
    C.InsertEventsFromTo(5, 4, 3);
    EXPECT_EQ(C.Count(), 9);
}

TEST(RecChannel, InterpolateLinearFillsBetweenPoints)
{
    TCtrlRecChannel C;
    Fill(C, {{0, 1, 0}, {1, 1, 50}, {5, 1, 90}, {5, 2, 3}, {7, 1, 90}});
    // From 50 at tick 1 to 90 at tick 5 is 10 per tick. The event of ID 2 at tick 5 is left alone,
    // and the fill ends at the last point, not at 100.
    C.InterpolateEvents(0, 100, 1, 0, false, 0, 100);
    // 90 at 6 and 7 equal the kept 90 at 5 and are cleaned away.
    EXPECT_EQ(CStr(C), CStr({{0, 1, 0}, {1, 1, 50}, {2, 1, 60}, {3, 1, 70}, {4, 1, 80}, {5, 1, 90}, {5, 2, 3}}));

    TCtrlRecChannel F;
    // Controller values are 32-bit integers, so a float is stored by its bit pattern.
    F.AddEventAtTime(0, 1, std::bit_cast<int32_t>(0.0f));
    F.AddEventAtTime(4, 1, std::bit_cast<int32_t>(1.0f));
    F.InterpolateEvents(0, 4, 1, 0, true, 0, 1);
    ASSERT_EQ(F.Count(), 5);
    for (int32_t I = 0; I < 5; ++I)
        EXPECT_FLOAT_EQ(F.Event(I).FloatValue(), 0.25f * float(I));

    TCtrlRecChannel Lonely;
    Fill(Lonely, {{0, 2, 1}, {3, 2, 1}});
    // The value 1 at tick 3 repeats the one at 0, so the clean removes it.
    Lonely.InterpolateEvents(0, 10, 1, 0, false, 0, 1); // no point of the ID: only cleaned
    EXPECT_EQ(CStr(Lonely), CStr({{0, 2, 1}}));
}

TEST(RecChannel, InterpolateSplinePassesNearThePointsWithinTheLimits)
{
    // The first limit is too high to matter; the second lies below the points at 100, so the curve
    // has to be cut off.
    for (int32_t MaxVal : {1000, 80}) {
        SCOPED_TRACE(MaxVal);
        TCtrlRecChannel C;
        Fill(C, {{0, 1, 0}, {10, 1, 100}, {20, 1, 0}, {40, 1, 100}});
        C.InterpolateEvents(0, 40, 1, 1, false, 0, MaxVal);
        int32_t Last = -1, Top = 0;
        for (int32_t I = 0; I < C.Count(); ++I) {
            EXPECT_EQ(C.Event(I).ID, 1);
            // Strictly rising times also show that no tick was written twice.
            EXPECT_GT(C.Event(I).Time, Last);
            EXPECT_GE(C.Event(I).Value, 0);
            Top = std::max(Top, C.Event(I).Value);
            Last = C.Event(I).Time;
        }
        EXPECT_GT(C.Count(), 10); // the gaps are drawn
        // A value holds until the next event, and repeated values are cleaned away, so the value
        // at T is that of the last event at or before it.
        const auto ValueAt = [&](int32_t T) {
            int32_t V = 0;
            for (int32_t I = 0; I < C.Count() && C.Event(I).Time <= T; ++I)
                V = C.Event(I).Value;
            return V;
        };
        // With the low limit the points at 100 cannot be reached, so only the cut at exactly 80 is
        // checked.
        if (MaxVal == 80) {
            EXPECT_EQ(Top, 80);
        } else {
            EXPECT_NEAR(ValueAt(10), 100, 15);
            EXPECT_NEAR(ValueAt(20), 0, 15);
            EXPECT_NEAR(ValueAt(40), 100, 15);
        }
        // Tick 5 is halfway between 0 and 100, where the curve must be well on its way without
        // being tied to one exact value.
        EXPECT_GT(ValueAt(5), 20);
        EXPECT_LT(ValueAt(5), 80);
    }
}

TEST(RecChannel, TrimBefore)
{
    const std::vector<TN> Start = {{0, 1, 4}, {2, 1, 10}, {5, 1, 2}, {8, 1, 1}};
    TNoteRecChannel Marked, Truncated;
    Fill(Marked, Start);
    Fill(Truncated, Start);
    // Without truncation every note starting before 5 is only marked, even the one at 2 that
    // sounds until 12.
    Marked.TrimBefore(5, false);
    EXPECT_EQ(NStr(Notes(Marked)), NStr({{0, -1, 4}, {2, -1, 10}, {5, 1, 2}, {8, 1, 1}}));
    // With truncation that note starts at 5 with the 2 + 10 - 5 = 7 ticks it has left. The note at
    // 0 ended at 4, so it is marked and its length becomes 0.
    Truncated.TrimBefore(5, true);
    EXPECT_EQ(NStr(Notes(Truncated)), NStr({{0, -1, 0}, {5, 1, 7}, {5, 1, 2}, {8, 1, 1}}));
}

TEST(RecChannel, CloneSelectedLeavesUnselectedDuplicatesInNewGroups)
{
    TNoteRecChannel C;
    Fill(C, {{0, 1, 4, 60, 2, NF_Selected}, {3, 1, 4, 62, 0, 0}, {6, 1, 4, 64, 2, NF_Selected | NF_Special},
             {6, 7, 4, 64, 0, NF_Selected}});
    // The two selected notes of ID 1 are cloned ahead of their originals. Both come from group 2
    // and share the new group 1, and their flags are cleared; the selected note of ID 7 is outside
    // the ID range.
    C.CloneSelected(1, 1);
    EXPECT_EQ(NStr(Notes(C)), NStr({{0, 1, 4, 60, 1, 0}, {0, 1, 4, 60, 2, NF_Selected}, {3, 1, 4, 62, 0, 0},
                                  {6, 1, 4, 64, 1, 0}, {6, 1, 4, 64, 2, NF_Selected | NF_Special},
                                  {6, 7, 4, 64, 0, NF_Selected}}));

    TNoteRecChannel Src, Cut;
    Fill(Src, {{0, 1, 4}, {3, 2, 4}});
    Src.CopySelected(1, 1, &Cut, true); // nothing selected: the whole range
    EXPECT_EQ(NStr(Notes(Cut)), NStr({{0, 1, 4}}));
    // The last argument makes it a cut: the copied note has left the source.
    EXPECT_EQ(NStr(Notes(Src)), NStr({{3, 2, 4}}));
}

TEST(RecChannel, RangedNoteMerge)
{
    TNoteRecChannel Src;
    Fill(Src, {{0, 1, 10, 60, 4}, {2, 1, 0, 61}, {4, 1, 2, 62, 4}, {6, 1, 8, 63}, {8, 1, 1, 64}, {9, 1, 3, 65}});

    struct TCase {
        int32_t Flags;
        std::vector<TN> Want;
    };
    const TCase Cases[] = {
        // From the first note at or after 4 to the last that starts by 8.
        {0, {{104, 1, 2, 62, 4}, {106, 1, 8, 63}, {108, 1, 1, 64}}},
        {1, {{104, 1, 2, 62, 1}, {106, 1, 8, 63}, {108, 1, 1, 64}}},
        // Flag 2: from the source's start, notes cut to 4..8; the zero-length note at 2 ends too
        // early, the one at 8 keeps nothing.
        {2, {{104, 1, 2, 62, 4}, {104, 1, 4, 60, 4}, {106, 1, 2, 63}}},
        {3, {{104, 1, 2, 62, 1}, {104, 1, 4, 60, 1}, {106, 1, 2, 63}}},
    };
    for (const TCase& Cs : Cases) {
        TNoteRecChannel Dest;
        // Group 5 is in use here, so source group 4 becomes 1 under flag 1 and stays 4 without it.
        Fill(Dest, {{0, 1, 1, 50, 5}});
        // The 100 is added to the source time, so the note at 4 lands at 104. Under flag 2 the
        // note at 0 of length 10 loses 4 ticks before the range and 2 after it, which leaves 4 at
        // 104.
        Dest.MergeWith(100, &Src, 4, 8, Cs.Flags);
        std::vector<TN> Want = {{0, 1, 1, 50, 5}};
        Want.insert(Want.end(), Cs.Want.begin(), Cs.Want.end());
        // Inserted ahead of equal times: the order of equal starts is the reverse of the source's.
        EXPECT_EQ(NStr(Notes(Dest)), NStr(Want)) << "flags " << Cs.Flags;
    }
}

TEST(RecChannel, LevelLineSetsOneLevelOfTheMatchingNotes)
{
    TNoteRecChannel C;
    Fill(C, {{-3, 0x10, 1}, {0, 0x10, 1}, {5, 0x13, 1}, {5, 0x20, 1}, {5, 0x10, 1, 60, 0, NF_Selected}, {10, 0x10, 1},
             {20, 0x10, 1}, {25, 0x10, 1}});
    // The line runs from 0 at time 0 to 300 at time 10, so ID 0x13 at 5 gets 150. The notes at -3
    // and 20 take the value of the nearer end, 0 and 300 & 0xFF = 44. The 100s are notes left
    // alone: ID 0x20, the selected note and the one at 25.
    C.LevelLineFromTo(10, 0, 10, 0x10, 5, 300, 0, 0); // reversed ends; 300 keeps its low 8 bits
    const int Want[] = {0, 0, 150, 100, 100, 300 & 0xFF, 300 & 0xFF, 100};
    for (int32_t I = 0; I < C.Count(); ++I)
        EXPECT_EQ(C.Note(I).Levels.Velocity, Want[I]) << I;
}

TEST(RecChannel, EndNoteEventClosesTheLastMatchingHeldNote)
{
    TNoteRecChannel C;
    Fill(C, {{0, 1, HeldNoteLength + 2, 60}, {2, 1, HeldNoteLength + 2, 61}, {3, 1, HeldNoteLength + 1, 60}});
    // What a held note adds to HeldNoteLength tells which one to close: 2 matches the first note
    // but not the third, though both are note 60. Its length becomes 10 - 0.
    C.EndNoteEvent(10, 1, 2, 60, 33, 1);
    // 0x7FFFFFFF matches any note number. The first note is closed already, so this ends the one
    // at 2; its 3 - 2 = 1 tick is raised to the minimum of 4.
    C.EndNoteEvent(3, 1, 2, 0x7FFFFFFF, 5, 4);
    EXPECT_EQ(C.Note(0).Length, 10);
    EXPECT_EQ(C.Note(0).Release, 33);
    EXPECT_EQ(C.Note(1).Length, 4); // the minimum length
    EXPECT_EQ(C.Note(2).Length, HeldNoteLength + 1);
}

TEST(RecChannel, ControllerValueConversionsAndFloatLines)
{
    TCtrlRecChannel C;
    Fill(C, {{0, 1, 0}, {1, 1, 50}, {2, 1, 100}});
    // Maps 0..100 onto 0..1 in place; with false the same call goes back from floats to integers,
    // here onto 0..200.
    C.IntToFloat(0, 100, true);
    EXPECT_EQ(C.Event(1).FloatValue(), 0.5f);
    EXPECT_EQ(C.Event(2).FloatValue(), 1.0f);
    C.IntToFloat(0, 200, false);
    EXPECT_EQ(CStr(C), CStr({{0, 1, 0}, {1, 1, 100}, {2, 1, 200}}));
    // A range of no width has nothing to divide by and gives 0.
    C.IntToFloat(7, 7, true);
    EXPECT_EQ(C.Event(2).FloatValue(), 0.0f);

    // Floats read from a file: NaN is the bottom of the range, the rest is held inside it.
    const float Inf = std::numeric_limits<float>::infinity();
    TCtrlRecChannel Wild;
    Fill(Wild, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}});
    const float Stored[] = {std::numeric_limits<float>::quiet_NaN(), Inf, -Inf, 3e38f, -2.0f};
    for (int32_t I = 0; I < 5; ++I)
        Wild.Event(I).SetFloatValue(Stored[I]);
    // The full integer range is 4294967295 wide, more than a 32-bit integer holds, so the scaling
    // has to cope with that too.
    Wild.IntToFloat(INT32_MIN, INT32_MAX, false);
    EXPECT_EQ(CStr(Wild), CStr({{0, 1, INT32_MIN}, {1, 1, INT32_MAX}, {2, 1, INT32_MIN}, {3, 1, INT32_MAX},
                                {4, 1, INT32_MIN}}));

    TCtrlRecChannel F;
    F.LineFromTo(0, 2, 1, 0, 1048576, true);
    ASSERT_EQ(F.Count(), 3);
    EXPECT_EQ(F.Event(1).FloatValue(), 0.5f);
    EXPECT_EQ(F.Event(2).FloatValue(), 1.0f);

    TCtrlRecChannel I;
    // The slope still counts from tick -2: 100 per tick, so the first event written, at 0, has
    // 200.
    I.LineFromTo(-2, 2, 1, 0, 400, false); // ticks before 0 are not written
    EXPECT_EQ(CStr(I), CStr({{0, 1, 200}, {1, 1, 300}, {2, 1, 400}}));
    I.LineFromTo(-5, -1, 1, 0, 400, false);
    EXPECT_EQ(I.Count(), 3);
}

TEST(RecChannel, GroupDeletesAndSelectionFilters)
{
    TNoteRecChannel C;
    Fill(C, {{0, 1, 4, 60, 1}, {1, 2, 4, 60, 0}, {2, 1, HeldNoteLength, 60, 1}, {3, 1, HeldNoteLength, 60, 0}});
    // The channel has four notes, so position 9 names none and nothing may change.
    C.DeleteNoteEvent(9, true);
    // Takes the whole of group 1 along, including its held note; the ungrouped notes stay.
    C.DeleteNoteEvent(0, true);
    EXPECT_EQ(NStr(Notes(C)), NStr({{1, 2, 4, 60, 0}, {3, 1, HeldNoteLength, 60, 0}}));

    SetEventFilterIDRange(1, 1);
    ResetEventFilterTimeRange();
    // With nothing selected and false given, the filter does not run, so the note of ID 1 stays.
    EXPECT_EQ(C.FilterSelectedEvents(StandardEventFilterA, false), 0);
    EXPECT_EQ(C.Count(), 2);
    // Nothing selected: the filter runs over every event, and what it marked goes.
    EXPECT_EQ(C.FilterSelectedEvents(StandardEventFilterA, true), 0);
    EXPECT_EQ(NStr(Notes(C)), NStr({{1, 2, 4, 60, 0}}));

    Fill(C, {{1, 2, 4, 62, 0, 5}, {4, 2, 4, 60, 0, 5}});
    // Both notes at 1 have length 4 and end at 5; the one at 4 ends at 8 and is not selected.
    C.SelByEdge(2, 2, 5, 0x7FFFFFFF); // ends at 5
    EXPECT_EQ(C.SelCount, 2);
    // Adds to the selection: the note at 4 joins the two selected before.
    C.SelByColor(2, 2, 5);
    EXPECT_EQ(C.GetSelectionFlags(), NF_Selected);
    EXPECT_EQ(C.SelCount, 3);
    // The ID range of 1..1 set further up is still in force here.
    EXPECT_EQ(C.FilterSelectedEvents(StandardEventFilterB, false), 3); // every selected ID is outside 1..1
    EXPECT_EQ(C.Count(), 0);
}
