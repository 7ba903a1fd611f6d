#include "Units/host/PluginLocator.h"

#include <gtest/gtest.h>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/host/PluginDatabaseNames.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/VST2ToVST3ID.h"
#include "Units/host/tests/PluginScanTree.h"
#include "testing/OutsideTools.h"

using scan_tree::TScanTree;

namespace {

const TGUID SomeGUID{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// A database description of one plugin with the given files (class 0 names VST files, 7 VST3
// ones), 64-bit and verified.
void WriteDescription(const std::u16string& NFO, int32_t PlugClass, const std::vector<std::u16string>& Files,
                      int32_t Magic = 0, TGUID GUID = {})
{
    TPluginScanResult R;
    R.Name = ExtractFileNameNoExt(Files.front());
    R.PlugClass = int8_t(PlugClass);
    R.Flags = srf64Bit | srfWasVerified; // only verified results keep their IDs
    for (const std::u16string& F : Files)
        R.WritePluginFilename(F, F.ends_with(u".vst3") ? 7 : 0, true, false);
    R.Magic = Magic;
    R.GUID = GUID;
    MakeDirs(NFO.substr(0, NFO.rfind(u'/') + 1));
    UpdatePluginNFOFile(NFO, false, R, nullptr);
}

struct TLocatorTree : TScanTree {
    std::unique_ptr<TPluginScanner> Scanner = MakeScanner();
    TPluginLocator Locator{*Scanner};

    std::u16string Locate(const std::u16string& Reference) { return Locator.LocatePlugin(Reference, true, -1); }
    std::u16string IDsFile(int32_t PlugClass, bool Is64Bit, int32_t ID, const TGUID& GUID) const
    {
        return PluginIDsFilename(Scanner->PluginIDsPath, PlugClass, Is64Bit, ID, GUID);
    }
    void Bundle(const std::string& Rel) { Elf(Rel + "/Contents/x86_64-linux/" + std::filesystem::path(Rel).stem().string() + ".so"); }
};

} // namespace

TEST(PluginLocator, ReferenceItemsAsTheyAreWritten)
{
    const struct {
        const char16_t* Text;
        const char16_t* FilePart;
        const char16_t* DisplayName;
        int32_t VST2ID;
    } Cases[] = {
        {u"C:\\VST\\Foo.dll", u"C:\\VST\\Foo.dll", u"Foo", 0},
        {u"Foo.dll|  name =Bar", u"Foo.dll", u"Foo", 0},          // a blank before "=": unknown
        {u"Foo.dll|  name=  Bar Baz  |vstid=42", u"Foo.dll", u"Bar Baz", 42},
        {u"Foo.dll|VSTID=abc", u"Foo.dll", u"Foo", 0},
        {u"Foo.dll|nonsense|other=1", u"Foo.dll", u"Foo", 0},
    };
    for (const auto& C : Cases) {
        TPluginReference R;
        EXPECT_TRUE(ParsePluginReference(C.Text, R));
        EXPECT_EQ(R.FilePart, C.FilePart);
        EXPECT_EQ(R.DisplayName, C.DisplayName);
        EXPECT_EQ(R.VST2ID, C.VST2ID);
        EXPECT_EQ(PluginReferenceDisplayName(C.Text), C.DisplayName);
    }
    TPluginReference R;
    EXPECT_TRUE(ParsePluginReference(u"Foo.vst3|guid= " + GUIDToString(SomeGUID), R));
    EXPECT_EQ(R.GUID, SomeGUID);
    EXPECT_FALSE(ParsePluginReference(u"Foo.vst3|guid={nonsense}", R));

    // A malformed ID finds nothing and throws nothing.
    TLocatorTree T;
    T.Elf("Plugins/VST/Foo.so");
    EXPECT_EQ(T.Locate(u"Foo.dll|guid={nonsense}"), u"");
}

TEST(PluginLocator, FindsMovedRenamedAndSucceededPlugins)
{
    TLocatorTree T;
    // Found in a search folder's tree: the bare path, and its folder remembered.
    T.Elf("Plugins/VST/deep/er/Direct.so");
    EXPECT_EQ(T.Locate(u"C:\\Old\\Direct.dll"), T.Path16("Plugins/VST/deep/er/Direct.so"));
    EXPECT_EQ(T.Scanner->LastLocatedFilePath, T.Path16("Plugins/VST/deep/er/"));

    // A 32-bit copy is not the 64-bit plugin asked for; a bit-size suffix is stripped to find it.
    T.Elf("Plugins/VST/Only32.so", false);
    EXPECT_EQ(T.Locate(u"Only32.dll"), u"");
    T.Elf("Plugins/VST/sub/Stripped.so");
    EXPECT_EQ(T.Locate(u"Stripped_x64.so"), T.Path16("Plugins/VST/sub/Stripped.so"));

    // The database's combined entry names the plugin's VST3 bundle: the answer says so.
    T.Bundle("VST3/Wide.vst3");
    WriteDescription(T.IDsFile(0, true, 1234, {}), 0, {T.Path16("VST3/Wide.vst3")}, 1234, SomeGUID);
    T.Elf("Plugins/VST/Wide.so", false);
    EXPECT_EQ(T.Locate(u"Wide.dll|vstid=1234"), T.Path16("VST3/Wide.vst3") + u"|class=7|guid=" + GUIDToString(SomeGUID));

    // A VST2 plugin replaced by its VST3 successor, known by the derived ID, under the 32-bit
    // name only.
    const TGUID Derived = VST2IDToVST3GUID(5678, "Succ");
    T.Bundle("VST3/Successor.vst3");
    WriteDescription(T.IDsFile(7, false, 0, Derived), 7, {T.Path16("VST3/Successor.vst3")}, 0, Derived);
    EXPECT_EQ(T.Locate(u"Succ.dll|vstid=5678"), T.Path16("VST3/Successor.vst3") + u"|class=7|guid=" + GUIDToString(Derived));

    // A VST2 file of the database answers its class and ID.
    T.Elf("Elsewhere/Old.so");
    WriteDescription(T.IDsFile(0, true, 99, {}), 4, {T.Path16("Elsewhere/Old.so")}, 99);
    EXPECT_EQ(T.Locate(u"Old.dll|vstid=99"), T.Path16("Elsewhere/Old.so") + u"|class=4|magic=99");
}

TEST(PluginLocator, ABareNameKnownOnlyToTheInstalledDatabase)
{
    TLocatorTree T;
    const std::u16string Installed = T.Scanner->PresetStoragePath + u"Effects/VST/";
    // By the file its description names...
    T.Elf("Elsewhere/Listed.so");
    WriteDescription(Installed + u"Listed.nfo", 0, {T.Path16("Elsewhere/Listed.so")});
    EXPECT_EQ(T.Locate(u"Listed.dll"), T.Path16("Elsewhere/Listed.so"));
    // ... and, that file gone, by its stripped name in the search folders.
    WriteDescription(Installed + u"Gone.nfo", 0, {T.Path16("Elsewhere/Renamed_x64.so")});
    T.Elf("Plugins/VST/Renamed.so");
    EXPECT_EQ(T.Locate(u"Gone.dll"), T.Path16("Plugins/VST/Renamed.so"));
}

TEST(PluginLocator, PluginsLyingTogetherCostOneTreeSearch)
{
    TLocatorTree T;
    for (int I = 0; I < 50; ++I)
        T.Elf("Plugins/VST/a/b/c/P" + std::to_string(I) + ".so");
    T.File("Plugins/VST/x/y/z/filler");
    ASSERT_NE(T.Locate(u"P0.dll"), u"");
    const int32_t OneSearch = T.Locator.FoldersSearched;
    ASSERT_GT(OneSearch, 1);
    for (int I = 1; I < 50; ++I)
        EXPECT_EQ(T.Locate(u"P" + Utf8ToUtf16(std::to_string(I)) + u".dll"),
                  T.Path16("Plugins/VST/a/b/c/P" + std::to_string(I) + ".so"));
    EXPECT_EQ(T.Locator.FoldersSearched, OneSearch);
    // An ID is more than a file name can tell: the tree is searched again.
    EXPECT_NE(T.Locate(u"P7.dll|vstid=77"), u"");
    EXPECT_GT(T.Locator.FoldersSearched, OneSearch);
}

TEST(PluginLocator, NativePluginsTakeThisBuildsLibrary)
{
    TLocatorTree T;
    T.Scanner->SearchPaths.Add(TPluginSearchPath::Create(T.Path16("Plugins/Brivo/Effects/"), 2));
    T.File("Plugins/Brivo/Effects/Chorus/chorus_X64.so");
    EXPECT_EQ(T.Locator.LocatePlugin(u"Chorus", true, 2), T.Path16("Plugins/Brivo/Effects/Chorus/chorus_X64.so") + u"|class=2");
    EXPECT_EQ(T.Locator.LocatePlugin(u"Missing", true, 2), u"|class=2");
}

TEST(PluginLocator, FindsDebiansPluginOnTheDefaultSearchPaths)
{
    VN_REQUIRE_FILES("/usr/lib/vst/3BandEQ-vst.so");
    TScanTree T;
    TPluginScanner Scanner(T.Path16(""));
    TPluginLocator Locator(Scanner);
    std::vector<std::u16string> Progress;
    Locator.OnProgress = [&](const std::u16string& Text) { Progress.push_back(Text); };
    EXPECT_EQ(Locator.LocatePlugin(u"3BandEQ-vst.dll|name=3 Band EQ", true, -1), u"/usr/lib/vst/3BandEQ-vst.so");
    EXPECT_EQ(Progress, std::vector<std::u16string>{u"Locating: 3bandeq-vst.dll"});
}
