/*
 * Collects events under a lock on one side while the other is drained in wire form, so an added
 * event reaches Read only after a Switch.
 */
#include "Units/host/BridgeEventBuffer.h"

#include <algorithm>

TBridgeEventBuffer::TBridgeEventBuffer()
{
    for (auto& Side : FEvents)
        Side.resize(Capacity);
}

void TBridgeEventBuffer::Add(const TBridgeProcessEvent& Event)
{
    TPICriticalSectionLock Held(Lock);
    uint32_t& Count = FCount[size_t(FWriteIndex)];
    if (Count >= Capacity) {
        FDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    FEvents[size_t(FWriteIndex)][Count++] = Event;
}

void TBridgeEventBuffer::Switch()
{
    TPICriticalSectionLock Held(Lock);
    FWriteIndex = (FWriteIndex + 1) % 2;
    FReadIndex = (FReadIndex + 1) % 2;
}

// Empties the side even when MaxCount cut the copy short, so no old event is left when it becomes
// the write side again.
uint32_t TBridgeEventBuffer::Read(uint8_t* Dest, uint32_t MaxCount)
{
    uint32_t& Count = FCount[size_t(FReadIndex)];
    const uint32_t N = std::min(MaxCount, Count);
    for (uint32_t I = 0; I < N; ++I)
        WriteBridgeProcessEvent(Dest + I * BridgeProcessEventSize, FEvents[size_t(FReadIndex)][I]);
    Count = 0;
    return N;
}
