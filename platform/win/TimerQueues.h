#pragma once
// Timer queues: callbacks at a due time and then every period, run on one timer thread over
// the monotonic clock, or, under the headless backend, while its virtual clock is advanced.
// Also the high-resolution counter and the multimedia clock.
#include <cstdint>
#include <optional>

#include "platform/win/WinTypes.h"

using WAITORTIMERCALLBACK = void (*)(void* Parameter, bool TimerOrWaitFired);
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));
constexpr DWORD WT_EXECUTEDEFAULT = 0x00;
constexpr DWORD WT_EXECUTEINTIMERTHREAD = 0x20;
constexpr DWORD WT_EXECUTEONLYONCE = 0x08;

// nullptr Queue is the process's default queue.
HANDLE CreateTimerQueue();
// Completion INVALID_HANDLE_VALUE waits for running callbacks (not when called from one of
// them); nullptr returns at once and the callbacks still running finish on their own.
bool DeleteTimerQueueEx(HANDLE Queue, HANDLE Completion);
// Period 0 fires once.
bool CreateTimerQueueTimer(HANDLE& Timer, HANDLE Queue, WAITORTIMERCALLBACK Callback, void* Parameter,
                           DWORD DueTime, DWORD Period, DWORD Flags);
bool ChangeTimerQueueTimer(HANDLE Queue, HANDLE Timer, DWORD DueTime, DWORD Period);
bool DeleteTimerQueueTimer(HANDLE Queue, HANDLE Timer, HANDLE Completion);

bool QueryPerformanceCounter(int64_t& Count);
bool QueryPerformanceFrequency(int64_t& Frequency); // 10 MHz
DWORD timeGetTime();

// For the headless backend: the earliest due time of a timer not yet running, and running
// every callback due at Now, earliest first.
std::optional<uint32_t> NextTimerQueueDue();
void RunDueTimerQueueCallbacks(uint32_t Now);
