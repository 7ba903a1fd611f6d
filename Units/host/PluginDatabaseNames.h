#pragma once
// The plugin database's folders below the program folder, and the names its files take: a
// preset (.bst) and its description (.nfo) per plugin and category folder, and the copies of the
// descriptions named by plugin identity in the "Plugin IDs" folder.
#include <cstdint>
#include <string>

#include "Units/host/PluginScanResult.h"

inline constexpr char16_t PluginDatabaseFolder[] = u"Data/Patches/Plugin database/";
inline constexpr char16_t InstalledFolder[] = u"Installed/";
inline constexpr char16_t EffectsFolder[] = u"Effects/";
inline constexpr char16_t GeneratorsFolder[] = u"Generators/";
inline constexpr char16_t NewPluginsFolder[] = u"New/";
inline constexpr char16_t PluginIDsFolder[] = u"Plugin IDs/";

// "VST/", "Brivo/" or "VST3/" by class; empty for other classes.
std::u16string FormatFolder(int32_t PlugClass);

// The free preset name for the result in Folder (which ends in "/"): its name, else its file's
// name, else its name numbered from "_2"; "\", "/" and "|" become "-", and a 64-bit plugin that
// is not native gets " [64bit]".
std::u16string MakePresetFilename(const TPluginScanResult& Result, const std::u16string& Folder);

// PluginIDsPath + "VST/1234 [64bit].NFO" or "VST3/{GUID}.NFO"; empty when the class has no ID
// or the ID is zero.
std::u16string PluginIDsFilename(const std::u16string& PluginIDsPath, int32_t PlugClass, bool Is64Bit, int32_t ID,
                                 const TGUID& GUID);
// Copies the description there, over an older copy, making the folders first; false when there
// is no such name or the copy failed.
bool StorePluginIDsFile(const std::u16string& NFOFile, const std::u16string& PluginIDsPath, int32_t PlugClass,
                        bool Is64Bit, int32_t ID, const TGUID& GUID);
