#include "engine/mixer/MixerThread.h"

#include "Units/base/SysTools.h"
#include "platform/win/Avrt.h"
#include "platform/win/ThreadPriority.h"

TMixerThread::TThreadGuard TMixerThread::ThreadGuard = nullptr;

int32_t ThreadPriorityLevel(TThreadPriority Priority)
{
    switch (Priority) {
    case tpIdle: return THREAD_PRIORITY_IDLE;
    case tpLowest: return THREAD_PRIORITY_LOWEST;
    case tpLower: return THREAD_PRIORITY_BELOW_NORMAL;
    case tpNormal: return THREAD_PRIORITY_NORMAL;
    case tpHigher: return THREAD_PRIORITY_ABOVE_NORMAL;
    case tpHighest: return THREAD_PRIORITY_HIGHEST;
    case tpTimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
    }
    return THREAD_PRIORITY_NORMAL;
}

TMixerThread::~TMixerThread()
{
    Terminate();
    WaitFor();
}

void TMixerThread::Resume()
{
    if (FThread.joinable())
        return;
    FThread = std::thread([this] {
        ExecuteBase();
        if (!ThreadGuard) {
            Execute();
        } else {
            ThreadGuard([](void* Self) { static_cast<TMixerThread*>(Self)->Execute(); }, this);
        }
        if (AvrtHandle)
            avrt::AvRevertMmThreadCharacteristics(AvrtHandle);
        AvrtHandle = nullptr;
    });
}

void TMixerThread::WaitFor()
{
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id())
        FThread.join();
}

void TMixerThread::ExecuteBase()
{
    ResetFPU();
    ResetMXCSR();
    CurPriority = FPrioritySource.load(std::memory_order_acquire);
    SetThreadPriority(ThreadPriorityLevel(CurPriority));
    DWORD TaskIndex = 0;
    AvrtHandle = avrt::AvSetMmThreadCharacteristicsA("Pro Audio", &TaskIndex);
    if (AvrtHandle)
        avrt::AvSetMmThreadPriority(AvrtHandle, AVRT_PRIORITY_CRITICAL);
}

void TMixerThread::UpdatePriority()
{
    const TThreadPriority Wanted = FPrioritySource.load(std::memory_order_acquire);
    if (Wanted == CurPriority)
        return;
    CurPriority = Wanted;
    SetThreadPriority(ThreadPriorityLevel(CurPriority));
}
