#pragma once
// The project picker's tiles: the project's patterns (each one in use, and the first free
// number), its channels by filter group, and the categories "All", "Patterns" and "Channels".
#include "Units/host/engine/PlugListPresets.h"

class TChannelRack;
class TQuickFont;
class TSongPatterns;

struct TProjectPictureScale {
    TQuickFont* Font = nullptr; // the names; without it the tiles are plain
    float Scaling = 1;
};

TPlugItems ReadProjectTiles(const TChannelRack& Rack, const TSongPatterns& Patterns, const TProjectPictureScale& Scale);
