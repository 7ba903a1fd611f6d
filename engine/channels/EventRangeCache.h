#pragma once
// Each event ID's integer range, kept sorted by ID. Insertions and rewrites take the cache's own
// lock; an insertion searches again under it, so a racing insertion of the same ID is found and
// not duplicated. Lookups, which the mix routine makes, take no lock: they read a version that
// writers make odd while they change records, and search again when it moved. The records sit
// in a block that only grows; an outgrown block stays until the cache goes, as a lookup may
// still be reading it.
#include "platform/win/PICriticalSection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TEventRange {
    int32_t ID;
    int32_t Min, Max;
    uint8_t Flags;
};

class TEventRangeCache {
public:
    // Room for Capacity records before the block grows.
    explicit TEventRangeCache(int32_t Capacity = 1024);
    ~TEventRangeCache();
    TEventRangeCache(const TEventRangeCache&) = delete;
    TEventRangeCache& operator=(const TEventRangeCache&) = delete;

    bool Find(int32_t ID, TEventRange& Range) const;
    // Inserted in ID order; a record of the same ID that came first wins and is returned.
    TEventRange Insert(const TEventRange& Range);
    void Clear();
    // The scan's step: -1 removes a record, else its ID is rewritten; sorted again after.
    void MapIDs(const std::function<int32_t(int32_t ID)>& Map);
    int32_t Count() const { return FCount.load(std::memory_order_relaxed); }

private:
    // A record is two words: ID and Min, then Max and Flags.
    struct TBlock {
        explicit TBlock(int32_t SetCapacity);
        int32_t Capacity;
        std::unique_ptr<std::atomic<uint64_t>[]> Words;
        TEventRange Load(int32_t Index) const;
        int32_t LoadID(int32_t Index) const;
        void Store(int32_t Index, const TEventRange& Range);
    };
    // Under the lock.
    int32_t LowerBound(const TBlock& Block, int32_t Count, int32_t ID) const;
    void BeginWrite();
    void EndWrite();
    TBlock& WritableBlock(int32_t Needed);

    TPICriticalSection FLock;
    std::atomic<uint32_t> FVersion{0};
    std::atomic<TBlock*> FBlock{nullptr};
    std::atomic<int32_t> FCount{0};
    std::vector<std::unique_ptr<TBlock>> FBlocks;  // the current one last
};
