#include "engine/channels/EventRangeCache.h"

#include <algorithm>

namespace {

auto RangeLowerBound(std::vector<TEventRange>& Ranges, int32_t ID)
{
    return std::lower_bound(Ranges.begin(), Ranges.end(), ID,
                            [](const TEventRange& R, int32_t I) { return R.ID < I; });
}

} // namespace

bool TEventRangeCache::Find(int32_t ID, TEventRange& Range)
{
    TPICriticalSectionLock Lock(FLock);
    const auto It = RangeLowerBound(FRanges, ID);
    if (It == FRanges.end() || It->ID != ID)
        return false;
    Range = *It;
    return true;
}

TEventRange TEventRangeCache::Insert(const TEventRange& Range)
{
    TPICriticalSectionLock Lock(FLock);
    const auto It = RangeLowerBound(FRanges, Range.ID);
    if (It != FRanges.end() && It->ID == Range.ID)
        return *It;
    FRanges.insert(It, Range);
    return Range;
}

void TEventRangeCache::Clear()
{
    TPICriticalSectionLock Lock(FLock);
    FRanges.clear();
}

void TEventRangeCache::MapIDs(const std::function<int32_t(int32_t ID)>& Map)
{
    TPICriticalSectionLock Lock(FLock);
    for (size_t I = FRanges.size(); I-- > 0;) {
        const int32_t ID = Map(FRanges[I].ID);
        if (ID == -1)
            FRanges.erase(FRanges.begin() + int64_t(I));
        else
            FRanges[I].ID = ID;
    }
    std::sort(FRanges.begin(), FRanges.end(), [](const TEventRange& A, const TEventRange& B) { return A.ID < B.ID; });
}

int32_t TEventRangeCache::Count()
{
    TPICriticalSectionLock Lock(FLock);
    return int32_t(FRanges.size());
}
