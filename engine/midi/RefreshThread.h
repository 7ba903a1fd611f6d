#pragma once
// The thread a script's lights are refreshed on, so that a full refresh never holds up the GUI
// thread. Requests made while it is busy or before it wakes coalesce into one refresh.
#include <condition_variable>
#include <mutex>
#include <thread>

class TMIDIInDevice;

class TRefreshThread {
public:
    explicit TRefreshThread(TMIDIInDevice& Device);
    // Stops the thread and waits for it.
    ~TRefreshThread();
    TRefreshThread(const TRefreshThread&) = delete;
    TRefreshThread& operator=(const TRefreshThread&) = delete;

    void Signal();

    TMIDIInDevice& MIDIDevice;

private:
    void Execute();
    std::mutex FLock;
    std::condition_variable FWake;
    bool FPending = false;  // the auto-reset event
    bool FTerminated = false;
    std::thread FThread;
};
