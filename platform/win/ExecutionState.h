#pragma once
// Keeping the machine awake in the window system's terms: a continuous request for the system
// (and away mode) holds a logind inhibitor lock on sleep and idle; a continuous request
// without them releases it. Where logind or its library is missing the request does nothing.
#include <cstdint>

constexpr uint32_t ES_SYSTEM_REQUIRED = 0x00000001;
constexpr uint32_t ES_DISPLAY_REQUIRED = 0x00000002;
constexpr uint32_t ES_AWAYMODE_REQUIRED = 0x00000040;
constexpr uint32_t ES_CONTINUOUS = 0x80000000;

// The previous state; 0 when the request could not be met (the state is then unchanged).
uint32_t SetThreadExecutionState(uint32_t Flags);
// Whether an inhibitor lock is held now.
bool ExecutionStateHeld();
