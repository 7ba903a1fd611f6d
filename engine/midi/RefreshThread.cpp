/*
 * Signal raises a flag under the lock, and the thread answers it with a full refresh of the
 * device.
 */
#include "engine/midi/RefreshThread.h"

#include "Units/base/SysTools.h"
#include "engine/midi/MIDIInDevice.h"
#include "platform/win/ThreadPriority.h"

TRefreshThread::TRefreshThread(TMIDIInDevice& Device) : MIDIDevice(Device), FThread([this] { Execute(); }) {}

TRefreshThread::~TRefreshThread()
{
    {
        std::lock_guard Hold(FLock);
        FTerminated = true;
        // The wait looks at FPending alone, so FTerminated by itself would not end it.
        FPending = true;
    }
    FWake.notify_one();
    FThread.join();
}

void TRefreshThread::Signal()
{
    {
        std::lock_guard Hold(FLock);
        FPending = true;
    }
    FWake.notify_one();
}

void TRefreshThread::Execute()
{
    ResetFPU();
    ResetMXCSR();
    SetThreadPriority(ThreadPriorityLevel(TThreadPriority::tpLower));
    for (;;) {
        {
            std::unique_lock Hold(FLock);
            FWake.wait(Hold, [this] { return FPending; });
            // Cleared before the refresh starts, so a request arriving during it causes another
            // pass.
            FPending = false;
            if (FTerminated)
                return;
        }
        // Runs with the lock released, so Signal does not wait for a refresh.
        MIDIDevice.DoFullRefresh();
        std::this_thread::yield();
    }
}
