// Regions and the loop of a sample: lookups, edits, sorting and rescaling.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVRegionCheck.h"
#include "Units/audio/WAVRegionOrder.h"
#include "Units/base/Rounding.h"

// -1 gives the loop even when it is unset; RegionExists tells whether it is set. The pointer holds
// until the list grows, shrinks or is sorted.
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

// MaxInt marks an open end, which runs to the frame before the next larger start: for markers at
// 0, 100, 100 and 250, both at 100 end at 249 and the last at Length - 1. This needs the list in
// start order, and a Num of 0 or more must exist.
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

// Compares the worked-out end, so a marker matches the span up to the next one. The loop is tried
// first, and MaxInt means none because -1 is the loop's number.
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

// Up to 65 regions take keys from 60, the 65th getting 124. Beyond that the base drops by twelves,
// rounded up, which holds the last key at or below 124 until the base reaches 0 at 114 regions: 66
// regions start at 48, 100 at 24.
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

// Start and end decide here, not name, key or purpose as in RegionIdentity, and open-ended regions
// are exempt. The backward walk stops at another start, so the list must be sorted.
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
    // The new region is last, and SortRegions moves Num along with it, so the caller gets its
    // final index.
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
    // The last region fills the gap, so nothing else shifts; the sort then restores start order,
    // though regions sharing a start may trade places.
    Regions[size_t(Num)] = std::move(Regions.back());
    Regions.pop_back();
    SortRegions();
}

// A region goes when its start or end lies in x1..x2; one that reaches past both sides stays, such
// as 0..100 for 40..60. Markers are judged by their start.
void TWAVSample::DeleteRegionsFromTo(int32_t x1, int32_t x2, TWAVRegionMask Mask) {
    auto Inside = [&](int32_t x) { return x >= x1 && x <= x2; };
    for (int32_t Num = -1; Num < RegionCount(); ++Num) {
        if (!RegionExists(Num) || !RegionInMask(Num, Mask))
            continue;
        TWAVRegion& R = *GetRegion(Num);
        const int32_t End = R.SampleEnd == MaxInt ? R.SampleStart : R.SampleEnd;
        // Regions are only reset here, which keeps the numbering steady for the walk; CheckRegions
        // removes them afterwards, provided InitWAVRegion leaves a start or end that RegionIsKept
        // rejects.
        if (Inside(R.SampleStart) || Inside(End)) {
            if (Num < 0)
                ResetLoopRegion();
            else
                InitWAVRegion(R);
        }
    }
    CheckRegions(false, false, RM_All);
}

namespace {

// Numbers the regions so that identical ones share a number; returns how many numbers were
// given. The numeric fields are sorted as one record, the texts compared only where those are
// equal.
int32_t NumberIdenticalRegions(const TWAVRegions& Regions, std::vector<int32_t>& Numbers) {
    struct TKey {
        int32_t Start, End, KeyNum, Purpose;
        uint32_t Index;
    };
    std::vector<TKey> Keys(Regions.size());
    for (size_t i = 0; i < Keys.size(); ++i) {
        const TWAVRegion& R = Regions[i];
        Keys[i] = {R.SampleStart, R.SampleEnd, R.KeyNum, int32_t(R.Purpose), uint32_t(i)};
    }
    auto Numeric = [](const TKey& a) { return std::tie(a.Start, a.End, a.KeyNum, a.Purpose); };
    auto Texts = [&](const TKey& a) { return std::tie(Regions[a.Index].Name, Regions[a.Index].Info()); };
    // Orders by the same fields RegionIdentity compares, which puts identical regions side by side
    // for the numbering below. A field added to one must be added to the other.
    auto Less = [&](const TKey& a, const TKey& b) {
        if (Numeric(a) != Numeric(b))
            return Numeric(a) < Numeric(b);
        return Texts(a) < Texts(b);
    };
    // Lists are mostly in order already: checked in one pass.
    if (!std::is_sorted(Keys.begin(), Keys.end(), Less))
        std::sort(Keys.begin(), Keys.end(), Less);
    Numbers.assign(Regions.size(), 0);
    int32_t Count = 0;
    for (size_t k = 0; k < Keys.size(); ++k) {
        if (k > 0 && RegionIdentity(Regions[Keys[k - 1].Index]) != RegionIdentity(Regions[Keys[k].Index]))
            ++Count;
        Numbers[Keys[k].Index] = Count;
    }
    // For regions A, B, A the sorted order is A, A, B: Numbers becomes 0, 1, 0 and the result 2.
    return Regions.empty() ? 0 : Count + 1;
}

} // namespace

