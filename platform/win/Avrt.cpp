/*
 * Moves a thread into SCHED_FIFO and back. The handle is a heap record of the thread and its
 * former scheduling, so a priority change acts on the registered thread, whichever thread asks.
 * Reverting consumes the handle.
 */
#include "platform/win/Avrt.h"

#include <cstring>
#include <pthread.h>
#include <sched.h>

namespace {

struct TRegistration {
    pthread_t Thread;
    int OldPolicy;
    sched_param OldParam;
};

constexpr int ProAudioPriority = 70;

bool SetFifo(pthread_t Thread, int Priority)
{
    sched_param Param{};
    Param.sched_priority = Priority;
    return pthread_setschedparam(Thread, SCHED_FIFO, &Param) == 0;
}

} // namespace

namespace avrt {

HANDLE AvSetMmThreadCharacteristicsA(const char* TaskName, DWORD* TaskIndex)
{
    if (!TaskName || std::strcmp(TaskName, "Pro Audio") != 0)
        return nullptr;
    auto* Registration = new TRegistration{pthread_self(), 0, {}};
    // The old policy must be read before SetFifo replaces it, or reverting would restore the
    // real-time class.
    pthread_getschedparam(Registration->Thread, &Registration->OldPolicy, &Registration->OldParam);
    if (!SetFifo(Registration->Thread, ProAudioPriority)) {
        delete Registration;
        return nullptr;
    }
    if (TaskIndex)
        *TaskIndex = 0;
    return Registration;
}

BOOL AvSetMmThreadPriority(HANDLE AvrtHandle, int32_t Priority)
{
    if (!AvrtHandle || Priority < AVRT_PRIORITY_LOW || Priority > AVRT_PRIORITY_CRITICAL)
        return 0;
    auto* Registration = static_cast<TRegistration*>(AvrtHandle);
    // The four levels from -1 to 2 map to FIFO priorities 65, 70, 75 and 80.
    return SetFifo(Registration->Thread, ProAudioPriority + 5 * Priority) ? 1 : 0;
}

BOOL AvRevertMmThreadCharacteristics(HANDLE AvrtHandle)
{
    if (!AvrtHandle)
        return 0;
    auto* Registration = static_cast<TRegistration*>(AvrtHandle);
    bool Done = pthread_setschedparam(Registration->Thread, Registration->OldPolicy,
                                      &Registration->OldParam) == 0;
    // The record is freed even when the restore fails, so the handle must not be used again after
    // either result.
    delete Registration;
    return Done ? 1 : 0;
}

} // namespace avrt
