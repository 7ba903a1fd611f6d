#pragma once
// The multimedia class scheduler: a thread registered under the task "Pro Audio" runs in the
// real-time class where the system allows it; elsewhere registration fails and the thread
// keeps its priority. The entries are bound by name, like those of a system library.
#include "platform/win/WinTypes.h"

constexpr int32_t AVRT_PRIORITY_LOW = -1;
constexpr int32_t AVRT_PRIORITY_NORMAL = 0;
constexpr int32_t AVRT_PRIORITY_HIGH = 1;
constexpr int32_t AVRT_PRIORITY_CRITICAL = 2;

namespace avrt {

// The registration of the calling thread, or nullptr when the task is unknown or the system
// refuses the real-time class.
HANDLE AvSetMmThreadCharacteristicsA(const char* TaskName, DWORD* TaskIndex);
BOOL AvSetMmThreadPriority(HANDLE AvrtHandle, int32_t Priority);
// Puts the thread back into the class it had before, and ends the registration.
BOOL AvRevertMmThreadCharacteristics(HANDLE AvrtHandle);

} // namespace avrt
