#pragma once
// The shared event filter: a filter procedure is given one event and may mark it deleted (ID -1).
// The standard filters test process-wide ID and time ranges; the channel being filtered is kept
// beside them so that a filter can tell which kind of record it is given. All of it belongs to
// the GUI thread.
#include <cstdint>

class TRecChannel;

using TEventFilterProc = void (*)(void* Event);

// Either order; both bounds included.
void SetEventFilterIDRange(int32_t First, int32_t Last);
void SetEventFilterTimeRange(int32_t First, int32_t Last);
// All times: 0x80000001..0x7FFFFFFF.
void ResetEventFilterTimeRange();

// A: marks an event whose time is in the time range and whose ID is in the ID range.
void StandardEventFilterA(void* Event);
// B: marks an event whose time is in the time range and whose ID is outside the ID range.
void StandardEventFilterB(void* Event);

TRecChannel* FilteredRecChannel();
void SetFilteredRecChannel(TRecChannel* Channel);
