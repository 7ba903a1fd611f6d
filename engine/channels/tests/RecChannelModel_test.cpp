// Random edit scripts run on the channels and on a plain model written from the channel rules
// (linear scans, no hints); every record must agree after every step.
#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/NoteRecChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Scans from From for the first event at or after T and gives V.size() when every remaining event
// is earlier, so the result is usable as an insert position in either case.
template <class R> size_t FirstNotBefore(const std::vector<R>& V, int32_t T, size_t From = 0)
{
    size_t P = From;
    while (P < V.size() && V[P].Time < T)
        ++P;
    return P;
}

// Insertion sort: a moved event goes ahead of the equal times already in order.
template <class R> void ModelSort(std::vector<R>& V)
{
    // Times 5, 7, 5, 1 go to 5, 5, 7, 1 with the moved 5 in front, then to 1, 5, 5, 7.
    for (size_t I = 0; I + 1 < V.size(); ++I) {
        // Equal neighbours count as in order, so events that already stand together at one time
        // keep their order.
        if (V[I + 1].Time >= V[I].Time)
            continue;
        // Copied by value, since the erase below shifts the later events down over this one.
        const R E = V[I + 1];
        V.erase(V.begin() + long(I) + 1);
        V.insert(V.begin() + long(FirstNotBefore(V, E.Time)), E);
    }
}

// Takes N neighbouring events out, gives them all the time Dest and puts them back as a block,
// ahead of events already at Dest and in their old order among themselves. The insert position is
// looked up after the erase, because the removal may shift it.
template <class R> void ModelMove(std::vector<R>& V, size_t Pos, int32_t Dest, size_t N)
{
    std::vector<R> Moved(V.begin() + long(Pos), V.begin() + long(Pos + N));
    V.erase(V.begin() + long(Pos), V.begin() + long(Pos + N));
    for (R& E : Moved)
        E.Time = Dest;
    V.insert(V.begin() + long(FirstNotBefore(V, Dest)), Moved.begin(), Moved.end());
}

// Marks instead of removing: a matching event stays in place with ID -1 until a clean takes it
// out. The time range includes both ends and must come in ascending order, while the two ID bounds
// may come in either order.
template <class R> void ModelMark(std::vector<R>& V, int32_t ID1, int32_t ID2, int32_t T1, int32_t T2)
{
    for (R& E : V)
        if (T1 <= E.Time && E.Time <= T2 && std::min(ID1, ID2) <= E.ID && E.ID <= std::max(ID1, ID2))
            E.ID = -1;
}

template <class R> void RemoveMarked(std::vector<R>& V)
{
    std::erase_if(V, [](const R& E) { return E.ID == -1; });
}

// A new note goes ahead of notes at the same time, the opposite of CtrlInsert.
void NoteInsert(std::vector<TNoteEvent>& V, const TNoteEvent& E)
{
    V.insert(V.begin() + long(FirstNotBefore(V, E.Time)), E);
}

// Drops marked notes, notes with a negative time and notes whose length is above 0x7FFFFFEF. The
// long lengths that TScript::Note draws start at 0x7FFFFFF0, so they all go here.
void NoteClean(std::vector<TNoteEvent>& V)
{
    std::erase_if(V, [](const TNoteEvent& E) { return E.ID == -1 || E.Length > 0x7FFFFFEF || E.Time < 0; });
}

// Gives the lowest group number from 1 up that no note carries; with 1, 2 and 4 taken it gives 3.
// Group 0 means no group and is never given out.
uint16_t FreshGroup(const std::vector<TNoteEvent>& V)
{
    std::set<int> Used;
    for (const TNoteEvent& E : V)
        Used.insert(E.GroupNum);
    int G = 1;
    while (Used.count(G))
        ++G;
    return uint16_t(G);
}

