/*
 * Answers questions about the installed plugin database from the files on disk.
 * ScanExistingPresets rebuilds the scanner's result list, and IsNewPlugin takes indices into that
 * list, so an index from before a rebuild may mean another result. The favourite functions keep no
 * state and share one path builder: a preset is a favourite while a file of its name lies in the
 * folder asked about, so adding copies a file and removing deletes it.
 */
#include "Units/host/PluginDatabaseQueries.h"

#include <filesystem>
#include <set>
#include <vector>

#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "Units/host/PlugLibraryName.h"
#include "Units/host/PluginDatabaseNames.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/PluginScanner.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace fs = std::filesystem;

namespace {

// The native library of a description that names none: in the first search folder of its class,
// the preset's own folder, this build's library by name, then the pack library.
void FindNativeLibrary(const TPluginScanner& Scanner, TPluginScanResult& Result)
{
    if (Result.PlugClass != 2 && Result.PlugClass != 3)
        return;
    if (!Result.FPluginFilenames[0].empty())
        return;
    const TPluginSearchPathList& Paths = Scanner.SearchPaths;
    const int32_t First = Paths.FirstIndexOfClass(Result.PlugClass);
    if (First < 0)
        return;
    // The preset's stem names both the folder and the library: preset "Foo" with the search folder
    // "Generators/" gives "Generators/Foo/Foo_x64.so". The search path must end in a slash for
    // this.
    const std::u16string Name = ExtractFileNameNoExt(Result.PresetFilename);
    const std::u16string Folder = Paths.GetItems(First).Path + Name + u"/";
    for (const std::u16string& File : {Name + u"_x64.so", PackLibraryFileName()})
        if (std::u16string Found = FindFileIgnoringCase(Folder + File); !Found.empty()) {
            Result.WritePluginFilename(Found, Result.PlugClass, true, false);
            return;
        }
}

std::vector<std::u16string> FavouriteCopies(const TPluginScanner& Scanner, const std::u16string& PresetFile,
                                            bool Effects, bool Generators)
{
    const std::u16string Root = Scanner.VNPath() + PluginDatabaseFolder;
    // For a bare file name find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    const std::u16string Name = PresetFile.substr(PresetFile.find_last_of(u"/\\") + 1);
    // Stays empty when both flags are false; adding and removing then do nothing, and the query
    // answers false.
    std::vector<std::u16string> Copies;
    if (Effects)
        Copies.push_back(Root + EffectsFolder + Name);
    if (Generators)
        Copies.push_back(Root + GeneratorsFolder + Name);
    return Copies;
}

// On Linux a path holds plain bytes, so the UTF-16 name is converted to UTF-8 first.
fs::path PathOf(const std::u16string& File) { return fs::path(Utf16ToUtf8(File)); }

} // namespace

void ScanExistingPresets(TPluginScanner& Scanner)
{
    // Cleared before the path is tested, so a scanner without a storage path ends with an empty
    // list and not a stale one.
    Scanner.ResultList.clear();
    if (Scanner.PresetStoragePath.empty())
        return;
    TStringList Files;
    for (const char16_t* Kind : {EffectsFolder, GeneratorsFolder})
        ListFilesInFolder(Scanner.PresetStoragePath + Kind, {u".NFO"}, Files, lfRecursive | lfIncludeHidden);
    // The upper-cased plugin files of the results accepted so far; names that differ only in case
    // count as one file.
    std::set<std::u16string> Seen;
    for (int32_t I = 0; I < Files.Count(); ++I) {
        const std::u16string& File = Files.Strings(I);
        const std::u16string Folder = UpperCase(File.substr(0, File.rfind(u'/') + 1));
        // Looks at the file's immediate folder alone, so a description in a folder further below
        // "New/" is still read.
        if (Folder.ends_with(UpperCase(NewPluginsFolder)))
            continue;
        TPluginScanResult Result;
        ReadScanResultFromFile(File, Result, true);
        if (Result.PlugClass == -1)
            continue;
        // Has to come before the duplicate test, because the library filled in here is one of the
        // names compared.
        FindNativeLibrary(Scanner, Result);
        bool Known = false;
        // One shared file is enough: after a result with files A and B, another with B and C is
        // known, and unless verified it is dropped without C being noted.
        for (const std::u16string& F : Result.FPluginFilenames)
            Known = Known || (!F.empty() && Seen.count(UpperCase(F)));
        if (Known && !Result.Has(srfWasVerified))
            continue;
        for (const std::u16string& F : Result.FPluginFilenames)
            if (!F.empty())
                Seen.insert(UpperCase(F));
        Scanner.ResultList.push_back(Result);
    }
}

bool IsNewPlugin(const TPluginScanner& Scanner, int32_t Index)
{
    if (Index < 0 || size_t(Index) >= Scanner.ResultList.size())
        return false;
    const TPluginScanResult& Result = Scanner.ResultList[size_t(Index)];
    const std::u16string& Preset = Result.PresetFilename;
    // A result that is not definitely a generator is looked for among the effects.
    return SafeFileExists(Scanner.PresetStoragePath + (Result.IsDefinitelyGenerator() ? GeneratorsFolder : EffectsFolder) +
                          NewPluginsFolder + Preset.substr(Preset.find_last_of(u"/\\") + 1));
}

void AddPluginFavourite(const TPluginScanner* Scanner, const std::u16string& PresetFile, bool Effects, bool Generators)
{
    if (!Scanner)
        return;
    for (const std::u16string& Copy : FavouriteCopies(*Scanner, PresetFile, Effects, Generators)) {
        // With an error_code these calls report a failure instead of throwing. The value is not
        // read, so a folder that cannot be made simply leaves no copy.
        std::error_code Failed;
        fs::create_directories(PathOf(Copy).parent_path(), Failed);
        fs::copy_file(PathOf(PresetFile), PathOf(Copy), fs::copy_options::skip_existing, Failed);
    }
}

void RemovePluginFavourite(const TPluginScanner* Scanner, const std::u16string& PresetFile, bool Effects,
                           bool Generators)
{
    if (!Scanner)
        return;
    for (const std::u16string& Copy : FavouriteCopies(*Scanner, PresetFile, Effects, Generators)) {
        std::error_code Failed;
        // A missing file is no error here, so both kinds can be asked for when only one copy
        // exists.
        fs::remove(PathOf(Copy), Failed);
    }
}

bool IsPluginFavourite(const TPluginScanner* Scanner, const std::u16string& PresetFile, bool Effects, bool Generators)
{
    if (!Scanner)
        return false;
    // With both kinds asked for, either copy is enough.
    for (const std::u16string& Copy : FavouriteCopies(*Scanner, PresetFile, Effects, Generators))
        if (SafeFileExists(Copy))
            return true;
    return false;
}
