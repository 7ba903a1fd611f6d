// Regions and the loop of a sample: lookups, edits, sorting and rescaling.
#include <algorithm>
#include <cmath>

#include "Units/audio/WAV.h"
#include "Units/base/Rounding.h"

TWAVRegion* TWAVSample::GetRegion(int32_t Num) {
    if (Num == -1)
        return &LoopRegion;
    if (Num >= 0 && Num < RegionCount())
        return &Regions[size_t(Num)];
    return nullptr;
}

bool TWAVSample::RegionExists(int32_t Num) const {
    const int32_t L = LoopRegion.SampleStart >= 0 ? 1 : 0;
    return Num >= -L && Num <= RegionCount() - 1;
}

bool TWAVSample::RegionInMask(int32_t Num, TWAVRegionMask Mask) const {
    TWAVRegionPurpose Purpose = RP_Invalid;
    if (RegionExists(Num))
        Purpose = Num < 0 ? LoopRegion.Purpose : Regions[size_t(Num)].Purpose;
    return Purpose <= RP_Invalid && (Mask & RegionMaskOf(Purpose));
}

std::string TWAVSample::GetRegionName(int32_t Num) const {
    if (!RegionExists(Num))
        return {};
    if (Num < 0)
        return LoopRegion.Name.empty() ? "Loop" : LoopRegion.Name;
    const TWAVRegion& R = Regions[size_t(Num)];
    if (!R.Name.empty())
        return R.Name;
    return std::string(R.SampleEnd == MaxInt ? "Marker" : "Region") + " #" + std::to_string(Num + 1);
}

int32_t TWAVSample::GetRegionEnd(int32_t Num) const {
    if (Num < 0)
        return LoopRegion.SampleEnd;
    const TWAVRegion& R = Regions[size_t(Num)];
    if (R.SampleEnd != MaxInt)
        return R.SampleEnd;
    for (size_t j = size_t(Num) + 1; j < Regions.size(); ++j)
        if (Regions[j].SampleStart > R.SampleStart)
            return Regions[j].SampleStart - 1;
    return Length - 1;
}

int32_t TWAVSample::GetRegionAt(int32_t x1, int32_t x2, TWAVRegionMask Mask, std::string& GetName) const {
    for (int32_t Num = -1; Num < RegionCount(); ++Num) {
        if (!RegionInMask(Num, Mask))
            continue;
        const TWAVRegion& R = Num < 0 ? LoopRegion : Regions[size_t(Num)];
        if (R.SampleStart == x1 && GetRegionEnd(Num) == x2) {
            GetName = GetRegionName(Num);
            return Num;
        }
    }
    GetName.clear();
    return MaxInt;
}

int32_t TWAVSample::GetRegionBefore(int32_t x, TWAVRegionMask Mask) const {
    int32_t Result = MaxInt;
    for (int32_t Num = -1; Num < RegionCount(); ++Num) {
        if (!RegionInMask(Num, Mask))
            continue;
        const TWAVRegion& R = Num < 0 ? LoopRegion : Regions[size_t(Num)];
        if (R.SampleStart > x)
            break;
        Result = Num;
    }
    return Result;
}

int32_t TWAVSample::GetRegionsBaseKey() const {
    const int32_t Count = RegionCount();
    if (Count <= 65)
        return 60;
    return std::max(0, 60 - 12 * ((Count - 65 + 11) / 12));
}

int32_t TWAVSample::GetRegionKey(int32_t Num) const {
    if (Num < 0 || Num >= RegionCount())
        return -1;
    const int32_t Key = Regions[size_t(Num)].KeyNum;
    return Key >= 0 ? Key : Num + GetRegionsBaseKey();
}

bool TWAVSample::RegionIsDuplicate(int32_t Num) const {
    const TWAVRegion& R = Regions[size_t(Num)];
    if (R.SampleEnd == MaxInt)
        return false;
    for (int32_t j = Num - 1; j >= 0 && Regions[size_t(j)].SampleStart == R.SampleStart; --j)
        if (Regions[size_t(j)].SampleEnd == R.SampleEnd)
            return true;
    return false;
}

int32_t TWAVSample::AddRegion(const std::string& SetName, int32_t SetStart, int32_t SetEnd) {
    TWAVRegion R;
    R.Name = SetName;
    if (SetEnd != MaxInt)
        SetEnd = std::min(SetEnd, Length - 1);
    R.SampleEnd = SetEnd;
    R.SampleStart = std::min(SetStart, SetEnd);
    Regions.push_back(std::move(R));
    int32_t Num = RegionCount() - 1;
    SortRegions(Num);
    return Num;
}

void TWAVSample::DeleteRegion(int32_t Num) {
    if (Num < 0) {
        ResetLoopRegion();
        return;
    }
    if (Num >= RegionCount())
        return;
    Regions[size_t(Num)] = std::move(Regions.back());
    Regions.pop_back();
    SortRegions();
}

