#pragma once
// The recent project files kept in the settings: ten slots, most recent first.
#include <string>
#include <vector>

class TQuickRegIniFile;

constexpr int32_t RecentFileSlots = 10;

// Slots "0" to "9" of Section, keeping only files that exist, in order and without gaps.
std::vector<std::u16string> ReadRecentFiles(TQuickRegIniFile& Ini, const std::u16string& Section);
// The section anew, so that a slot emptied since the start does not come back at the next one.
void WriteRecentFiles(TQuickRegIniFile& Ini, const std::u16string& Section, const std::vector<std::u16string>& Files);
