#pragma once
// Reading the song's events: settings, information texts, patterns and their event channels,
// time markers, the playlist and its tracks, initial values and controller links, with the
// conversions of every older version.
#include <cstdint>

#include "engine/files/StateEngineEvents.h"

struct TStateReadContext;

bool IsSongEventID(int32_t ID);
// The current event of Context's reader.
TEventResult ReadSongEvent(TStateReadContext& Context);
