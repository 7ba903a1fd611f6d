#pragma once
// What the plugin list asks of the installed plugin database without scanning: its results
// read back into the scanner's list, whether a result is new, and the database's favourites
// (the copies of a preset at the root of the database's Effects and Generators folders).
#include <cstdint>
#include <string>

class TPluginScanner;

// The scanner's result list made anew from the installed descriptions: one result per plugin
// file (verified results always count), native results given their library from the search
// folders when the description names none.
void ScanExistingPresets(TPluginScanner& Scanner);
// Whether the result's preset lies in its kind's "New/" folder; false for an index outside the list.
bool IsNewPlugin(const TPluginScanner& Scanner, int32_t Index);

// Each does nothing, or answers false, without a scanner. Adding never overwrites a copy.
void AddPluginFavourite(const TPluginScanner* Scanner, const std::u16string& PresetFile, bool Effects, bool Generators);
void RemovePluginFavourite(const TPluginScanner* Scanner, const std::u16string& PresetFile, bool Effects,
                           bool Generators);
bool IsPluginFavourite(const TPluginScanner* Scanner, const std::u16string& PresetFile, bool Effects, bool Generators);
