#pragma once
// The named fonts that controls and forms use instead of font files ("P_Normal",
// "P_SmallBold", ...), and the start and end of the font unit that makes them.
#include <memory>
#include <string>
#include <vector>

#include "Units/gui/QuickFont.h"

// The preset of that name in any letter case, or nullptr.
TQuickFont* FindFontPreset(const std::string& Name);
// Takes the font as the preset PresetName, in place of an older preset of that name.
void RegisterFontPreset(TQuickFont* Preset, const std::string& PresetName);
const std::vector<std::unique_ptr<TQuickFont>>& FontPresets();

// Binds the font cache, sets the two font folders (the user's font folder, then the shared
// library folder's "Artwork/Fonts/") and registers the presets, from Segoe UI when the user's
// font folder has it and from Arial otherwise.
void InitQuickFontUnit();
// Frees the presets and the font cache and forgets the folders.
void DoneQuickFontUnit();
