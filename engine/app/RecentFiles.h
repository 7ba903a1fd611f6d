#pragma once
// The recent project files kept in the settings: ten slots, most recent first.
#include <array>
#include <string>

#include "engine/app/ProjectState.h"

class TQuickRegIniFile;

using TRecentFiles = std::array<std::u16string, RecentFileCount>;

// Slots "0" to "9" of Section, keeping only files that exist, in order and without gaps.
TRecentFiles ReadRecentFiles(TQuickRegIniFile& Ini, const std::u16string& Section);
// The section anew, so that a slot emptied since the start does not come back at the next one.
void WriteRecentFiles(TQuickRegIniFile& Ini, const std::u16string& Section, const TRecentFiles& Files);
