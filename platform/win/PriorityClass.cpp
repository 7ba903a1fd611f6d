/*
 * Turns a priority class into a nice value and sets it on each thread listed in /proc/self/task,
 * since Linux keeps niceness per thread. The class is remembered once at least one thread took it.
 */
#include "platform/win/PriorityClass.h"

#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::atomic<uint32_t> CurrentClass{NORMAL_PRIORITY_CLASS};

int ClassNice(uint32_t Class)
{
    switch (Class) {
    case IDLE_PRIORITY_CLASS: return 19;
    case BELOW_NORMAL_PRIORITY_CLASS: return 5;
    case NORMAL_PRIORITY_CLASS: return 0;
    case ABOVE_NORMAL_PRIORITY_CLASS: return -5;
    case HIGH_PRIORITY_CLASS: return -10;
    // Lies beyond 19, the weakest nice value, so SetPriorityClass rejects it as unknown.
    default: return 1000;
    }
}

// Whether the process may bring its threads back to Nice after lowering them.
bool MayReturnTo(int Nice)
{
    if (geteuid() == 0)
        return true;
    rlimit Limit{};
    // The limit counts as 20 minus the nice value: a limit of 20 allows a return to 0, a limit of
    // 0 does not.
    return getrlimit(RLIMIT_NICE, &Limit) == 0 &&
           (Limit.rlim_cur == RLIM_INFINITY || 20 - int(Limit.rlim_cur) <= Nice);
}

} // namespace

bool SetPriorityClass(uint32_t Class)
{
    const int Nice = ClassNice(Class);
    if (Nice > 19 || (Nice > 0 && !MayReturnTo(0)))
        return false;
    DIR* Tasks = opendir("/proc/self/task");
    if (!Tasks)
        return false;
    bool Any = false;
    while (const dirent* Entry = readdir(Tasks)) {
        // "." and ".." become 0 and are skipped.
        const int Tid = std::atoi(Entry->d_name);
        if (Tid > 0)
            Any = setpriority(PRIO_PROCESS, id_t(Tid), Nice) == 0 || Any;
    }
    closedir(Tasks);
    if (Any)
        CurrentClass.store(Class, std::memory_order_relaxed);
    return Any;
}

uint32_t GetPriorityClass()
{
    return CurrentClass.load(std::memory_order_relaxed);
}