void TWAVSample::DeleteRegionsFromTo(int32_t x1, int32_t x2, TWAVRegionMask Mask) {
    auto Inside = [&](int32_t x) { return x >= x1 && x <= x2; };
    for (int32_t Num = -1; Num < RegionCount(); ++Num) {
        if (!RegionExists(Num) || !RegionInMask(Num, Mask))
            continue;
        TWAVRegion& R = *GetRegion(Num);
        const int32_t End = R.SampleEnd == MaxInt ? R.SampleStart : R.SampleEnd;
        if (Inside(R.SampleStart) || Inside(End)) {
            if (Num < 0)
                ResetLoopRegion();
            else
                InitWAVRegion(R);
        }
    }
    CheckRegions(false, false, RM_All);
}

void TWAVSample::CheckRegions(bool AdaptCuePoints, bool RemoveDuplicates, TWAVRegionMask Mask) {
    if ((Mask & RegionMaskOf(RP_Loop)) && LoopRegion.SampleStart >= 0) {
        LoopRegion.SampleEnd = std::min(LoopRegion.SampleEnd, Length - 1);
        LoopRegion.SampleStart = std::min(LoopRegion.SampleStart, LoopRegion.SampleEnd);
    }
    if (!(Mask & ~RegionMaskOf(RP_Loop)))
        return;
    size_t i = 0;
    while (i < Regions.size()) {
        TWAVRegion& R = Regions[i];
        if (RemoveDuplicates)
            for (size_t j = i + 1; j < Regions.size(); ++j) {
                const TWAVRegion& Q = Regions[j];
                if (Q.SampleStart == R.SampleStart && Q.SampleEnd == R.SampleEnd &&
                    Q.KeyNum == R.KeyNum && Q.Purpose == R.Purpose && Q.Name == R.Name &&
                    Q.Info == R.Info) {
                    R.SampleStart = -1;
                    break;
                }
            }
        if (R.SampleStart >= 0 && R.SampleStart < R.SampleEnd && R.SampleStart < Length) {
            ++i;
        } else {
            if (i + 1 < Regions.size())
                R = std::move(Regions.back());
            Regions.pop_back();
        }
    }
    SortRegions();
    for (int32_t Num = 0; Num < RegionCount(); ++Num) {
        TWAVRegion& R = Regions[size_t(Num)];
        if (R.SampleEnd < Length)
            continue;
        if (R.SampleEnd != MaxInt)
            R.SampleEnd = Length - 1;
        else if (AdaptCuePoints)
            R.SampleEnd = GetRegionEnd(Num);
    }
}

void TWAVSample::SortRegions(int32_t& Num) {
    bool Swapped = true;
    while (Swapped) {
        Swapped = false;
        for (size_t i = 0; i + 1 < Regions.size(); ++i)
            if (Regions[i + 1].SampleStart < Regions[i].SampleStart) {
                std::swap(Regions[i], Regions[i + 1]);
                if (Num == int32_t(i))
                    Num = int32_t(i + 1);
                else if (Num == int32_t(i + 1))
                    Num = int32_t(i);
                Swapped = true;
            }
    }
}

void TWAVSample::ScaleRegions(double Mul) {
    auto Scale = [Mul](TWAVRegion& R) {
        if (R.SampleStart < 0)
            return;
        R.SampleStart = int32_t(std::clamp<int64_t>(Round(R.SampleStart * Mul), 0, MaxInt - 1));
        if (R.SampleEnd != MaxInt)
            R.SampleEnd = int32_t(std::clamp<int64_t>(Round((double(R.SampleEnd) + 1) * Mul) - 1, -1, MaxInt - 1));
    };
    Scale(LoopRegion);
    for (TWAVRegion& R : Regions)
        Scale(R);
    CheckRegions(false, false, RM_All);
    ScaleMul = float(ScaleMul * Mul);
}

void TWAVSample::ResetLoopRegion() {
    // The loop keeps its kind, so that a loop set later is still found as a loop.
    InitWAVRegion(LoopRegion);
    LoopRegion.Purpose = RP_Loop;
}

void TWAVSample::SetLoopPoints(int32_t SetStart, int32_t SetEnd) {
    LoopRegion.SampleStart = SetStart;
    LoopRegion.SampleEnd = SetEnd;
}

int32_t TWAVSample::GetFirstDownbeatRegion() const {
    for (int32_t Num = 0; Num < RegionCount(); ++Num)
        if (Regions[size_t(Num)].Purpose == RP_Downbeat)
            return Num;
    return MaxInt;
}

int32_t TWAVSample::GetFirstDownbeatPosition() const {
    const int32_t Num = GetFirstDownbeatRegion();
    return Num == MaxInt ? 0 : Regions[size_t(Num)].SampleStart;
}

void TWAVSample::SetFirstDownbeatPosition(int32_t Position) {
    const int32_t Num = GetFirstDownbeatRegion();
    if (Num != MaxInt) {
        Regions[size_t(Num)].SampleStart = Position;
        Regions[size_t(Num)].SampleEnd = MaxInt;
        SortRegions();
        return;
    }
    const int32_t Added = AddRegion("Downbeat", Position, MaxInt);
    Regions[size_t(Added)].Purpose = RP_Downbeat;
}
