#include "platform/win/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

thread_local int32_t CurrentPriority = THREAD_PRIORITY_NORMAL;

constexpr int RealtimePriority = 70;

bool SetNice(int Nice)
{
    sched_param Normal{};
    Normal.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &Normal);
    return setpriority(PRIO_PROCESS, pid_t(gettid()), Nice) == 0;
}

bool SetRealtime()
{
    sched_param Param{};
    Param.sched_priority = RealtimePriority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &Param) == 0;
}

} // namespace

int32_t GetThreadPriority()
{
    return CurrentPriority;
}

bool SetThreadPriority(int32_t Priority)
{
    bool Done = false;
    switch (Priority) {
    case THREAD_PRIORITY_IDLE: Done = SetNice(19); break;
    case THREAD_PRIORITY_LOWEST: Done = SetNice(10); break;
    case THREAD_PRIORITY_BELOW_NORMAL: Done = SetNice(5); break;
    case THREAD_PRIORITY_NORMAL: Done = SetNice(0); break;
    case THREAD_PRIORITY_ABOVE_NORMAL: Done = SetNice(-5); break;
    case THREAD_PRIORITY_HIGHEST: Done = SetNice(-10); break;
    case THREAD_PRIORITY_TIME_CRITICAL: Done = SetRealtime() || SetNice(-20); break;
    default: return false;
    }
    if (Done)
        CurrentPriority = Priority;
    return Done;
}
