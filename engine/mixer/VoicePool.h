#pragma once
// Voices reused without allocating on the audio thread: items 0..Count-1 are playing, the rest
// idle. New voices are made in blocks outside the audio thread (TopUp) before the spare ones
// run out; a start that finds no spare voice is dropped and counted.
#include "platform/win/PICriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

template <class T>
class TVoicePool {
public:
    // Makes InitialCount voices; TopUp adds BlockSize more whenever fewer than LowWater are idle.
    explicit TVoicePool(int32_t InitialCount = 64, int32_t BlockSize = 64, int32_t LowWater = 16)
        : FBlockSize(BlockSize), FLowWater(LowWater)
    {
        FItems.reserve(size_t(InitialCount) * 4);
        AddBlock(InitialCount);
    }

    int32_t Count() const { return FCount; }
    int32_t Capacity() const { return int32_t(FItems.size()); }
    T* Get(int32_t Index) const { return FItems[size_t(Index)]; }
    // Index of a playing voice, -1 when it is idle.
    int32_t IndexOf(const T* Item) const
    {
        for (int32_t I = FCount - 1; I >= 0; --I)
            if (FItems[size_t(I)] == Item)
                return I;
        return -1;
    }

    // Audio thread (or a holder of the mixer lock): the next idle voice becomes playing.
    T* Activate()
    {
        if (FCount >= Capacity()) {
            FDropped.fetch_add(1, std::memory_order_relaxed);
            return nullptr;
        }
        return FItems[size_t(FCount++)];
    }
    // The voice at Index stops playing; the last playing voice takes its place.
    void Deactivate(int32_t Index)
    {
        --FCount;
        std::swap(FItems[size_t(Index)], FItems[size_t(FCount)]);
    }
    void DeactivateAll() { FCount = 0; }

    bool NeedsTopUp() const { return Capacity() - FCount < FLowWater; }
    // Not on the audio thread: makes a block of voices outside MixLock, then adds it under it.
    void TopUp(TPICriticalSection& MixLock)
    {
        if (!NeedsTopUp())
            return;
        auto Block = std::make_unique<T[]>(size_t(FBlockSize));
        TPICriticalSectionLock Lock(MixLock);
        Append(std::move(Block), FBlockSize);
    }
    // Starts dropped since the last call.
    int32_t TakeDroppedCount() { return FDropped.exchange(0, std::memory_order_relaxed); }

private:
    void AddBlock(int32_t N) { Append(std::make_unique<T[]>(size_t(N)), N); }
    void Append(std::unique_ptr<T[]> Block, int32_t N)
    {
        for (int32_t I = 0; I < N; ++I)
            FItems.push_back(&Block[size_t(I)]);
        FBlocks.push_back(std::move(Block));
    }

    std::vector<std::unique_ptr<T[]>> FBlocks;
    std::vector<T*> FItems;
    int32_t FCount = 0;
    int32_t FBlockSize;
    int32_t FLowWater;
    std::atomic<int32_t> FDropped{0};
};
