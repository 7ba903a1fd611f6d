#pragma once
// Threads in the VCL manner: made suspended and started with Start (a derived class is complete
// by then), Execute on the new thread until it returns (checking Terminated), WaitFor its end,
// a priority, OnTerminate on the main thread, and Synchronize / Queue to hand calls to the main
// thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/ThreadPriority.h"


class TThread : public TObject {
public:
    TThread() = default;
    // Terminates the thread and waits for it, unless it frees itself. A derived class whose
    // Execute may still run when it is freed does the same first in its own destructor, as its
    // parts are gone by the time this one runs.
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a thread made suspended; EInvalidOperation when it was started already.
    void Start();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    bool Finished() const { return FFinished; }
    // Blocks until Execute has returned and answers ReturnValue. On the main thread the calls
    // the thread hands over run meanwhile.
    int32_t WaitFor();
    // The window core's id of the thread (0 until it runs).
    DWORD ThreadID() const { return FThreadID; }

    TThreadPriority Priority() const { return FPriority; }
    // Applied at once to a running thread, else when it starts.
    void SetPriority(TThreadPriority Value);

    // Frees the object once Execute and OnTerminate are done; set before Start.
    bool FreeOnTerminate = false;
    // Runs on the main thread after Execute.
    TNotifyEvent OnTerminate;
    // What Execute raised, if it raised.
    std::exception_ptr FatalException;

    static void Synchronize(std::function<void()> Method) { SynchronizeCall(std::move(Method)); }
    static void Queue(std::function<void()> Method) { QueueCall(std::move(Method)); }

protected:
    virtual void Execute() = 0;
    int32_t ReturnValue = 0;

private:
    void Run();
    void ApplyPriority();

    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FStarted{false};
    std::atomic<DWORD> FThreadID{0};
    std::atomic<int32_t> FKernelId{0};
    std::atomic<TThreadPriority> FPriority{TThreadPriority::tpNormal};
    std::mutex FEndLock;
    std::condition_variable FEnded;
};
