#pragma once
// The conversions of event records written by older versions. Each filter sees one record as
// {time, id, value, further bytes} and may change the id or the value; an id set to -1 removes
// the record. They run over every event channel of the project through the event scan and,
// where marked, over the initial values of the load.
#include <cstdint>
#include <vector>

#include "engine/channels/EventFilter.h"
#include "engine/channels/RecEvents.h"

class TEventScan;

void UpgradeEventsTo322(void* Event);
void UpgradeEventsTo331(void* Event);
void UpgradeEventsTo352(void* Event);
void UpgradeEventsTo364(void* Event);
void UpgradeEventsTo365(void* Event);
void UpgradeEventsTo535(void* Event);
void UpgradeEventsTo537(void* Event);
void UpgradeEventsTo850(void* Event);
void UpgradeEventsTo1010(void* Event);
void UpgradeEventsTo1156(void* Event);

struct TUpgradeFilter {
    int32_t Threshold; // for files older than this version
    TEventFilterProc Filter;
    bool InitValuesToo;
};

// In the order they run.
extern const TUpgradeFilter UpgradeFilters[10];

// Whether a file of Version needs any of them.
bool NeedsUpgradeFilters(int32_t Version);

// The initial-value filters of the table with thresholds in First..Last that a file of Version
// needs, in table order.
void UpgradeInitValues(int32_t Version, int32_t First, int32_t Last, std::vector<TRecEvent>& InitValues);
// The filters of the table with thresholds in First..Last that a file of Version needs, in
// table order.
void RunUpgradeFilters(int32_t Version, int32_t First, int32_t Last, TEventScan& Scan,
                       std::vector<TRecEvent>& InitValues);
