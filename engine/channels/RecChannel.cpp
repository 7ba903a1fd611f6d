/*
 * Stores and edits a time-ordered array of raw records, relying only on the time and ID at the
 * front of each. Edits open or close a gap with memmove, shift ReadPos to match, and then fill the
 * new slots. Removal by condition takes two steps: events are marked with DeletedEventID, then
 * Clean closes the holes. Searches and merges depend on time order; raw loads restore it through
 * Sort, while methods that append or rewrite times leave it to the caller.
 */
#include "engine/channels/RecChannel.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace {

constexpr int32_t SpareEvents = 128;
// Large channels grow by a quarter so that a long recording reallocates rarely.
constexpr int32_t GrowthDivisor = 4;

} // namespace

TRecChannel::~TRecChannel() { Empty(); }

// Sets the capacity exactly and leaves FCount alone, so callers must keep the count within
// NewCapacity. When realloc fails, the old block and capacity are still in place as bad_alloc is
// thrown.
void TRecChannel::Reallocate(int32_t NewCapacity)
{
    if (NewCapacity == 0) {
        std::free(FEvents);
        FEvents = nullptr;
    } else {
        void* P = std::realloc(FEvents, size_t(NewCapacity) * size_t(FEventSize));
        if (!P)
            throw std::bad_alloc();
        FEvents = static_cast<uint8_t*>(P);
    }
    FCapacity = NewCapacity;
}

void TRecChannel::GrowStorage(int32_t nEvents)
{
    const int64_t NewCount = int64_t(FCount) + nEvents;
    if (NewCount > FCapacity) {
        // A full channel of 1000 events gaining one gets 1001 + max(128, 250) = 1251 slots; up to
        // 512 events the spare is the flat 128.
        const int64_t NewCapacity = NewCount + std::max<int64_t>(SpareEvents, NewCount / GrowthDivisor);
        // The limit is on bytes, not events, so that BufferSize, a 32-bit product, cannot
        // overflow.
        if (NewCapacity > INT32_MAX / FEventSize)
            throw std::bad_alloc();
        Reallocate(int32_t(NewCapacity));
    }
    FCount = int32_t(NewCount);
}

// A value below the count is raised to it, so this trims spare room but never cuts events.
void TRecChannel::SetCapacity(int32_t Value) { Reallocate(std::max(Value, FCount)); }

void TRecChannel::Clear()
{
    FCount = 0;
    // Unlike Empty, this keeps a block ready for the next events.
    Reallocate(SpareEvents);
    Reset();
}

void TRecChannel::Empty()
{
    FCount = 0;
    Reallocate(0);
    Reset();
}

void TRecChannel::InsertEvents(int32_t Position, int32_t nEvents)
{
    // Measured before the count grows. Addresses are taken only after GrowCount, which may move
    // the block; the opened slots hold stale bytes until the caller fills them.
    const int32_t Tail = FCount - Position;
    GrowCount(nEvents);
    std::memmove(GetEventAtPos(Position + nEvents), GetEventAtPos(Position), size_t(Tail) * size_t(FEventSize));
    // An insertion exactly at ReadPos does not shift it, so the new events are the next to be
    // read.
    if (Position < ReadPos)
        ReadPos += nEvents;
}

void TRecChannel::AddEvents(int32_t nEvents) { GrowCount(nEvents); }

void TRecChannel::DeleteEvents(int32_t Position, int32_t nEvents)
{
    std::memmove(GetEventAtPos(Position), GetEventAtPos(Position + nEvents),
                 size_t(FCount - Position - nEvents) * size_t(FEventSize));
    FCount -= nEvents;
    // With ReadPos 10, deleting 4 events at 2 gives 6; deleting 4 at 8 gives max(6, 8) = 8, the
    // first event after the hole.
    if (Position < ReadPos)
        ReadPos = std::max(ReadPos - nEvents, Position);
}

