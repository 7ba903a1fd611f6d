#pragma once
// The mixer load totals the main window's CPU display reads: written once per buffer by the
// output thread, read by the GUI without the mixer lock. A sequence count instead of a lock, so
// that the output thread never waits for the GUI.
#include <atomic>
#include <cstdint>

class TOutputLoadTotals {
public:
    // The output thread only.
    void Add(int64_t Period, int64_t Busy)
    {
        const uint32_t S = FSequence.load(std::memory_order_relaxed);
        FSequence.store(S + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        FPeriod.store(FPeriod.load(std::memory_order_relaxed) + Period, std::memory_order_relaxed);
        FBusy.store(FBusy.load(std::memory_order_relaxed) + Busy, std::memory_order_relaxed);
        FSequence.store(S + 2, std::memory_order_release);
    }
    // Any thread: a pair from one moment.
    void Read(int64_t& Period, int64_t& Busy) const
    {
        for (;;) {
            const uint32_t S = FSequence.load(std::memory_order_acquire);
            Period = FPeriod.load(std::memory_order_relaxed);
            Busy = FBusy.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (!(S & 1) && FSequence.load(std::memory_order_relaxed) == S)
                return;
        }
    }

private:
    std::atomic<uint32_t> FSequence{0};
    std::atomic<int64_t> FPeriod{0}, FBusy{0};
};