void SortRegionOrderKeys(std::vector<uint64_t>& Keys) {
    // Three passes of 11 bits cover the 32-bit start. The place in the low half takes no part in
    // them: keys must come in place order, which the stable passes keep among equal starts.
    constexpr int32_t DigitBits = 11, Passes = (32 + DigitBits - 1) / DigitBits;
    constexpr uint32_t Digits = 1u << DigitBits, DigitMask = Digits - 1;
    // Files mostly list their markers in order.
    if (std::is_sorted(Keys.begin(), Keys.end()))
        return;
    auto DigitOf = [](uint64_t Key, int32_t Pass) { return uint32_t(Key >> (32 + Pass * DigitBits)) & DigitMask; };
    // A digit all starts share needs no pass, nor counting: its one counter would be
    // incremented key after key, each increment waiting for the one before.
    uint64_t Differing = 0;
    // A start bit gets set where some key differs from the first; starts from 0 to 2047 differ in
    // the lowest digit alone, leaving one pass.
    for (const uint64_t K : Keys)
        Differing |= K ^ Keys[0];
    bool Sorts[Passes];
    for (int32_t Pass = 0; Pass < Passes; ++Pass)
        Sorts[Pass] = DigitOf(Differing, Pass) != 0;
    // One read counts the digits of every pass.
    std::array<std::array<uint32_t, Digits>, Passes> Counts{};
    // Written out pass by pass: as a loop, the passes' shifts stay variables and the count is slower.
    auto CountDigit = [&](uint64_t K, int32_t Pass) {
        if (Sorts[Pass])
            ++Counts[size_t(Pass)][DigitOf(K, Pass)];
    };
    static_assert(Passes == 3);
    for (const uint64_t K : Keys) {
        CountDigit(K, 0);
        CountDigit(K, 1);
        CountDigit(K, 2);
    }
    const size_t Count = Keys.size();
    const std::unique_ptr<uint64_t[]> Buffer(new uint64_t[Count]);
    uint64_t* From = Keys.data();
    uint64_t* To = Buffer.get();
    for (int32_t Pass = 0; Pass < Passes; ++Pass) {
        if (!Sorts[Pass])
            continue;
        std::array<uint32_t, Digits>& Next = Counts[size_t(Pass)];
        uint32_t Sum = 0;
        // Turns the counts into the first place of each digit: 2, 0, 3 becomes 0, 2, 2.
        for (uint32_t& N : Next)
            Sum += std::exchange(N, Sum);
        // Two keys a step, the second's place worked out without waiting for the first's store.
        size_t i = 0;
        for (; i + 1 < Count; i += 2) {
            const uint64_t K0 = From[i], K1 = From[i + 1];
            const uint32_t D0 = DigitOf(K0, Pass), D1 = DigitOf(K1, Pass);
            const uint32_t P0 = Next[D0], P1Own = Next[D1];
            // With equal digits P1Own was read before the first key's store and is one short. At
            // place 5, K0 goes to 5 and K1 to 6, and the later store leaves 7.
            const uint32_t P1 = D0 == D1 ? P0 + 1 : P1Own;
            Next[D0] = P0 + 1;
            Next[D1] = P1 + 1;
            To[P0] = K0;
            To[P1] = K1;
        }
        if (i < Count)
            To[Next[DigitOf(From[i], Pass)]++] = From[i];
        std::swap(From, To);
    }
    // After an odd number of passes the result lies in Buffer and must be copied back.
    if (From != Keys.data())
        std::copy(From, From + Count, Keys.data());
}

// False may also mean undecided: with duplicates going, a run of more than LongestRunCompared
// equal starts fails here and is settled by RemoveRegionsAndSort.
bool TWAVSample::RegionsPassCheck(bool RemoveDuplicates) const {
    size_t RunStart = 0;
    for (size_t i = 0; i < Regions.size(); ++i)
        if (!RegionPassesCheck(Regions, Length, i, RunStart, RemoveDuplicates))
            return false;
    return true;
}

