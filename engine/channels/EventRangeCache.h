#pragma once
// Each event ID's integer range, kept sorted by ID under a lock of its own. The lock is left
// while a miss is computed and taken again for the insertion, so a racing insertion of the same
// ID is found there and not duplicated.
#include "platform/win/PICriticalSection.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TEventRange {
    int32_t ID;
    int32_t Min, Max;
    uint8_t Flags;
};

class TEventRangeCache {
public:
    // Room for Count records, so that insertions up to it never allocate.
    explicit TEventRangeCache(int32_t Count = 1024) { FRanges.reserve(size_t(Count)); }

    bool Find(int32_t ID, TEventRange& Range);
    // Inserted in ID order; a record of the same ID that came first wins and is returned.
    TEventRange Insert(const TEventRange& Range);
    void Clear();
    // The scan's step: -1 removes a record, else its ID is rewritten; sorted again after.
    void MapIDs(const std::function<int32_t(int32_t ID)>& Map);
    int32_t Count();

private:
    TPICriticalSection FLock;
    std::vector<TEventRange> FRanges;
};