void TRecChannel::DeleteEventsFromTo(int32_t StartID, int32_t EndID, int32_t StartTime, int32_t EndTime)
{
    // The filter procedure receives only an event, so both ranges must be set before the scan
    // starts.
    SetEventFilterIDRange(StartID, EndID);
    SetEventFilterTimeRange(StartTime, EndTime);
    FilterEvents(StandardEventFilterA);
}

int32_t TRecChannel::FirstEventAtOrAfter(int32_t Time) const
{
    int32_t Pos = 0;
    MovePosToTime(Pos, Time);
    return Pos;
}

// Gives each tick of the inclusive range that lacks EventID a zeroed, initialised slot. The slots
// carry DeletedEventID, so the caller must set their ID before a Clean removes them.
void TRecChannel::InsertEventsFromTo(int32_t EventID, int32_t StartTime, int32_t EndTime)
{
    if (StartTime > EndTime)
        return;
    const int32_t First = FirstEventAtOrAfter(StartTime);
    // Ticks that already carry the ID are counted once each, so that two events of the ID at one
    // tick cannot make the gap too small for the walk below.
    int64_t Slots = int64_t(EndTime) - StartTime + 1;
    // A 64-bit start value that no 32-bit tick can equal.
    int64_t CountedTick = INT64_MIN;
    for (int32_t I = First; I < FCount && RecordTime(GetEventAtPos(I)) <= EndTime; ++I) {
        const int32_t T = RecordTime(GetEventAtPos(I));
        if (RecordID(GetEventAtPos(I)) == EventID && T != CountedTick) {
            --Slots;
            CountedTick = T;
        }
    }
    if (Slots <= 0)
        return;
    // Ticks 10 to 14 with the ID present at 11 and 13 need 5 - 2 = 3 slots. The gap opens in front
    // of the old events, and the walk pulls them forward across it; Dst catches up with Src when
    // the last slot is used.
    InsertEvents(First, int32_t(Slots));
    int32_t Src = First + int32_t(Slots), Dst = First;
    // The 64-bit counter lets the loop end even when EndTime is INT32_MAX.
    for (int64_t Tick = StartTime; Tick <= EndTime; ++Tick) {
        bool HasID = false;
        while (Src < FCount && RecordTime(GetEventAtPos(Src)) == Tick) {
            HasID |= RecordID(GetEventAtPos(Src)) == EventID;
            if (Src != Dst)
                std::memcpy(GetEventAtPos(Dst), GetEventAtPos(Src), size_t(FEventSize));
            ++Src;
            ++Dst;
        }
        if (!HasID) {
            void* Slot = GetEventAtPos(Dst++);
            std::memset(Slot, 0, size_t(FEventSize));
            InitEvent(Slot);
            SetRecordTime(Slot, int32_t(Tick));
            SetRecordID(Slot, DeletedEventID);
        }
    }
}

int32_t TRecChannel::MoveEvents(int32_t SourcePosition, int32_t DestTime, int32_t nEvents)
{
    // Copied out first, because DeleteEvents slides later records over these.
    std::vector<uint8_t> Moved(static_cast<const uint8_t*>(GetEventAtPos(SourcePosition)),
                               static_cast<const uint8_t*>(GetEventAtPos(SourcePosition + nEvents)));
    DeleteEvents(SourcePosition, nEvents);
    for (int32_t I = 0; I < nEvents; ++I)
        SetRecordTime(Moved.data() + int64_t(I) * FEventSize, DestTime);
    int32_t Pos = SourcePosition;
    // Searched after the deletion, so the position fits the shortened array. The moved events land
    // ahead of those already at DestTime and keep their own order.
    MovePosToTime(Pos, DestTime);
    InsertEvents(Pos, nEvents);
    std::memcpy(GetEventAtPos(Pos), Moved.data(), Moved.size());
    return Pos;
}

bool TRecChannel::LimitBufferSize(int32_t MaxSize, int32_t Gap)
{
    // Gap is slack that keeps trimming from recurring at every event. With 12-byte records,
    // MaxSize 1200 and Gap 240, 120 events stay, while 121 are cut to the latest 100.
    if (int64_t(FCount) * FEventSize <= int64_t(MaxSize) + Gap)
        return false;
    const int32_t Keep = std::max(MaxSize / FEventSize, 0);
    for (int32_t I = 0; I < FCount - Keep; ++I)
        SetRecordID(GetEventAtPos(I), DeletedEventID);
    Clean();
    return true;
}

