/*
 * Maps priority levels to Linux scheduling: niceness for the ordinary ones, the real-time FIFO
 * class for time critical. SetThreadPriority applies a level through SetThreadPriorityOf and
 * records it for GetThreadPriority, which does not ask the kernel.
 */
#include "platform/win/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// One copy per thread, written only by SetThreadPriority after success.
thread_local int32_t CurrentPriority = THREAD_PRIORITY_NORMAL;

constexpr int RealtimePriority = 70;

bool SetNice(pid_t Tid, int Nice)
{
    sched_param Normal{};
    Normal.sched_priority = 0;
    // Leaves the real-time class first, because niceness has no effect there. This class requires
    // a static priority of 0.
    sched_setscheduler(Tid, SCHED_OTHER, &Normal);
    // On Linux, PRIO_PROCESS with a thread id changes that thread alone.
    return setpriority(PRIO_PROCESS, Tid, Nice) == 0;
}

bool SetRealtime(pid_t Tid)
{
    sched_param Param{};
    Param.sched_priority = RealtimePriority;
    return sched_setscheduler(Tid, SCHED_FIFO, &Param) == 0;
}

} // namespace

int32_t GetThreadPriority()
{
    return CurrentPriority;
}

bool SetThreadPriority(int32_t Priority)
{
    const bool Done = SetThreadPriorityOf(int32_t(gettid()), Priority);
    if (Done)
        CurrentPriority = Priority;
    return Done;
}

bool SetThreadPriorityOf(int32_t KernelThreadId, int32_t Priority)
{
    const pid_t Tid = pid_t(KernelThreadId);
    switch (Priority) {
    case THREAD_PRIORITY_IDLE: return SetNice(Tid, 19);
    case THREAD_PRIORITY_LOWEST: return SetNice(Tid, 10);
    case THREAD_PRIORITY_BELOW_NORMAL: return SetNice(Tid, 5);
    case THREAD_PRIORITY_NORMAL: return SetNice(Tid, 0);
    case THREAD_PRIORITY_ABOVE_NORMAL: return SetNice(Tid, -5);
    case THREAD_PRIORITY_HIGHEST: return SetNice(Tid, -10);
    // Where the real-time class is refused, the strongest niceness is tried instead.
    case THREAD_PRIORITY_TIME_CRITICAL: return SetRealtime(Tid) || SetNice(Tid, -20);
    default: return false;
    }
}

int32_t ThreadPriorityLevel(TThreadPriority Priority)
{
    switch (Priority) {
    case TThreadPriority::tpIdle: return THREAD_PRIORITY_IDLE;
    case TThreadPriority::tpLowest: return THREAD_PRIORITY_LOWEST;
    case TThreadPriority::tpLower: return THREAD_PRIORITY_BELOW_NORMAL;
    case TThreadPriority::tpNormal: return THREAD_PRIORITY_NORMAL;
    case TThreadPriority::tpHigher: return THREAD_PRIORITY_ABOVE_NORMAL;
    case TThreadPriority::tpHighest: return THREAD_PRIORITY_HIGHEST;
    case TThreadPriority::tpTimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
    }
    // Reached only by a value outside the enumeration.
    return THREAD_PRIORITY_NORMAL;
}
