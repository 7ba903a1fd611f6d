/*
 * Runs a derived class's Execute on its own std::thread and reports the end. Start creates the
 * thread once; Run stores the ids, applies a waiting priority, calls Execute and OnTerminate, then
 * sets FFinished and wakes the waiters. WaitFor and the destructor rely on that order.
 */
#include "platform/vcl/Threads.h"

#include <unistd.h>

#include "platform/vcl/SysUtils.h"
#include "platform/win/Messages.h"
#include "platform/win/ThreadPriority.h"

TThread::~TThread()
{
    if (FStarted && !FFinished) {
        Terminate();
        WaitFor();
    }
    // A std::thread ends the program if destroyed while joinable, even after its function has
    // returned. A detached thread leaves FThread empty, so the delete in Run does not join itself.
    if (FThread.joinable())
        FThread.join();
}

void TThread::Start()
{
    if (FStarted.exchange(true))
        throw EInvalidOperation(u"Cannot call Start on a running or terminated thread");
    const bool FreesItself = FreeOnTerminate;
    std::thread Thread([this] { Run(); });
    if (FreesItself)
        Thread.detach(); // nobody joins a thread that frees itself, which may be gone already
    else
        FThread = std::move(Thread);
}

void TThread::Run()
{
    FThreadID = GetCurrentThreadId();
    FKernelId = int32_t(gettid());
    if (FPriority != TThreadPriority::tpNormal)
        ApplyPriority();
    try {
        Execute();
    } catch (...) {
        FatalException = std::current_exception();
    }
    if (OnTerminate)
        Synchronize([this] { OnTerminate(*this); });
    const bool FreeSelf = FreeOnTerminate;
    {
        // Held so that WaitFor cannot test the flag, miss the notification and then sleep for
        // good.
        std::lock_guard<std::mutex> Guard(FEndLock);
        FFinished = true;
    }
    FEnded.notify_all();
    SignalSynchronizeWaiters();
    if (FreeSelf)
        delete this;
}

int32_t TThread::WaitFor()
{
    if (FStarted) {
        if (IsMainThread()) {
            WaitRunningSynchronize([this] { return FFinished.load(); });
        } else {
            std::unique_lock<std::mutex> Held(FEndLock);
            FEnded.wait(Held, [this] { return FFinished.load(); });
        }
        if (FThread.joinable())
            FThread.join();
    }
    return ReturnValue;
}

void TThread::SetPriority(TThreadPriority Value)
{
    FPriority = Value;
    if (FKernelId != 0 && !FFinished)
        ApplyPriority();
}

void TThread::ApplyPriority()
{
    SetThreadPriorityOf(FKernelId, ThreadPriorityLevel(FPriority));
}