void TRecChannel::MovePosToTime(int32_t& Pos, int32_t SetTime) const
{
    int32_t Lo = 0, Hi = FCount;
    // Clamping makes a stale Pos harmless: it affects only the number of steps. With no events the
    // result is 0; when all are earlier it is FCount.
    int32_t Probe = std::clamp(Pos, 0, std::max(FCount - 1, 0));
    while (Lo < Hi) {
        if (RecordTime(GetEventAtPos(Probe)) < SetTime)
            Lo = Probe + 1;
        else
            Hi = Probe;
        Probe = int32_t((int64_t(Lo) + Hi) / 2);
    }
    Pos = Lo;
}

// Appends without comparing times, so events must come in time order or be followed by Sort. Bytes
// past the first 12 keep their InitEvent defaults.
void TRecChannel::AddEvent(int32_t SetTime, int32_t SetID, int32_t SetValue)
{
    AddEvents(1);
    uint8_t* E = static_cast<uint8_t*>(GetEventAtPos(FCount - 1));
    std::memset(E, 0, size_t(FEventSize));
    InitEvent(E);
    const TRecEvent R{SetTime, SetID, SetValue};
    std::memcpy(E, &R, sizeof(R));
}

void TRecChannel::Sort()
{
    // Equal neighbours count as ordered, so a channel already in order returns without allocating.
    int32_t First = 1;
    while (First < FCount && RecordTime(GetEventAtPos(First)) >= RecordTime(GetEventAtPos(First - 1)))
        ++First;
    if (First >= FCount)
        return;
    // The order of an insertion sort that re-inserts each event found earlier than the one before
    // it ahead of the equal times already in order, without its quadratic moves (files can hold
    // any order): per time, the moved events come first, the last moved first, then the events
    // that were in order, in their order.
    struct TKey {
        int32_t Time;
        int64_t Order;
        int32_t Index;
    };
    std::vector<TKey> Keys(static_cast<size_t>(FCount));
    int32_t Latest = INT32_MIN;
    for (int32_t I = 0; I < FCount; ++I) {
        const int32_t T = RecordTime(GetEventAtPos(I));
        const bool Moved = T < Latest;
        Latest = std::max(Latest, T);
        // For times 5, 3, 5, 3 the events at 1 and 3 count as moved, with orders -2 and -4, so the
        // result takes indexes 3, 1, 0, 2.
        Keys[size_t(I)] = {T, Moved ? -int64_t(I) - 1 : I, I};
    }
    std::sort(Keys.begin(), Keys.end(),
              [](const TKey& A, const TKey& B) { return A.Time != B.Time ? A.Time < B.Time : A.Order < B.Order; });
    std::vector<uint8_t> Sorted(static_cast<size_t>(BufferSize()));
    for (size_t I = 0; I < Keys.size(); ++I)
        std::memcpy(Sorted.data() + I * size_t(FEventSize), GetEventAtPos(Keys[I].Index), size_t(FEventSize));
    std::memcpy(FEvents, Sorted.data(), Sorted.size());
}

void TRecChannel::Clean()
{
    RemoveWhere([](const void* E) { return RecordID(E) == DeletedEventID; });
}

void TRecChannel::ScanEvents(TEventFilterProc FilterProc)
{
    // A filter with a run form gets the whole array in one call; for an emptied channel that is a
    // null pointer with count 0.
    if (const TEventRunFilterProc RunProc = EventRunFilterFor(FilterProc)) {
        RunProc(FEvents, FCount, FEventSize);
        return;
    }
    for (int32_t I = 0; I < FCount; ++I)
        FilterProc(GetEventAtPos(I));
}

