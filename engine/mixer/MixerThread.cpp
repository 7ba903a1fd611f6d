/*
 * Runs one rendering loop on its own std::thread. That thread sets itself up, runs Execute,
 * through ThreadGuard when one is set, leaves the scheduler task and calls ExecuteDone last.
 * CurPriority is the priority last applied, so UpdatePriority makes the system call only on a
 * change.
 */
#include "engine/mixer/MixerThread.h"

#include "Units/base/SysTools.h"
#include "platform/win/Avrt.h"
#include "platform/win/ThreadPriority.h"

TMixerThread::TThreadGuard TMixerThread::ThreadGuard = nullptr;

TMixerThread::~TMixerThread()
{
    Terminate();
    WaitFor();
}

void TMixerThread::Resume()
{
    // A thread whose loop has ended stays joinable until WaitFor joins it, so Resume does nothing
    // until then.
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
        ExecuteDone();
    });
}

void TMixerThread::WaitFor()
{
    // A thread that joins itself would deadlock, so a call from the loop returns at once.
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
