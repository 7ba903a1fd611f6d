/*
 * Writes scan results into the installed database as presets with descriptions beside them.
 * RebuildInstalledFolder has to run before the first Store, since it deletes what Store writes.
 * Store picks the categories, and StoreInCategory then saves the preset, the description, the copy
 * by plugin ID and, for a new plugin, the copies among the new ones. Write failures of presets and
 * descriptions go to the log and don't stop the steps after them.
 */
#include "Units/host/PluginPresetStore.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "Units/host/DatabaseFileCopy.h"
#include "Units/host/PluginDatabaseNames.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/PluginPresetFile.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace {

struct TStoreCategories {
    bool Effects = false, Generators = false;
};

// A plugin whose kind the scan could not tell is offered in both categories.
TStoreCategories CategoriesOf(const TPluginScanResult& R)
{
    // A fast VST2 probe reports class 0 and a fast VST3 probe class 8 without knowing the kind, so
    // unverified ones get both categories. Once verified, 0 and 7 are effects only and 8 a
    // generator only. A class not listed, such as -1, is stored nowhere.
    const bool Unverified = !R.Has(srfWasVerified);
    switch (R.PlugClass) {
    case 0:
    case 7: return {true, Unverified};
    case 4: return {false, true};
    case 2: return {true, false};
    case 3: return {false, true};
    case 8: return {Unverified, true};
    default: return {};
    }
}

std::u16string WithExtension(const std::u16string& Path, const std::u16string& Ext)
{
    return Path.substr(0, Path.size() - ExtractFileExt(Path).size()) + Ext;
}

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
// returned.
std::u16string FileNameOf(const std::u16string& Path) { return Path.substr(Path.find_last_of(u"/\\") + 1); }

// Call it straight after the failed write, as a later call may change errno.
std::u16string SaveError(const std::u16string& Path)
{
    return u"EXCEPTION: could not write " + Path + u" (" + AnsiToUnicode(std::strerror(errno)) + u")";
}

} // namespace

// The folders are copied, but the list is held by reference and must outlive the store.
TPluginPresetStore::TPluginPresetStore(const TPresetStoreFolders& Folders, const TAbcStringlist& ExistingPresetFiles,
                                       std::function<void(const std::u16string&)> Log)
    : FFolders(Folders), FExisting(ExistingPresetFiles), FLog(std::move(Log))
{
}

void TPluginPresetStore::RebuildInstalledFolder() const
{
    DeleteDirTree(FFolders.Installed);
    MakeDirs(FFolders.Installed);
    if (DirExists(FFolders.Legacy))
        CopyFolderContents(FFolders.Legacy, FFolders.Installed);
}

void TPluginPresetStore::Store(TPluginScanResult& Result) const
{
    Log(u"Store preset - class=" + PlugClassShortLabel(Result.PlugClass) + u" name=\"" + Result.Name + u"\"");
    const TStoreCategories Categories = CategoriesOf(Result);
    if (Categories.Effects)
        StoreInCategory(Result, false);
    // With both categories this runs last, so PresetFilename ends up naming the generator preset.
    // Each description was written with its own category's path.
    if (Categories.Generators)
        StoreInCategory(Result, true);
}

void TPluginPresetStore::StoreInCategory(TPluginScanResult& Result, bool AsGenerator) const
{
    const std::u16string Category = AsGenerator ? GeneratorsFolder : EffectsFolder;
    const std::u16string Folder = FFolders.Installed + Category + FormatFolder(Result.PlugClass);
    MakeDirs(Folder);
    const std::u16string Preset = Folder + MakePresetFilename(Result, Folder);
    if (!Result.Has(srfError))
        SavePreset(Result, AsGenerator, Preset);
    // Set even when nothing was written: the description names where the preset belongs.
    Result.PresetFilename = Preset;

    // The list, not the disk, tells what is new, because the rebuild has emptied the folder. Its
    // entries are relative, so the installed folder's prefix is cut off first.
    const bool IsNew = FExisting.IndexOfAbc(Preset.substr(FFolders.Installed.size())) < 0;
    const std::u16string Description = WithExtension(Preset, u".nfo");
    // Needs PresetFilename set above, which goes into the text, and must precede the copy by
    // plugin ID, which is made from this file.
    UpdatePluginNFOFile(Description, IsNew, Result, FLog);
    StorePluginIDsFile(Description, FFolders.PluginIDs, Result.PlugClass, Result.Is64Bit() == fsYes, Result.Magic,
                       Result.GUID);
    // The disk is asked because SavePreset only logs a failure and returns nothing.
    if (IsNew && SafeFileExists(Preset)) {
        const std::u16string NewFolder = FFolders.Installed + Category + NewPluginsFolder;
        MakeDirs(NewFolder);
        CopyFileThroughTemp(Preset, NewFolder + FileNameOf(Preset));
        CopyFileThroughTemp(Description, NewFolder + FileNameOf(Description));
    }
}

void TPluginPresetStore::SavePreset(const TPluginScanResult& Result, bool AsGenerator,
                                    const std::u16string& Preset) const
{
    // A preset made by hand for this plugin takes the place of a generated one.
    const std::u16string Default = FindFileIgnoringCase(FFolders.Default + FileNameOf(Preset));
    bool Saved;
    if (!Default.empty()) {
        Saved = CopyFileThroughTemp(Default, Preset);
    } else {
        const std::vector<uint8_t> Bytes = BuildPluginPreset(Result, AsGenerator);
        Saved = SaveFileThroughTemp(Utf16ToUtf8(Preset), Bytes.data(), Bytes.size());
    }
    if (!Saved)
        Log(SaveError(Preset));
}

void TPluginPresetStore::Log(const std::u16string& Text) const
{
    if (FLog)
        FLog(Text);
}