void TRecChannel::FilterEvents(TEventFilterProc FilterProc)
{
    // Must precede the scan, since the filter itself is passed no channel. Clean then drops
    // whatever the filter marked as deleted.
    SetFilteredRecChannel(this);
    ScanEvents(FilterProc);
    Clean();
}

void TRecChannel::ListAllIDs(TQuickList& IDList, TQuickList& CountList) const
{
    for (int32_t I = 0; I < FCount; ++I) {
        const int32_t ID = RecordID(GetEventAtPos(I));
        // The lists run in parallel, K naming the same ID in both, so lists passed in already
        // filled must have equal lengths.
        const int32_t K = IDList.IndexOf(reinterpret_cast<void*>(intptr_t(ID)));
        if (K < 0) {
            IDList.AddI(ID);
            CountList.AddI(1);
        } else {
            CountList.PutI(K, CountList.GetI(K) + 1);
        }
    }
}

int32_t TRecChannel::CountUniqueIDs() const
{
    // Most channels automate a handful of ids: a short list searched from the id met last. Past
    // that many, sorting a copy is much cheaper than a hash set for the few thousand events of
    // a pattern.
    constexpr int32_t FewIDs = 16;
    int32_t Seen[FewIDs];
    int32_t SeenCount = 0, Last = 0;
    for (int32_t I = 0; I < FCount; ++I) {
        const int32_t ID = RecordID(GetEventAtPos(I));
        // The SeenCount test keeps the first pass from reading the uninitialised array.
        if (SeenCount > 0 && Seen[Last] == ID)
            continue;
        int32_t K = 0;
        while (K < SeenCount && Seen[K] != ID)
            ++K;
        if (K == SeenCount) {
            // A seventeenth distinct ID abandons the short list, and counting starts again over
            // all events.
            if (SeenCount == FewIDs)
                return CountManyUniqueIDs();
            Seen[SeenCount++] = ID;
        }
        Last = K;
    }
    return SeenCount;
}

int32_t TRecChannel::CountManyUniqueIDs() const
{
    std::vector<int32_t> IDs;
    IDs.reserve(size_t(FCount));
    for (int32_t I = 0; I < FCount; ++I)
        IDs.push_back(RecordID(GetEventAtPos(I)));
    std::sort(IDs.begin(), IDs.end());
    // unique joins only equal neighbours, hence the sort: 7, 3, 7 becomes 3, 7, 7 and counts 2.
    return int32_t(std::unique(IDs.begin(), IDs.end()) - IDs.begin());
}

void TRecChannel::ChangeID(int32_t SetID)
{
    for (int32_t I = 0; I < FCount; ++I)
        SetRecordID(GetEventAtPos(I), SetID);
}

void TRecChannel::ChangeChanID(int32_t SetID)
{
    for (int32_t I = 0; I < FCount; ++I)
        SetRecordID(GetEventAtPos(I), WithChanID(RecordID(GetEventAtPos(I)), uint16_t(SetID)));
}

void TRecChannel::OffsetChanID(int32_t SetID)
{
    for (int32_t I = 0; I < FCount; ++I) {
        const int32_t ID = RecordID(GetEventAtPos(I));
        // The sum is cut to 16 bits, so the item half is untouched: an offset of -1 turns channel
        // 5 into 4 and wraps 0 to 65535.
        SetRecordID(GetEventAtPos(I), WithChanID(ID, uint16_t(ChanIDOf(ID) + SetID)));
    }
}

void TRecChannel::OffsetTime(int32_t SetTime)
{
    for (int32_t I = 0; I < FCount; ++I)
        SetRecordTime(GetEventAtPos(I), WrapAddTime(RecordTime(GetEventAtPos(I)), SetTime));
}

int32_t TRecChannel::StartAtZero()
{
    if (FCount == 0)
        return 0;
    const int32_t Shift = RecordTime(GetEventAtPos(0));
    // Negated in 64 bits, as -INT32_MIN does not fit in 32. The returned shift lets a caller move
    // the events back.
    OffsetTime(WrapAddTime(0, -int64_t(Shift)));
    return Shift;
}

