#pragma once
// Calls handed from other threads to the main (GUI) thread: Synchronize waits until the main
// thread has run the call, Queue does not. The main thread runs them in the order they came
// from CheckSynchronize, which every message loop calls when it is idle; a call handed over
// wakes the main thread's message wait.
#include <atomic>
#include <functional>

// True on the thread that started the process.
bool IsMainThread();

// On the main thread the call runs at once. An exception it raises comes back to the caller.
void SynchronizeCall(std::function<void()> Method);
void QueueCall(std::function<void()> Method);
// Runs the calls waiting now; true when one ran. Only the main thread runs them.
bool CheckSynchronize();
// Main thread: blocks until Done answers true, running handed-over calls meanwhile. Done is
// asked again whenever SignalSynchronizeWaiters is called.
void WaitRunningSynchronize(const std::function<bool()>& Done);
void SignalSynchronizeWaiters();

// Wakes the main thread's message loop; the application installs it (nullptr: nothing to wake).
extern std::atomic<void (*)()> WakeMainThread;
