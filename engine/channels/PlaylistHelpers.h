#pragma once
// Song-level playlist chores: clearing the playlist with every pattern, and choosing the pattern
// that receives song-level automation of older projects.
#include <cstdint>

#include "engine/channels/SongPatterns.h"

// Every playlist item, the playlist's markers and all patterns 1..999 go.
void ClearPlaylist(TSongPatterns& Patterns);
// The number of the pattern named "Main automation": one already so named, or the lowest of the
// empty unnamed patterns found below the used ones at the top. 0 when every pattern is used: the
// user is told and no pattern changes.
int32_t MakeMainAutomationPattern(TSongPatterns& Patterns);
