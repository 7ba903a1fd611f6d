#pragma once
// Finding the picker's item tiles: by the typed text, and the next one up or down.
#include <cstdint>
#include <string>

#include "Units/host/engine/PlugListPresets.h"

inline constexpr size_t MaxSearchLength = 40;

// The search text after one typed character; Backspace (8) takes the last one off.
std::u16string TypeIntoSearch(const std::u16string& SearchS, char16_t Key);
// Up to two characters keep the item tiles whose titles begin with the text, more keep those
// that contain it; letter case aside. An empty text keeps every tile.
void ApplySearchFilter(TPlugItems& Items, const std::u16string& SearchS);
// The tile the selection goes to for the text: the last visible one beginning with it, else
// (from three characters on) the first visible one kept; -1 for none.
int32_t SearchTarget(const TPlugItems& Items, const std::u16string& SearchS);
// The visible item tile before (Step -1) or after (Step 1) From, wrapping round; -1 for none.
int32_t NextVisibleItem(const TPlugItems& Items, int32_t From, int32_t Step);
