#pragma once
// Watches one bridge program from a thread of its own, so that neither the audio thread nor a
// GUI thread blocked in a request has to notice its faults: the program's end (its pidfd) and a
// process call that stays unanswered. Each is told once, on the watch's thread: OnDied when
// the program ends, OnStalled when a call first misses its deadline, OnSilent when a call has
// stayed unanswered for the silence limit. The audio thread reports through atomics and an
// eventfd only: no allocation, no lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "Units/host/Bridge.h"

class TBridgeProcessWatch {
public:
    struct TEvents {
        std::function<void()> OnDied;
        std::function<void()> OnStalled;
        std::function<void()> OnSilent;
    };
    // PidFd stays the caller's; -1 watches no program, only late calls.
    TBridgeProcessWatch(int PidFd, TBridgeClock Clock, TEvents Events);
    ~TBridgeProcessWatch();
    TBridgeProcessWatch(const TBridgeProcessWatch&) = delete;
    TBridgeProcessWatch& operator=(const TBridgeProcessWatch&) = delete;

    // Audio thread: a call sent at Since (the clock's ms) missed its deadline; its late answer
    // came. Each stall is told once.
    void NoteLate(uint32_t Since);
    void NoteAnswered();
    // Ends the thread; on the main thread the calls it hands over meanwhile run.
    void Stop();

private:
    void Execute();
    void Wake();

    int FPidFd;
    int FWakeFd;
    TBridgeClock FClock;
    TEvents FEvents;
    std::atomic<bool> FLate{false};
    std::atomic<uint32_t> FLateSince{0};
    std::atomic<uint32_t> FStalls{0};
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};
