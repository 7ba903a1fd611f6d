/*
 * Marks events as deleted by testing their time and ID against ranges held in file-wide variables,
 * so the ranges must be set before a filter runs. The same test exists as a loop over a whole
 * record array, which a caller gets by looking up the per-event filter's address.
 */
#include "engine/channels/EventFilter.h"

#include <algorithm>

#include "engine/channels/RecEvents.h"

namespace {

struct TRange {
    int32_t First, Last;
    bool Holds(int32_t V) const { return First <= V && V <= Last; }
};

// First above Last makes this range empty: until an ID range is set, filter A marks nothing and
// filter B marks whatever passes the time test.
TRange IDRange{0, -1};
TRange TimeRange{int32_t(0x80000001), 0x7FFFFFFF};
TRecChannel* BeingFiltered = nullptr;
TEventFilterProc PairedFilter = nullptr;
TEventRunFilterProc PairedRunFilter = nullptr;

bool InTimeRange(const void* Event) { return TimeRange.Holds(RecordTime(Event)); }

} // namespace

void SetEventFilterIDRange(int32_t First, int32_t Last) { IDRange = {std::min(First, Last), std::max(First, Last)}; }
// The bounds are stored as given, unlike the ID bounds, so First above Last gives an empty range.
void SetEventFilterTimeRange(int32_t First, int32_t Last) { TimeRange = {First, Last}; }
void ResetEventFilterTimeRange() { TimeRange = {int32_t(0x80000001), 0x7FFFFFFF}; }

void StandardEventFilterA(void* Event)
{
    if (InTimeRange(Event) && IDRange.Holds(RecordID(Event)))
        SetRecordID(Event, DeletedEventID);
}

void StandardEventFilterB(void* Event)
{
    if (InTimeRange(Event) && !IDRange.Holds(RecordID(Event)))
        SetRecordID(Event, DeletedEventID);
}

namespace {

// The standard filters over a whole channel: channels deleting their own events (a channel's
// notes in a pattern) go through these without a call per event.
template <bool InIDRange> void StandardEventFilterRun(void* Events, int32_t Count, int32_t EventSize)
{
    // Local copies: stores through the records could alias the ranges.
    const TRange Times = TimeRange, IDs = IDRange;
    auto* Event = static_cast<uint8_t*>(Events);
    for (int32_t I = 0; I < Count; ++I, Event += EventSize)
        if (Times.Holds(RecordTime(Event)) && IDs.Holds(RecordID(Event)) == InIDRange)
            SetRecordID(Event, DeletedEventID);
}

} // namespace

void SetEventRunFilter(TEventFilterProc FilterProc, TEventRunFilterProc RunProc)
{
    // A null RunProc clears the filter too. If it stayed, a scan started with StandardEventFilterA
    // and no RunProc would find the pair first and get null instead of the standard run form.
    PairedFilter = RunProc ? FilterProc : nullptr;
    PairedRunFilter = RunProc;
}

TEventRunFilterProc EventRunFilterFor(TEventFilterProc FilterProc)
{
    if (FilterProc == PairedFilter)
        return PairedRunFilter;
    if (FilterProc == StandardEventFilterA)
        return StandardEventFilterRun<true>;
    if (FilterProc == StandardEventFilterB)
        return StandardEventFilterRun<false>;
    return nullptr;
}

TRecChannel* FilteredRecChannel() { return BeingFiltered; }
void SetFilteredRecChannel(TRecChannel* Channel) { BeingFiltered = Channel; }
