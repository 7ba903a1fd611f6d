#pragma once
// Rebuilding the installed plugin database from a scan's results: the installed folder made
// anew with the legacy presets in it, then per plugin and category a preset that opens the
// plugin and a description beside it, a copy of the description named by the plugin's
// identity, and copies of both among the new plugins for one found the first time. A file that
// cannot be written is logged and the rest are still stored.
#include <functional>
#include <string>

#include "Units/base/AbcString.h"
#include "Units/host/PluginScanResult.h"

struct TPresetStoreFolders {
    // Each ends in "/".
    std::u16string Installed, Default, Legacy, PluginIDs;
};

class TPluginPresetStore {
public:
    // ExistingPresetFiles: the presets, relative to the installed folder, there were before.
    TPluginPresetStore(const TPresetStoreFolders& Folders, const TAbcStringlist& ExistingPresetFiles,
                       std::function<void(const std::u16string&)> Log);

    // Deletes the installed folder with everything in it (a link to a folder: the link only),
    // makes it again and copies the legacy folder's content into it.
    void RebuildInstalledFolder() const;
    // Stores the result in its categories and sets its PresetFilename; a failed result gets its
    // description only, so that the next scan reuses the failure.
    void Store(TPluginScanResult& Result) const;

private:
    const TPresetStoreFolders FFolders;
    const TAbcStringlist& FExisting;
    const std::function<void(const std::u16string&)> FLog;

    void StoreInCategory(TPluginScanResult& Result, bool AsGenerator) const;
    void SavePreset(const TPluginScanResult& Result, bool AsGenerator, const std::u16string& Preset) const;
    void Log(const std::u16string& Text) const;
};
