#pragma once
// An event channel: one growable raw array of fixed-size records in time order, with a read
// position that playback advances tick by tick and a write position that makes time-ordered
// insertion nearly constant-time. The raw array moves whole (project stream, undo copies,
// SwapWith); the descendants add typed access. No lock of its own: the owners hold the notes
// lock around every change and around playback reading.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "Units/base/QuickLists.h"
#include "engine/channels/EventFilter.h"
#include "engine/channels/RecEvents.h"

using TRC_Flags = uint8_t;
constexpr TRC_Flags RC_RecalcLength = 1 << 0;
constexpr TRC_Flags RC_SelChanged = 1 << 1;

class TRecChannel {
public:
    virtual ~TRecChannel();
    TRecChannel(const TRecChannel&) = delete;
    TRecChannel& operator=(const TRecChannel&) = delete;

    int32_t EventSize() const { return FEventSize; }
    int32_t Count() const { return FCount; }
    int32_t Capacity() const { return FCapacity; }
    int32_t BufferSize() const { return FCount * FEventSize; }
    const uint8_t* EventList() const { return FEvents; }
    // Address of the event at Pos; no range check.
    void* GetEventAtPos(int32_t Pos) const { return FEvents + int64_t(Pos) * FEventSize; }
    void* Events(int32_t Index) const { return GetEventAtPos(Index); }
    int32_t TotalLength() const { return GetEventsLength(); }

    virtual int32_t GetEventsLength() const;
    // Inserts a copy of a record of this channel's kind in time order; returns its position.
    virtual int32_t InsertTimedEvent(const void* Event) = 0;
    virtual void InitEvent(void* Event) const = 0;
    // Removes the events marked deleted, keeping the order of the others.
    virtual void Clean();
    virtual void MergeWith(const TRecChannel* Source, int32_t Flags);
    virtual void MergeWith(int32_t StartTime, const TRecChannel* Source, int32_t SourceStartTime,
                           int32_t SourceEndTime, int32_t Flags);

    void InsertEvents(int32_t Position, int32_t nEvents);
    void AddEvents(int32_t nEvents);
    void DeleteEvents(int32_t Position, int32_t nEvents);
    void DeleteEventsFromTo(int32_t StartID, int32_t EndID, int32_t StartTime, int32_t EndTime);
    void InsertEventsFromTo(int32_t EventID, int32_t StartTime, int32_t EndTime);
    int32_t MoveEvents(int32_t SourcePosition, int32_t DestTime, int32_t nEvents);
    void SetCapacity(int32_t Value);
    void Clear();
    void Empty();
    void Reset() { ReadPos = WritePos = 0; }
    bool LimitBufferSize(int32_t MaxSize, int32_t Gap);
    // Pos becomes the first event not earlier than SetTime; Pos on entry is the first probe.
    void MovePosToTime(int32_t& Pos, int32_t SetTime) const;
    void AddEvent(int32_t SetTime, int32_t SetID, int32_t SetValue);
    void Sort();

    // Playback: SetReadTime(tick + 1), then TakeReadEvent until it gives nullptr yields the
    // events of that tick. Neither allocates; in steady playback neither searches.
    void SetReadTime(int32_t Time)
    {
        ReadTime = Time;
        if (ReadPos > FCount)
            ReadPos = FCount;
        // Searches only when the position is out of step with the time.
        const int32_t Due = Time == INT32_MIN ? INT32_MIN : Time - 1;
        if ((ReadPos < FCount && RecordTime(GetEventAtPos(ReadPos)) < Due) ||
            (ReadPos > 0 && RecordTime(GetEventAtPos(ReadPos - 1)) >= Due))
            MovePosToTime(ReadPos, Due);
    }
    void* TakeReadEvent()
    {
        if (ReadPos >= FCount || RecordTime(GetEventAtPos(ReadPos)) >= ReadTime)
            return nullptr;
        return GetEventAtPos(ReadPos++);
    }

    void ScanEvents(TEventFilterProc FilterProc);
    void FilterEvents(TEventFilterProc FilterProc);
    // IDs stored as list items; an ID already in IDList adds to its count.
    void ListAllIDs(TQuickList& IDList, TQuickList& CountList) const;
    int32_t CountUniqueIDs() const;
    void ChangeID(int32_t SetID);
    void ChangeChanID(int32_t SetID);
    void OffsetChanID(int32_t SetID);
    void OffsetTime(int32_t SetTime);
    int32_t StartAtZero();
    void OffsetTimeFrom(int32_t StartID, int32_t EndID, int32_t StartTime, int32_t SetTime);
    // Raw records from outside (project files): whole records only, put in time order.
    void ReadFrom(const void* Buffer, int64_t BufferSize);
    void ReadFrom(const TRecChannel* RecChan);
    // The same with N records that Fill(Records) writes in place.
    template <class F> void ReadRecords(int64_t N, F Fill);
    // The same records in the same order (undo copies give back exactly what they took);
    // nullptr empties. Both channels must hold records of the same kind.
    void CopyFrom(const TRecChannel* RecChan);
    // Both channels must hold records of the same kind.
    void SwapWith(TRecChannel* RecChan);

