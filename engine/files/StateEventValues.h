#pragma once
// The stream reaches the values behind event ids through one installed function: start-up
// installs SetEventValue (the flags are its own). Until then, and in tests, the values are kept
// in a table, the main volume starting at 12800.
#include "engine/channels/SetEventValue.h"

#include <cstdint>
#include <vector>

#include "engine/channels/RecEvents.h"

using TSetEventValue = int32_t (*)(int32_t ID, int32_t Value, int32_t Flags);

// nullptr: back to the table.
void InstallStateSetEventValue(TSetEventValue Function);
int32_t StateSetEventValue(int32_t ID, int32_t Value, int32_t Flags);
// The table as at start-up.
void ResetStoredEventValues();
// The initial values of a load, in stream order, written and shown.
void ApplyInitValues(const std::vector<TRecEvent>& Values);
