#pragma once
// The order regions take, by start with ties in their given order, on compact keys: a start in
// the high half and a place in the low one. Sorting them is a stable radix sort on the starts.
#include <cstdint>
#include <vector>

inline uint64_t RegionOrderKey(int32_t Start, uint32_t Place)
{
    // The sign bit flipped: negative starts come first, as they compare.
    return uint64_t(uint32_t(Start) ^ 0x80000000u) << 32 | Place;
}
inline int32_t StartOfOrderKey(uint64_t Key) { return int32_t(uint32_t(Key >> 32) ^ 0x80000000u); }
inline uint32_t PlaceOfOrderKey(uint64_t Key) { return uint32_t(Key); }

void SortRegionOrderKeys(std::vector<uint64_t>& Keys);
