/*
 * Carries calls from other threads to the main one through a single queue under one lock and one
 * signal. A caller queues a shared record and wakes the main thread; CheckSynchronize runs the
 * method and, for a waiting caller, sets Done and signals. WaitRunningSynchronize keeps serving
 * the queue while the main thread blocks, since a thread it waits for may itself be waiting in
 * SynchronizeCall.
 */
#include "platform/vcl/Synchronize.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct TSyncCall {
    std::function<void()> Method;
    bool Waited = false;
    bool Done = false;
    // Written before Done is set and read after Done is seen, both changes of hand passing through
    // SyncLock.
    std::exception_ptr Error;
};

std::mutex SyncLock;
std::condition_variable SyncSignal;
std::deque<std::shared_ptr<TSyncCall>> SyncQueue;

// Dynamic initialisation runs while the program loads, on the thread that starts it.
const std::thread::id MainThread = std::this_thread::get_id();

void HandOver(const std::shared_ptr<TSyncCall>& Call)
{
    {
        std::lock_guard<std::mutex> Guard(SyncLock);
        SyncQueue.push_back(Call);
    }
    // The lock is already released, so woken threads and the Wake function can take it.
    SyncSignal.notify_all();
    if (auto* Wake = WakeMainThread.load())
        Wake();
}

} // namespace

std::atomic<void (*)()> WakeMainThread{nullptr};

bool IsMainThread()
{
    return std::this_thread::get_id() == MainThread;
}

void SynchronizeCall(std::function<void()> Method)
{
    // Queued from here, the call would wait for the very thread that has to run it.
    if (IsMainThread()) {
        Method();
        return;
    }
    auto Call = std::make_shared<TSyncCall>();
    Call->Method = std::move(Method);
    Call->Waited = true;
    HandOver(Call);
    std::unique_lock<std::mutex> Held(SyncLock);
    // The signal is shared by all waiters, so each tests its own record after waking.
    SyncSignal.wait(Held, [&] { return Call->Done; });
    if (Call->Error)
        std::rethrow_exception(Call->Error);
}

void QueueCall(std::function<void()> Method)
{
    auto Call = std::make_shared<TSyncCall>();
    Call->Method = std::move(Method);
    HandOver(Call);
}

bool CheckSynchronize()
{
    if (!IsMainThread())
        return false;
    // Calls handed over while these run wait for the next turn.
    std::deque<std::shared_ptr<TSyncCall>> Batch;
    {
        std::lock_guard<std::mutex> Guard(SyncLock);
        // Taking the whole queue at once lets the methods run without the lock, so they may queue
        // calls themselves.
        Batch.swap(SyncQueue);
    }
    const bool Ran = !Batch.empty();
    while (!Batch.empty()) {
        std::shared_ptr<TSyncCall> Call = std::move(Batch.front());
        Batch.pop_front();
        if (!Call->Waited) {
            try {
                Call->Method();
            } catch (...) {
                // Nobody waits for it: the error is the main thread's, the rest keep their turn.
                std::lock_guard<std::mutex> Guard(SyncLock);
                // The calls not yet run go back in front of newer ones, which keeps the order of
                // arrival.
                SyncQueue.insert(SyncQueue.begin(), Batch.begin(), Batch.end());
                throw;
            }
            continue;
        }
        try {
            Call->Method();
        } catch (...) {
            Call->Error = std::current_exception();
        }
        {
            // Set under the lock, so the change cannot slip between a waiter's test of Done and
            // its sleep.
            std::lock_guard<std::mutex> Guard(SyncLock);
            Call->Done = true;
        }
        SyncSignal.notify_all();
    }
    return Ran;
}

void WaitRunningSynchronize(const std::function<bool()>& Done)
{
    for (;;) {
        CheckSynchronize();
        std::unique_lock<std::mutex> Held(SyncLock);
        // Done is called with SyncLock held, so it must not use functions that take that lock,
        // such as QueueCall.
        SyncSignal.wait(Held, [&] { return Done() || !SyncQueue.empty(); });
        // An empty queue means Done ended the wait; otherwise the queued calls run first, even if
        // Done is already true.
        if (SyncQueue.empty())
            return;
    }
}

void SignalSynchronizeWaiters()
{
    {
        // The empty guarded block waits out a thread that has tested Done but is not asleep yet;
        // without it the signal could be lost. Change what Done reads before calling this.
        std::lock_guard<std::mutex> Guard(SyncLock);
    }
    SyncSignal.notify_all();
}
