#include "engine/channels/EventFilter.h"

#include <algorithm>

#include "engine/channels/RecEvents.h"

namespace {

struct TRange {
    int32_t First, Last;
    bool Holds(int32_t V) const { return First <= V && V <= Last; }
};

TRange IDRange{0, -1};
TRange TimeRange{int32_t(0x80000001), 0x7FFFFFFF};
TRecChannel* BeingFiltered = nullptr;
TEventFilterProc PairedFilter = nullptr;
TEventRunFilterProc PairedRunFilter = nullptr;

bool InTimeRange(const void* Event) { return TimeRange.Holds(RecordTime(Event)); }

} // namespace

void SetEventFilterIDRange(int32_t First, int32_t Last) { IDRange = {std::min(First, Last), std::max(First, Last)}; }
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

void SetEventRunFilter(TEventFilterProc FilterProc, TEventRunFilterProc RunProc)
{
    PairedFilter = RunProc ? FilterProc : nullptr;
    PairedRunFilter = RunProc;
}

TEventRunFilterProc EventRunFilterFor(TEventFilterProc FilterProc)
{
    return FilterProc == PairedFilter ? PairedRunFilter : nullptr;
}

TRecChannel* FilteredRecChannel() { return BeingFiltered; }
void SetFilteredRecChannel(TRecChannel* Channel) { BeingFiltered = Channel; }
