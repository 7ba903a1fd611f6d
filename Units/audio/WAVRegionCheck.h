#pragma once
// The rules of the region check, for the check itself and for lists held to it as they are made.
#include <cstddef>
#include <tuple>

#include "Units/audio/WAVTypes.h"

// What makes two regions identical to the duplicate check.
inline auto RegionIdentity(const TWAVRegion& R) {
    return std::tie(R.SampleStart, R.SampleEnd, R.KeyNum, R.Purpose, R.Name, R.Info());
}

// What the region check keeps.
inline bool RegionIsKept(const TWAVRegion& R, int32_t Length) {
    return R.SampleStart >= 0 && R.SampleStart < R.SampleEnd && R.SampleStart < Length;
}

// Whether the check leaves the region at Num as it is, those before it passing: kept, in start
// order and, when duplicates go, not identical to one before it. RunStart is where the regions
// sharing its start begin, kept up to date.
inline bool RegionPassesCheck(const TWAVRegions& Regions, int32_t Length, size_t Num, size_t& RunStart,
                              bool RemoveDuplicates) {
    // Identical regions share a start; runs of equal starts are compared pair by pair up to this
    // length, longer ones are left to the full check.
    constexpr size_t LongestRunCompared = 8;
    const TWAVRegion& R = Regions[Num];
    if (!RegionIsKept(R, Length))
        return false;
    if (Num == 0 || Regions[Num - 1].SampleStart != R.SampleStart) {
        RunStart = Num;
        return Num == 0 || Regions[Num - 1].SampleStart < R.SampleStart;
    }
    if (!RemoveDuplicates)
        return true;
    if (Num - RunStart >= LongestRunCompared)
        return false;
    for (size_t j = RunStart; j < Num; ++j)
        if (RegionIdentity(Regions[j]) == RegionIdentity(R))
            return false;
    return true;
}
