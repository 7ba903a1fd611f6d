/*
 * Sorts (ID, index) pairs for ForEach, which thus visits regions sharing an ID in list order.
 */
#include "Units/audio/WAVRegionIDs.h"

#include <algorithm>

void TRegionIDIndex::Build(const TWAVRegions& Regions)
{
    FByID.resize(Regions.size());
    for (size_t i = 0; i < Regions.size(); ++i)
        FByID[i] = {Regions[i].ID, uint32_t(i)};
    std::sort(FByID.begin(), FByID.end());
    FBuilt = true;
}