// Inserts the source notes one by one. Flag 1 gives the source's groups new numbers; flag 2
// matters only for a ranged merge, where it cuts notes to S1..S2 and lets in notes that start
// before S1 but sound into the range. At is added to the source time as it stands, without
// subtracting S1.
void NoteMerge(std::vector<TNoteEvent>& V, const std::vector<TNoteEvent>& Src, bool Ranged, int32_t At, int32_t S1,
               int32_t S2, int Flags)
{
    // One map per merge, so notes that share a source group still share one afterwards, while a
    // second merge of the same source gets new numbers.
    std::map<int, uint16_t> Groups;
    // Without flag 2 the notes that start before S1 are skipped altogether; with it the scan must
    // begin at 0 to find those reaching into the range.
    size_t I = Ranged && !(Flags & 2) ? FirstNotBefore(Src, S1) : 0;
    for (; I < Src.size(); ++I) {
        TNoteEvent E = Src[I];
        if (Ranged) {
            if (E.Time > S2)
                break;
            // In 64 bits because a held length plus a time can pass the 32-bit limit: 0x7FFFFFF3 +
            // 20 does.
            int64_t Time = E.Time, Length = E.Length;
            // A note at 0 of length 10 with S1 = 4 and S2 = 8 starts at 4 with 6 left, and the
            // next step cuts it to 4.
            if (Time < S1) {
                Length -= S1 - Time;
                Time = S1;
            }
            if ((Flags & 2) && Time + Length > S2)
                Length = S2 - Time;
            // Notes with nothing left are dropped, yet a note that had length 0 from the start
            // stays if it lies in the range. One that lay before S1 has a negative length by now
            // and goes.
            if (!(Length > 0 || (Length == 0 && E.Length == 0)))
                continue;
            E.Time = int32_t(Time + At);
            E.Length = int32_t(Length);
        }
        if ((Flags & 1) && E.GroupNum) {
            // FreshGroup looks at the destination as it has grown so far. Since the note is
            // inserted right after, the next new source group sees this number as taken.
            if (!Groups.count(E.GroupNum))
                Groups[E.GroupNum] = FreshGroup(V);
            E.GroupNum = Groups[E.GroupNum];
        }
        NoteInsert(V, E);
    }
}

// Keeps one event per ID and time: a write to a held tick overwrites the value in place, and only
// an ID new to that tick adds an event, behind the others there. A marked event at the tick is
// reused as well, whichever of the two comes first.
void CtrlInsert(std::vector<TRecEvent>& V, const TRecEvent& E)
{
    size_t P = FirstNotBefore(V, E.Time);
    for (; P < V.size() && V[P].Time == E.Time; ++P)
        if (V[P].ID == E.ID || V[P].ID == -1) {
            V[P].ID = E.ID;
            V[P].Value = E.Value;
            return;
        }
    V.insert(V.begin() + long(P), E);
}

// Gives where a read position at ReadPos ends: less the events removed before it.
int32_t CtrlClean(std::vector<TRecEvent>& V, int32_t ReadPos = 0)
{
    // The last event kept for an ID, with its index in V so that a later event at the same time
    // can still change its value.
    struct TKept { int32_t Time, Value; size_t Pos; };
    std::map<int32_t, TKept> Kept;
    for (size_t I = 0; I < V.size(); ++I) {
        TRecEvent& E = V[I];
        if (E.ID == -1)
            continue;
        // A negative time is pulled up to 0 here, where NoteClean would remove the event.
        E.Time = std::max(E.Time, 0);
        auto It = Kept.find(E.ID);
        if (It == Kept.end()) {
            Kept[E.ID] = {E.Time, E.Value, I};
        } else if (E.Time > It->second.Time) {
            // A later event that repeats the kept value changes nothing in playback and is marked;
            // a different value becomes the new one to compare with.
            if (E.Value == It->second.Value)
                E.ID = -1;
            else
                It->second = {E.Time, E.Value, I};
        } else {
            // Not later than the kept event, as when times -2 and -1 both became 0: the value that
            // comes last wins, but it is written into the earlier slot and this event goes.
            V[It->second.Pos].Value = It->second.Value = E.Value;
            E.ID = -1;
        }
    }
    // Counted before the marked events are removed, while the indices still match ReadPos. ReadPos
    // may lie past the end, hence the second bound.
    int32_t Before = 0;
    for (size_t I = 0; I < V.size() && I < size_t(ReadPos); ++I)
        Before += V[I].ID == -1;
    RemoveMarked(V);
    return std::min(ReadPos - Before, int32_t(V.size()));
}

