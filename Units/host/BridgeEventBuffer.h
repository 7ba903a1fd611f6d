#pragma once
// The events for a bridged plugin's next block, double-buffered: any thread adds to the write
// side under the lock, the audio thread switches sides and reads the other without it. Each
// side is reserved ahead; an event beyond its room is dropped and counted, never allocated.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "Units/host/BridgedPlugRecords.h"
#include "platform/win/PICriticalSection.h"

class TBridgeEventBuffer {
public:
    static constexpr uint32_t Capacity = 1024;

    TBridgeEventBuffer();

    void Add(const TBridgeProcessEvent& Event);
    void Switch();
    // Audio thread, after Switch: the read side's count, and up to MaxCount of its events in
    // their wire form at Dest (the side is empty afterwards); answers how many were written.
    uint32_t ReadCount() const { return FCount[FReadIndex]; }
    uint32_t Read(uint8_t* Dest, uint32_t MaxCount);
    int64_t Dropped() const { return FDropped.load(std::memory_order_relaxed); }

private:
    TPICriticalSection Lock;
    std::array<std::vector<TBridgeProcessEvent>, 2> FEvents;
    std::array<uint32_t, 2> FCount{};
    int FWriteIndex = 0;
    int FReadIndex = 1;
    std::atomic<int64_t> FDropped{0};
};
