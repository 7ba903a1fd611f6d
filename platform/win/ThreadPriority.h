#pragma once
// Thread priorities in the levels of the window system's thread calls, for the calling thread,
// mapped to the scheduler's niceness (time critical: a real-time class where the system allows
// it). Raising a priority needs the right to do so; without it the call fails and changes
// nothing.
#include <cstdint>

constexpr int32_t THREAD_PRIORITY_IDLE = -15;
constexpr int32_t THREAD_PRIORITY_LOWEST = -2;
constexpr int32_t THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int32_t THREAD_PRIORITY_NORMAL = 0;
constexpr int32_t THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int32_t THREAD_PRIORITY_HIGHEST = 2;
constexpr int32_t THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int32_t THREAD_PRIORITY_ERROR_RETURN = 2147483647;

// The priorities thread objects are given, and the level each stands for.
enum class TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
int32_t ThreadPriorityLevel(TThreadPriority Priority);

// The level last set on the calling thread (normal until then).
int32_t GetThreadPriority();
bool SetThreadPriority(int32_t Priority);
// The same for another thread of the process, named by its kernel thread id.
bool SetThreadPriorityOf(int32_t KernelThreadId, int32_t Priority);