// Only matching events move, so they can pass others in time; the order is not restored here.
void TRecChannel::OffsetTimeFrom(int32_t StartID, int32_t EndID, int32_t StartTime, int32_t SetTime)
{
    for (int32_t I = 0; I < FCount; ++I) {
        void* E = GetEventAtPos(I);
        const int32_t ID = RecordID(E);
        if (RecordTime(E) >= StartTime && StartID <= ID && ID <= EndID)
            SetRecordTime(E, WrapAddTime(RecordTime(E), SetTime));
    }
}

void TRecChannel::ReadFrom(const void* Buffer, int64_t Size)
{
    // Division drops a trailing partial record: 30 bytes of 12-byte records give 2. A null buffer
    // or a size of zero or less empties the channel.
    const int64_t N = Buffer && Size > 0 ? Size / FEventSize : 0;
    ReadRecords(N, [&](uint8_t* Records) { std::memcpy(Records, Buffer, size_t(N) * size_t(FEventSize)); });
}

void TRecChannel::ReadFrom(const TRecChannel* RecChan)
{
    // Reading from itself is skipped, because ReadRecords may move the array before the copy is
    // made.
    if (!RecChan)
        Empty();
    else if (RecChan != this)
        ReadFrom(RecChan->FEvents, RecChan->BufferSize());
}

void TRecChannel::CopyFrom(const TRecChannel* RecChan)
{
    if (!RecChan)
        Empty();
    else if (RecChan != this)
        AssignRecords(RecChan->FEvents, RecChan->FCount);
}

void TRecChannel::AssignRecords(const void* Buffer, int32_t N)
{
    // With the count at 0 first, a failed allocation leaves a consistent, empty channel.
    FCount = 0;
    Reallocate(N);
    FCount = N;
    if (N > 0)
        std::memcpy(FEvents, Buffer, size_t(N) * size_t(FEventSize));
    Reset();
}

void TRecChannel::SwapWith(TRecChannel* RecChan)
{
    if (!RecChan) {
        Empty();
        return;
    }
    // Only pointers and counts change hands. FEventSize stays, which is why both channels need the
    // same record kind.
    std::swap(FEvents, RecChan->FEvents);
    std::swap(FCount, RecChan->FCount);
    std::swap(FCapacity, RecChan->FCapacity);
    Reset();
    RecChan->Reset();
}

int32_t TRecChannel::GetEventsLength() const
{
    // A last event at tick 95 gives 96; the clamp keeps one at INT32_MAX from wrapping negative.
    return FCount == 0 ? 0 : int32_t(std::min<int64_t>(int64_t(RecordTime(GetEventAtPos(FCount - 1))) + 1, INT32_MAX));
}

void TRecChannel::MergeWith(const TRecChannel* Source, int32_t)
{
    if (!Source)
        return;
    // Holds one record of this channel's size, so FEventSize must not exceed MaxEventSize.
    alignas(8) uint8_t Rec[MaxEventSize];
    ForEachSourceEvent(Source, 0, [&](const void* E) {
        LoadRecord(Rec, E, Source);
        InsertTimedEvent(Rec);
        return true;
    });
}

void TRecChannel::MergeWith(int32_t StartTime, const TRecChannel* Source, int32_t SourceStartTime,
                            int32_t SourceEndTime, int32_t)
{
    if (!Source)
        return;
    alignas(8) uint8_t Rec[MaxEventSize];
    // Starting by search and stopping at the first later event both rely on Source being in time
    // order. SourceEndTime is inclusive.
    ForEachSourceEvent(Source, Source->FirstEventAtOrAfter(SourceStartTime), [&](const void* E) {
        if (RecordTime(E) > SourceEndTime)
            return false;
        LoadRecord(Rec, E, Source);
        // StartTime is added to the event's own time, not to its distance from SourceStartTime:
        // with 100 and 50, an event at 60 lands at 160.
        SetRecordTime(Rec, WrapAddTime(RecordTime(Rec), StartTime));
        InsertTimedEvent(Rec);
        return true;
    });
}