// Takes V by value, so the caller's list stays unsorted for the sort that follows. Tells whether
// the order of equal times makes a visible difference for this list.
template <class R> bool StableSortDiffers(std::vector<R> V)
{
    std::vector<R> S = V;
    std::stable_sort(S.begin(), S.end(), [](const R& A, const R& B) { return A.Time < B.Time; });
    ModelSort(V);
    return std::memcmp(S.data(), V.data(), V.size() * sizeof(R)) != 0;
}

// Compares the records byte by byte, so fields that no rule touches must also come through
// unchanged. A failed ASSERT leaves only this function, which is why the callers ask
// HasFatalFailure afterwards.
template <class R, class C> void ExpectSame(const std::vector<R>& Model, const C& Chan, int Script, int Step)
{
    ASSERT_EQ(size_t(Chan.Count()), Model.size()) << "script " << Script << " step " << Step;
    // An empty channel may have no event memory, so memcmp is not given its pointer.
    if (!Model.empty()) {
        ASSERT_EQ(0, std::memcmp(Chan.EventList(), Model.data(), Model.size() * sizeof(R)))
            << "script " << Script << " step " << Step;
    }
}

// Draws the operations and events of one script. The seed comes from the script number, so the
// number in a failure message is enough to run the same script again. Times and IDs come from
// small ranges to make ties frequent.
struct TScript {
    std::mt19937 Rng;
    explicit TScript(unsigned Seed) : Rng(Seed) {}
    int32_t Between(int32_t A, int32_t B) { return std::uniform_int_distribution<int32_t>(A, B)(Rng); }

    TNoteEvent Note()
    {
        TNoteEvent E;
        E.Time = Between(-2, 20);
        E.ID = Between(1, 3);
        const int L = Between(0, 9);
        // Out of ten draws one gives a held length, one a zero length and the rest 1 to 12, so the
        // special cases in cleaning and merging come up regularly.
        E.Length = L == 9 ? 0x7FFFFFF0 + Between(0, 3) : L == 8 ? 0 : Between(1, 12);
        E.NoteNum = int16_t(Between(58, 62));
        E.GroupNum = uint16_t(Between(0, 3));
        E.SetPitch(int32_t(Rng()));
        E.Levels.SetWord(uint32_t(Rng()));
        return E;
    }
    TRecEvent Ctrl() { return {Between(-2, 20), Between(1, 3), Between(0, 3)}; }
};

} // namespace