    int32_t WritePos = 0;
    int32_t ReadPos = 0;
    int32_t ReadTime = 0;
    TRC_Flags ChangedFlags = 0;
    bool FirstTime = false;

protected:
    explicit TRecChannel(int32_t SetEventSize) : FEventSize(SetEventSize) {}

    // Grows Count by nEvents, reallocating with room to spare when the array is full.
    void GrowCount(int32_t nEvents)
    {
        if (int64_t(FCount) + nEvents <= FCapacity)
            FCount += nEvents;
        else
            GrowStorage(nEvents);
    }
    // An event at Time goes after every event: the usual case while recording, with no search.
    bool IsAfterLast(int32_t Time) const { return FCount == 0 || RecordTime(GetEventAtPos(FCount - 1)) < Time; }
    // Walks Source's events from index From while Each(Event) returns true, on a snapshot when
    // a channel merges into itself (insertion would move the events being read).
    template <class F> void ForEachSourceEvent(const TRecChannel* Source, int32_t From, F Each) const;
    // A record of this channel's kind from one of Source's: the defaults, then the bytes both share.
    void LoadRecord(void* Rec, const void* Src, const TRecChannel* Source) const
    {
        std::memset(Rec, 0, size_t(FEventSize));
        InitEvent(Rec);
        std::memcpy(Rec, Src, size_t(std::min(FEventSize, Source->FEventSize)));
    }
    static constexpr int32_t MaxEventSize = 32;
    int32_t FirstEventAtOrAfter(int32_t Time) const;
    // Removes the events for which Drop(Event) holds, moving the kept ones in runs.
    template <class F> void RemoveWhere(F Drop);

private:
    uint8_t* FEvents = nullptr;
    int32_t FEventSize;
    int32_t FCount = 0;
    int32_t FCapacity = 0;

    void Reallocate(int32_t NewCapacity);
    void GrowStorage(int32_t nEvents);
    // Exactly N records from Buffer, in their order.
    void AssignRecords(const void* Buffer, int32_t N);
    int32_t CountManyUniqueIDs() const;
};

template <class F> void TRecChannel::ReadRecords(int64_t N, F Fill)
{
    if (N > INT32_MAX / FEventSize)
        throw std::bad_alloc();
    FCount = 0;
    Reallocate(int32_t(N));
    FCount = int32_t(N);
    if (N > 0)
        Fill(FEvents);
    Reset();
    Sort();
}

template <class F> void TRecChannel::ForEachSourceEvent(const TRecChannel* Source, int32_t From, F Each) const
{
    std::vector<uint8_t> Snapshot;
    const uint8_t* Events = Source->FEvents;
    const int32_t N = Source->FCount;
    if (Source == this) {
        Snapshot.assign(FEvents, FEvents + BufferSize());
        Events = Snapshot.data();
    }
    for (int32_t I = std::max(From, 0); I < N; ++I)
        if (!Each(static_cast<const void*>(Events + int64_t(I) * Source->FEventSize)))
            break;
}

template <class F> void TRecChannel::RemoveWhere(F Drop)
{
    int32_t Kept = 0, NewReadPos = ReadPos, I = 0;
    while (I < FCount) {
        if (Drop(static_cast<const void*>(GetEventAtPos(I)))) {
            NewReadPos -= I < ReadPos;
            ++I;
            continue;
        }
        const int32_t Run = I;
        while (I < FCount && !Drop(static_cast<const void*>(GetEventAtPos(I))))
            ++I;
        if (Kept != Run)
            std::memmove(GetEventAtPos(Kept), GetEventAtPos(Run), size_t(I - Run) * size_t(FEventSize));
        Kept += I - Run;
    }
    FCount = Kept;
    ReadPos = std::min(NewReadPos, FCount);
}

// An event channel that the mix routine plays from a start tick.
class TBrivoRecChannel : public TRecChannel {
public:
    void StartHere(int32_t Pos, int32_t SetClipEndTime)
    {
        ReadStartTickPos = Pos;
        ClipEndTime = SetClipEndTime;
    }
    void EndNow() { ReadStartTickPos = NoReadStartTickPos; }

    int32_t ReadStartTickPos = NoReadStartTickPos; // song tick at which the channel's time 0 plays
    int32_t ClipEndTime = 0;
    int32_t ReadMaxTime = 0;
    int32_t OwnerPatNum = 0;

protected:
    using TRecChannel::TRecChannel;
};
