/*
 * Checks which installed descriptions become scan results, when a plugin counts as new, and how
 * favourites are kept. Each test lays out its own folder tree with description, preset and library
 * files, then calls the query functions with the scanner made for that tree. The queries look at
 * the files on disk, so those must be in place before the call.
 */
#include "Units/host/PluginDatabaseQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "Units/base/FileFolderTools.h"
#include "Units/host/PluginDatabaseNames.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/tests/PluginScanTree.h"

using scan_tree::TScanTree;

namespace {

// Adds a scanner to the folder tree. Being a member of the derived struct, it is made after the
// tree and destroyed before it.
struct TDatabaseTree : TScanTree {
    std::unique_ptr<TPluginScanner> Scanner = MakeScanner();

    // An installed description below Installed/ of the plugin file in its class's slot.
    void Describe(const std::string& Rel, int32_t PlugClass, const std::u16string& PluginFile, bool Verified)
    {
        TPluginScanResult R;
        R.Init(PluginFile, true, PlugClass);
        R.Name = Utf8ToUtf16(std::filesystem::path(Rel).stem().string());
        if (Verified)
            R.Flags |= srfWasVerified;
        // Swaps the four characters of ".nfo" for ".bst", so Effects/VST/Twice.nfo names the
        // preset Effects/VST/Twice.bst.
        R.PresetFilename = Scanner->PresetStoragePath + Utf8ToUtf16(Rel.substr(0, Rel.size() - 4) + ".bst");
        const std::u16string NFO = Scanner->PresetStoragePath + Utf8ToUtf16(Rel);
        MakeDirs(NFO.substr(0, NFO.rfind(u'/') + 1));
        UpdatePluginNFOFile(NFO, false, R, nullptr);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> N;
        // Only slot 0, the native library, is shown, so VST results appear as a bare name.
        for (const TPluginScanResult& R : Scanner->ResultList)
            N.push_back(Utf16ToUtf8(R.Name) + (R.FPluginFilenames[0].empty() ? "" : " " + Relative(R.FPluginFilenames[0])));
        // Sorted, so the expected lists do not depend on the order in which folders are read.
        std::sort(N.begin(), N.end());
        return N;
    }
};

} // namespace

TEST(PluginDatabaseQueries, ExistingPresetsOncePerPluginFile)
{
    TDatabaseTree T;
    // Under both kinds, unverified: once; verified both: twice; "New/" is left out.
    T.Describe("Effects/VST/Twice.nfo", 0, T.Path16("Plugins/VST/Twice.so"), false);
    T.Describe("Generators/VST/Twice.nfo", 4, T.Path16("Plugins/VST/Twice.so"), false);
    T.Describe("Effects/VST/Both.nfo", 0, T.Path16("Plugins/VST/Both.so"), true);
    T.Describe("Generators/VST/Both.nfo", 4, T.Path16("Plugins/VST/Both.so"), true);
    T.Describe("Effects/VST/New/Fresh.nfo", 0, T.Path16("Plugins/VST/Fresh.so"), false);
    // A native description names no library: the search folder's own folder of the preset has it.
    T.Describe("Generators/Brivo/Synth.nfo", 3, u"", true);
    T.File("Plugins/Brivo/Generators/Synth/Synth_x64.so");
    T.Scanner->SearchPaths.Add(TPluginSearchPath::Create(T.Path16("Plugins/Brivo/Generators/"), 3));
    ScanExistingPresets(*T.Scanner);
    EXPECT_EQ(T.Names(), (std::vector<std::string>{"Both", "Both", "Synth Plugins/Brivo/Generators/Synth/Synth_x64.so",
                                                   "Twice"}));

    // An index just below or just past the list answers false.
    EXPECT_FALSE(IsNewPlugin(*T.Scanner, -1));
    EXPECT_FALSE(IsNewPlugin(*T.Scanner, int32_t(T.Scanner->ResultList.size())));
    TPluginScanResult Fresh;
    // This path leads nowhere; the file name is what ties the record to the preset in New/ below.
    Fresh.PresetFilename = u"Anywhere/Fresh.bst";
    T.File("Data/Patches/Plugin database/Installed/Effects/New/Fresh.bst");
    T.Scanner->ResultList = {Fresh};
    EXPECT_TRUE(IsNewPlugin(*T.Scanner, 0));
}

TEST(PluginDatabaseQueries, FavouritesAreCopiesAtTheDatabaseRoot)
{
    TDatabaseTree T;
    const std::u16string Preset = T.Path16("Data/Patches/Plugin database/Installed/Effects/VST/Echo.bst");
    T.File("Data/Patches/Plugin database/Installed/Effects/VST/Echo.bst", "mine");
    // A preset of the same file name under the other kind: it must neither make the effect a
    // favourite nor be overwritten when the effect is added.
    T.File("Data/Patches/Plugin database/Generators/Echo.bst", "kept");
    EXPECT_FALSE(IsPluginFavourite(T.Scanner.get(), Preset, true, false));
    AddPluginFavourite(T.Scanner.get(), Preset, true, true);
    EXPECT_TRUE(IsPluginFavourite(T.Scanner.get(), Preset, true, false));
    std::ifstream Kept(T.Path("Data/Patches/Plugin database/Generators/Echo.bst"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Kept), {}), "kept");
    RemovePluginFavourite(T.Scanner.get(), Preset, true, true);
    EXPECT_FALSE(IsPluginFavourite(T.Scanner.get(), Preset, true, true));
    // Removing a favourite deletes the copy and leaves the installed preset alone.
    EXPECT_TRUE(SafeFileExists(Preset));
    EXPECT_FALSE(IsPluginFavourite(nullptr, Preset, true, true));
}