// Applies each random operation to the channel and to the model and compares them after every
// step, so a difference shows at the operation that caused it. Operations 3, 4 and 7 do nothing
// while the channel is empty.
TEST(RecChannelModel, NoteScriptsMatchTheModel)
{
    int StableDiffered = 0;
    for (int Script = 0; Script < 300; ++Script) {
        TScript S{unsigned(Script)};
        TNoteRecChannel Chan;
        std::vector<TNoteEvent> Model;
        for (int Step = 0; Step < 60; ++Step) {
            const int Op = S.Between(0, 11);
            const int32_t N = int32_t(Model.size());
            if (Op <= 2) {
                const TNoteEvent E = S.Note();
                Chan.InsertTimedEvent(&E);
                NoteInsert(Model, E);
            } else if (Op == 10) {
                // At once, the notes land where one insertion after the other puts them, and
                // the read and write positions end where those insertions leave them.
                std::vector<TNoteEvent> Added;
                for (int I = S.Between(0, 6); I > 0; --I)
                    Added.push_back(S.Note());
                TNoteRecChannel OneByOne;
                OneByOne.CopyFrom(&Chan);
                // Both channels start from the same positions, and N itself is included so that a
                // position at the end is tried too.
                Chan.ReadPos = OneByOne.ReadPos = S.Between(0, N);
                Chan.WritePos = OneByOne.WritePos = S.Between(0, N);
                for (const TNoteEvent& E : Added) {
                    OneByOne.InsertTimedEvent(&E);
                    NoteInsert(Model, E);
                }
                Chan.InsertTimedNotes(Added);
                EXPECT_EQ(Chan.ReadPos, OneByOne.ReadPos) << "script " << Script << " step " << Step;
                EXPECT_EQ(Chan.WritePos, OneByOne.WritePos) << "script " << Script << " step " << Step;
            } else if (Op == 3 && N > 0) {
                // K is held to the events left from P on, so the block never runs past the end.
                const int32_t P = S.Between(0, N - 1), K = S.Between(1, std::min(3, N - P)), T = S.Between(0, 20);
                Chan.MoveEvents(P, T, K);
                ModelMove(Model, size_t(P), T, size_t(K));
            } else if (Op == 4 && N > 0) {
                const int32_t P = S.Between(0, N - 1), K = S.Between(1, std::min(3, N - P));
                Chan.DeleteEvents(P, K);
                Model.erase(Model.begin() + P, Model.begin() + P + K);
            } else if (Op == 5) {
                const int32_t ID1 = S.Between(1, 3), ID2 = S.Between(1, 3), T1 = S.Between(-2, 20),
                              T2 = S.Between(T1, 22);
                SetEventFilterIDRange(ID1, ID2);
                SetEventFilterTimeRange(T1, T2);
                // The filter reads the ranges set just before. Marked events stay in both lists,
                // so later steps also insert, move and sort around them.
                Chan.ScanEvents(StandardEventFilterA);
                ModelMark(Model, ID1, ID2, T1, T2);
            } else if (Op == 6) {
                Chan.Clean();
                NoteClean(Model);
            } else if (Op == 11) {
                const int32_t ID1 = S.Between(1, 3), ID2 = S.Between(1, 3), T1 = S.Between(-2, 20),
                              T2 = S.Between(T1, 22);
                Chan.DeleteNotesFromTo(ID1, ID2, T1, T2);
                ModelMark(Model, ID1, ID2, T1, T2);
                // The channel's delete also cleans, so marks left by earlier steps and held notes
                // outside the range go too.
                NoteClean(Model);
            } else if (Op == 7 && N > 0) {
                // An edit of times that the channel is then sorted after.
                for (int I = S.Between(1, 3); I > 0; --I) {
                    const int32_t P = S.Between(0, N - 1), T = S.Between(0, 20);
                    Chan.Note(P).Time = T;
                    Model[size_t(P)].Time = T;
                }
                // Has to run before the model is sorted; afterwards there would be no difference
                // to find.
                StableDiffered += StableSortDiffers(Model);
                Chan.Sort();
                ModelSort(Model);
            } else if (Op >= 8) {
                TNoteRecChannel Src;
                std::vector<TNoteEvent> SrcModel;
                for (int I = S.Between(0, 5); I > 0; --I) {
                    const TNoteEvent E = S.Note();
                    Src.InsertTimedEvent(&E);
                    NoteInsert(SrcModel, E);
                }
                const bool Ranged = Op == 9;
                const int Flags = S.Between(0, 3);
                const int32_t At = S.Between(0, 10), S1 = S.Between(0, 15), S2 = S.Between(S1, 20);
                if (Ranged)
                    Chan.MergeWith(At, &Src, S1, S2, Flags);
                else
                    Chan.MergeWith(&Src, Flags);
                // The model ignores At, S1 and S2 when the merge is not ranged.
                NoteMerge(Model, SrcModel, Ranged, At, S1, S2, Flags);
            }
            ExpectSame(Model, Chan, Script, Step);
            if (HasFatalFailure())
                return;
        }
    }
    // Without such a case the scripts would pass just as well with a stable sort, and the tie rule
    // would go untested.
    EXPECT_GT(StableDiffered, 0) << "no script sorted where a stable sort gives another order";
}

