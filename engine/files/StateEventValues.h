#pragma once
// The stream reaches the values behind event ids through one installed function with the
// event-id layer's signature: flag bit 0 sets the value, bit 1 answers the current one, bit 4
// refreshes the control that shows it. Until the layer installs its own, the values are kept
// in a table, the main volume starting at 12800.
#include <cstdint>

using TSetEventValue = int32_t (*)(int32_t ID, int32_t Value, int32_t Flags);

constexpr int32_t EV_Set = 1;
constexpr int32_t EV_Get = 2;
constexpr int32_t EV_SetAndRefresh = 17;

// nullptr: back to the table.
void InstallStateSetEventValue(TSetEventValue Function);
int32_t StateSetEventValue(int32_t ID, int32_t Value, int32_t Flags);
// The table as at start-up.
void ResetStoredEventValues();
