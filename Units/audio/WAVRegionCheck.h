#pragma once
// The rules of the region check, for the check itself and for lists held to it as they are made.
#include <cstddef>
#include <string_view>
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

// Identical regions share a start; runs of equal starts are compared pair by pair up to this
// length, longer ones are left to the full check.
constexpr size_t LongestRunCompared = 8;

// Whether the check leaves the region at Num as it is, those before it passing: kept, in start
// order and, when duplicates go, not identical to one before it. RunStart is where the regions
// sharing its start begin, kept up to date.
inline bool RegionPassesCheck(const TWAVRegions& Regions, int32_t Length, size_t Num, size_t& RunStart,
                              bool RemoveDuplicates) {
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

// The same check, duplicates removed, for regions made from markers, asked before each is made:
// such a region ends at the next one and holds nothing else, so its start and name tell it apart.
class TMarkerRegionCheck {
public:
    explicit TMarkerRegionCheck(int32_t Length) : Length(Length) {}

    bool Passes(int32_t Start, std::string_view Name) {
        if (Start < 0 || Start >= Length)
            return false;
        if (RunLength == 0 || Start != RunStart) {
            const bool InOrder = RunLength == 0 || Start > RunStart;
            RunStart = Start;
            RunNames[0] = Name;
            RunLength = 1;
            return InOrder;
        }
        if (RunLength >= LongestRunCompared)
            return false;
        for (size_t i = 0; i < RunLength; ++i)
            if (SameName(RunNames[i], Name))
                return false;
        RunNames[RunLength++] = Name;
        return true;
    }

private:
    // Names told apart mostly by their last characters ("Marker 9", "Marker 10") are compared
    // from the end, without a call.
    static bool SameName(std::string_view A, std::string_view B) {
        if (A.size() != B.size())
            return false;
        for (size_t i = A.size(); i-- > 0;)
            if (A[i] != B[i])
                return false;
        return true;
    }

    int32_t Length;
    int32_t RunStart = 0;
    std::string_view RunNames[LongestRunCompared];
    size_t RunLength = 0;
};
