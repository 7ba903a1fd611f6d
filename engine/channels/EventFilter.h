#pragma once
// The shared event filter: a filter procedure is given one event and may mark it deleted (ID -1).
// The standard filters test process-wide ID and time ranges; the channel being filtered is kept
// beside them so that a filter can tell which kind of record it is given. All of it belongs to
// the GUI thread.
#include <cstdint>

class TRecChannel;

using TEventFilterProc = void (*)(void* Event);
// The same filter over a channel's whole record array: one call per channel instead of one per
// record, for filters that touch a million records on a load.
using TEventRunFilterProc = void (*)(void* Events, int32_t Count, int32_t EventSize);

// Either order; both bounds included.
void SetEventFilterIDRange(int32_t First, int32_t Last);
void SetEventFilterTimeRange(int32_t First, int32_t Last);
// All times: 0x80000001..0x7FFFFFFF.
void ResetEventFilterTimeRange();

// A: marks an event whose time is in the time range and whose ID is in the ID range.
void StandardEventFilterA(void* Event);
// B: marks an event whose time is in the time range and whose ID is outside the ID range.
void StandardEventFilterB(void* Event);

// While paired, a channel's ScanEvents with FilterProc hands its records to RunProc instead.
// nullptr for RunProc ends the pairing. The standard filters have run forms of their own.
void SetEventRunFilter(TEventFilterProc FilterProc, TEventRunFilterProc RunProc);
TEventRunFilterProc EventRunFilterFor(TEventFilterProc FilterProc);

TRecChannel* FilteredRecChannel();
void SetFilteredRecChannel(TRecChannel* Channel);