TEST(RecChannelModel, ControllerScriptsMatchTheModel)
{
    for (int Script = 0; Script < 300; ++Script) {
        TScript S{unsigned(1000 + Script)};
        TCtrlRecChannel Chan;
        std::vector<TRecEvent> Model;
        for (int Step = 0; Step < 60; ++Step) {
            const int Op = S.Between(0, 8);
            const int32_t N = int32_t(Model.size());
            if (Op <= 2) {
                const TRecEvent E = S.Ctrl();
                Chan.InsertTimedEvent(&E);
                CtrlInsert(Model, E);
            } else if (Op == 3 && N > 0) {
                const int32_t P = S.Between(0, N - 1), K = S.Between(1, std::min(3, N - P)), T = S.Between(0, 20);
                Chan.MoveEvents(P, T, K);
                ModelMove(Model, size_t(P), T, size_t(K));
            } else if (Op == 4 && N > 0) {
                const int32_t P = S.Between(0, N - 1), K = S.Between(1, std::min(3, N - P));
                Chan.DeleteEvents(P, K);
                Model.erase(Model.begin() + P, Model.begin() + P + K);
            } else if (Op == 5) {
                const int32_t ID1 = S.Between(1, 3), T1 = S.Between(-2, 20), T2 = S.Between(T1, 22);
                SetEventFilterIDRange(ID1, ID1);
                SetEventFilterTimeRange(T1, T2);
                Chan.ScanEvents(StandardEventFilterA);
                ModelMark(Model, ID1, ID1, T1, T2);
            } else if (Op == 6) {
                // Up to one past the end, to check that the clean brings such a position back to
                // the count.
                Chan.ReadPos = S.Between(0, N + 1);
                // The expected position is worked out first, because Chan.Clean changes ReadPos.
                const int32_t ReadPos = CtrlClean(Model, Chan.ReadPos);
                Chan.Clean();
                EXPECT_EQ(Chan.ReadPos, ReadPos) << "script " << Script << " step " << Step;
            } else if (Op == 7 && N > 0) {
                const int32_t P = S.Between(0, N - 1), T = S.Between(-2, 20);
                Chan.Event(P).Time = T;
                Model[size_t(P)].Time = T;
                Chan.Sort();
                ModelSort(Model);
            } else if (Op == 8) {
                TCtrlRecChannel Src;
                std::vector<TRecEvent> SrcModel;
                for (int I = S.Between(0, 5); I > 0; --I) {
                    const TRecEvent E = S.Ctrl();
                    Src.InsertTimedEvent(&E);
                    CtrlInsert(SrcModel, E);
                }
                const int32_t At = S.Between(0, 10), S1 = S.Between(0, 15), S2 = S.Between(S1, 20);
                Chan.MergeWith(At, &Src, S1, S2, 0);
                // Both ends of the range count, and each event goes in by CtrlInsert, so a source
                // value replaces the one the destination holds for that ID and tick.
                for (size_t I = FirstNotBefore(SrcModel, S1); I < SrcModel.size() && SrcModel[I].Time <= S2; ++I) {
                    TRecEvent E = SrcModel[I];
                    E.Time += At;
                    CtrlInsert(Model, E);
                }
            }
            ExpectSame(Model, Chan, Script, Step);
            if (HasFatalFailure())
                return;
        }
    }
}

// Up to 200 events share ten times, and each has its own ID, so any wrong order among ties shows.
TEST(RecChannelModel, SortOfAnyOrderMatchesTheInsertionSort)
{
    for (int Script = 0; Script < 200; ++Script) {
        TScript S{unsigned(5000 + Script)};
        std::vector<TRecEvent> Model;
        for (int I = S.Between(0, 200); I > 0; --I)
            Model.push_back({S.Between(0, 9), I, 0});
        TCtrlRecChannel Chan;
        // The events are handed over unsorted and Sort is not called: reading them in must leave
        // the channel in time order.
        Chan.ReadFrom(Model.data(), int64_t(Model.size() * sizeof(TRecEvent)));
        ModelSort(Model);
        ExpectSame(Model, Chan, Script, 0);
        if (HasFatalFailure())
            return;
    }
}

// Channels automating more ids than a handful are thinned through an index: both ways must agree
// with the model, also for ids first seen after the index is built.
TEST(RecChannelModel, ControllerCleanWithManyIDsMatchesTheModel)
{
    for (int Script = 0; Script < 40; ++Script) {
        TScript S{unsigned(5000 + Script)};
        const int32_t IDs = S.Between(10, 60);
        std::vector<TRecEvent> Model;
        for (int I = S.Between(50, 400); I > 0; --I)
            Model.push_back({S.Between(-2, 40), S.Between(1, IDs), S.Between(0, 2)});
        TCtrlRecChannel Chan;
        Chan.ReadFrom(Model.data(), int64_t(Model.size() * sizeof(TRecEvent)));
        // The model must be sorted as ReadFrom sorts the channel, since which value survives a
        // clean depends on the order of ties.
        ModelSort(Model);
        Chan.Clean();
        CtrlClean(Model);
        ExpectSame(Model, Chan, Script, 0);
    }
}