void TWAVSample::CheckRegions(bool AdaptCuePoints, bool RemoveDuplicates, TWAVRegionMask Mask) {
    if ((Mask & RegionMaskOf(RP_Loop)) && LoopRegion.SampleStart >= 0) {
        // In an empty sample the end becomes -1 and the start follows, which unsets the loop.
        LoopRegion.SampleEnd = std::min(LoopRegion.SampleEnd, Length - 1);
        LoopRegion.SampleStart = std::min(LoopRegion.SampleStart, LoopRegion.SampleEnd);
    }
    if (!(Mask & ~RegionMaskOf(RP_Loop)))
        return;
    if (!RegionsPassCheck(RemoveDuplicates))
        RemoveRegionsAndSort(RemoveDuplicates);
    // The list is sorted by now, as GetRegionEnd needs. Of later regions it reads the starts
    // alone, so ends set here do not disturb it: with AdaptCuePoints, markers at 0 and 500 in 800
    // frames become 0..499 and 500..799.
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

void TWAVSample::RemoveRegionsAndSort(bool RemoveDuplicates) {
    // Each region is checked once, in the order the walk below reaches it; a region is a
    // duplicate when an identical one has not been reached yet. Counting what is still to come
    // keeps that walk linear for files with tens of thousands of markers.
    std::vector<int32_t> Numbers, StillToCome;
    if (RemoveDuplicates) {
        StillToCome.assign(size_t(NumberIdenticalRegions(Regions, Numbers)), 0);
        for (int32_t N : Numbers)
            ++StillToCome[size_t(N)];
    }
    size_t i = 0;
    while (i < Regions.size()) {
        TWAVRegion& R = Regions[i];
        // Of identical regions the last one reached survives: with three, the counter falls to 2
        // and 1, each removed through a start of -1, then to 0, kept.
        if (RemoveDuplicates && --StillToCome[size_t(Numbers[i])] > 0)
            R.SampleStart = -1;
        if (RegionIsKept(R, Length)) {
            ++i;
        } else {
            // The last region takes the place of the removed one and is checked next.
            if (i + 1 < Regions.size()) {
                R = std::move(Regions.back());
                // Numbers must mirror each move and pop of Regions, or the counts would be charged
                // to the wrong region.
                if (RemoveDuplicates)
                    Numbers[i] = Numbers.back();
            }
            Regions.pop_back();
            if (RemoveDuplicates)
                Numbers.pop_back();
        }
    }
    SortRegions();
}

// Stable: regions with equal starts keep their order. The regions move once each, along the
// cycles of the sorting permutation, so that no second list is made.
void TWAVSample::SortRegions(int32_t& Num) {
    // Num follows its region: on return it holds the new index, or the old one if nothing moved.
    auto ByStart = [](const TWAVRegion& a, const TWAVRegion& b) { return a.SampleStart < b.SampleStart; };
    if (std::is_sorted(Regions.begin(), Regions.end(), ByStart))
        return;
    std::vector<uint32_t> Order(Regions.size());
    {
        std::vector<uint64_t> Keys(Regions.size());
        for (size_t i = 0; i < Keys.size(); ++i)
            Keys[i] = RegionOrderKey(Regions[i].SampleStart, uint32_t(i));
        SortRegionOrderKeys(Keys);
        for (size_t k = 0; k < Keys.size(); ++k)
            Order[k] = PlaceOfOrderKey(Keys[k]);
    }
    int32_t Moved = Num;
    for (size_t k = 0; k < Order.size(); ++k)
        if (int32_t(Order[k]) == Num)
            Moved = int32_t(k);
    // Place k takes the region at Order[k]; each cycle starts from its first place.
    for (size_t Start = 0; Start < Order.size(); ++Start) {
        // UINT32_MAX marks a place that an earlier cycle has filled.
        if (Order[Start] == Start || Order[Start] == UINT32_MAX)
            continue;
        // Starts 30, 10, 20 give Order 1, 2, 0: 30 is held, 10 moves to place 0, 20 to place 1,
        // and the held region closes the cycle at place 2.
        TWAVRegion Held = std::move(Regions[Start]);
        size_t k = Start;
        while (Order[k] != Start) {
            const size_t From = Order[k];
            Regions[k] = std::move(Regions[From]);
            Order[k] = UINT32_MAX;
            k = From;
        }
        Regions[k] = std::move(Held);
        Order[k] = UINT32_MAX;
    }
    Num = Moved;
}

// Length must already be the scaled one, since CheckRegions cuts and removes regions by it.
// ScaleMul gathers the product of the factors.
void TWAVSample::ScaleRegions(double Mul) {
    auto Scale = [Mul](TWAVRegion& R) {
        if (R.SampleStart < 0)
            return;
        R.SampleStart = int32_t(std::clamp<int64_t>(Round(R.SampleStart * Mul), 0, MaxInt - 1));
        // The end is scaled as the frame after it, so neighbours still meet: at 0.5, 0..99 and
        // 100..199 become 0..49 and 50..99. The cap below MaxInt keeps a closed end from turning
        // into an open one.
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

// Stores the points unchecked; CheckRegions with the loop's bit clips and orders them, and a
// negative start means no loop.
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
        // The region becomes an open-ended marker. Its move may break start order, so the list is
        // sorted, after which Num may name another region.
        Regions[size_t(Num)].SampleStart = Position;
        Regions[size_t(Num)].SampleEnd = MaxInt;
        SortRegions();
        return;
    }
    // AddRegion returns the index after its sort, so the purpose lands on the new region.
    const int32_t Added = AddRegion("Downbeat", Position, MaxInt);
    Regions[size_t(Added)].Purpose = RP_Downbeat;
}
