#pragma once
// The regions of a sample by cue ID, for the chunks that name regions by ID (labels, texts,
// track lists): sorted once, so a file with as many labels as cue points loads in n log n.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Units/audio/WAVTypes.h"

class TRegionIDIndex {
public:
    // Calls Fn for every region of Regions whose ID is ID. Regions must be the list the index
    // was last used with, unchanged since, unless Invalidate was called.
    template <class TFn> void ForEach(TWAVRegions& Regions, int32_t ID, TFn Fn)
    {
        if (!FBuilt || FByID.size() != Regions.size())
            Build(Regions);
        auto At = std::lower_bound(FByID.begin(), FByID.end(), std::pair<int32_t, uint32_t>(ID, 0));
        for (; At != FByID.end() && At->first == ID; ++At)
            Fn(Regions[At->second]);
    }
    // The region list was replaced or its IDs changed.
    void Invalidate() { FBuilt = false; }

private:
    void Build(const TWAVRegions& Regions);

    std::vector<std::pair<int32_t, uint32_t>> FByID; // (ID, index), sorted
    bool FBuilt = false;
};
