#pragma once
// The dialogs that name and colour patterns and name, colour and give an icon to playlist
// tracks, with name presets from files under the program folder.
#include <cstdint>

#include "engine/channels/SongPatterns.h"

// PatNum >= 0 names that pattern, a negative one the patterns selected in the editor: the first
// gets the name entered, the others unique variants of it.
void PromptPatternName(TSongPatterns& Patterns, int32_t X, int32_t Y, int32_t PatNum);
void SetPLTrackProps(TSongPatterns& Patterns, int32_t X, int32_t Y, int32_t Track, int32_t Options);
