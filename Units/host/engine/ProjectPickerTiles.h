#pragma once
// The project picker's tiles: the project's patterns (each one in use, and the first free
// number), its channels by filter group with the mixer track each is routed to, and the
// categories "All", "Patterns" and "Channels".
#include "Units/host/engine/PlugListPresets.h"

class TChannelRack;
class TPluginHosting;
class TQuickFont;
class TSongPatterns;

struct TProjectPictureScale {
    TQuickFont* Font = nullptr; // the names; without it the tiles are plain
    float Scaling = 1;
};

// Hosting names the mixer tracks the channels are routed to.
TPlugItems ReadProjectTiles(const TChannelRack& Rack, const TSongPatterns& Patterns, const TPluginHosting& Hosting,
                            const TProjectPictureScale& Scale);
