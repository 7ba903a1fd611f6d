#pragma once
// The names of mixer tracks as slots, captions and plugins show them.
#include "engine/mixer/PluginHosting.h"
#include <cstdint>
#include <string>

// The track's own name unless DefaultOnly or empty, else the default of its kind.
std::u16string GetFXTrackName(const TPluginHosting& Hosting, int32_t Track, bool DefaultOnly);
// The same with short defaults, shortened to MaxLen: from the end, everything but digits and
// consonants goes until it fits, then it is cut.
std::u16string GetFXTrackShortName(const TPluginHosting& Hosting, int32_t Track, bool DefaultOnly, int32_t MaxLen);
