// Default plugin folders over a generated tree, and the user's list from the registry on top.
#include "Units/host/PluginSearchPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/vcl/Registry.h"
#include "platform/win/CodePage.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace fs = std::filesystem;

namespace {

// One row of the user's list as WriteUserList stores it. The default flags make {"/one", 0} an
// enabled entry that is not custom.
struct TUserEntry {
    std::string Path;
    int32_t PlugClass;
    bool Selected = true;
    bool Custom = false;
};

// A home folder, a system root and a program folder in one temporary tree, with the
// environment pointed at them.
class PluginSearchPaths : public testing::Test {
protected:
    vntest::TTempVelvonaHome Settings{vntest::TTempVelvonaHome::Memory};
    // The order of these members matters: Home is built from Tree, and HomeEnv from Home.
    vntest::TTempFolder Tree;
    std::string Home = Tree.Path("home");
    vntest::TScopedEnv HomeEnv{"HOME", Home.c_str()};
    // Plugin path variables of the machine running the tests would add folders to the expected
    // lists. A test that needs one sets it in its own scope.
    vntest::TScopedEnv Lx{"LXVST_PATH", nullptr};
    vntest::TScopedEnv Vst{"VST_PATH", nullptr};
    vntest::TScopedEnv Vst3{"VST3_PATH", nullptr};
    TPluginSearchPathList List;

    // System folders such as /usr/lib/vst are looked up below root in the tree. The program folder
    // stays unset, so a test that wants one calls SetVNPath.
    PluginSearchPaths() { List.SystemRoot = Tree.Path16("root"); }

    // Creates the folder and returns it with a closing slash, the form in which the list shows its
    // paths.
    std::string Dir(const std::string& Rel)
    {
        fs::create_directories(Tree.Path(Rel));
        return Tree.Path(Rel) + "/";
    }
    // The list as "class path [custom] [off]", paths relative to the tree.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> Out;
        for (int32_t I = 0; I < List.GetCount(); ++I) {
            // The class shown is the one the list holds, not the one passed in: 4 comes out as 0
            // and 8 as 7.
            const TPluginSearchPath P = List.GetItems(I);
            std::string Path = Utf16ToUtf8(P.Path);
            // Paths outside the tree, such as /dx/, keep their full text.
            if (Path.starts_with(Tree.Slashed()))
                Path = Path.substr(Tree.Slashed().size());
            Out.push_back(std::to_string(P.PlugClass) + " " + Path + (P.IsCustom ? " custom" : "") +
                          (P.IsEnabled ? "" : " off"));
        }
        return Out;
    }
    static void WriteUserList(const std::vector<TUserEntry>& Entries, bool OldKey = false)
    {
        // The two settings classes differ in the key they stand for; the rows are written the same
        // way through the base class.
        std::unique_ptr<TPluginSearchPathSettings> S(OldKey ? new TOldPluginSearchPathSettings
                                                            : new TPluginSearchPathSettings);
        S->ResetAll();
        const std::string& L = S->ListName;
        S->SetListCount(L, int32_t(Entries.size()));
        for (size_t I = 0; I < Entries.size(); ++I) {
            S->SetAsStringField(L, "path", int32_t(I), Entries[I].Path);
            S->SetAsIntField(L, "plugclass", int32_t(I), Entries[I].PlugClass);
            S->SetAsBoolField(L, "selected", int32_t(I), Entries[I].Selected);
            S->SetAsBoolField(L, "custom", int32_t(I), Entries[I].Custom);
        }
        S->WriteSettings();
    }
};

TEST_F(PluginSearchPaths, DefaultsComeInOrderAndOnlyWhenTheyExist)
{
    const std::string Env1 = Dir("env/lx1"), Env2 = Dir("env/vst");
    // Of these three parts only env/lx1 reaches the list: the second folder does not exist and the
    // third is relative.
    const std::string LxValue = Env1 + ":" + Tree.Path("env/missing") + ":relative/lx";
    vntest::TScopedEnv LxSet{"LXVST_PATH", LxValue.c_str()};
    vntest::TScopedEnv VstSet{"VST_PATH", Env2.c_str()};
    vntest::TScopedEnv Vst3Set{"VST3_PATH", Dir("env/vst3").c_str()};
    // The prog folders exist before the first search, so their absence from its result comes from
    // the unset program folder alone.
    for (const char* Rel : {"home/.vst", "home/.lxvst", "home/.vst3", "root/usr/local/lib/vst", "root/usr/lib/lxvst",
                            "root/usr/lib/vst3", "prog/Plugins/Brivo/Effects", "prog/Plugins/Brivo/Generators",
                            "prog/Plugins/VST"})
        Dir(Rel);

    // No program folder: none of the program's own folders.
    List.FindDefaultPaths();
    // VST folders (0) come before VST3 ones (7). Within a class the order is environment, home,
    // then system, with /usr/local/lib ahead of /usr/lib.
    EXPECT_EQ(Listed(), (std::vector<std::string>{
                            "0 env/lx1/", "0 env/vst/", "0 home/.vst/", "0 home/.lxvst/", "0 root/usr/local/lib/vst/",
                            "0 root/usr/lib/lxvst/", "7 env/vst3/", "7 home/.vst3/", "7 root/usr/lib/vst3/"}));

    // With one (given without its slash), the native folders first and Plugins/VST last of the VST ones.
    List.SetVNPath(Tree.Path16("prog"));
    EXPECT_EQ(Utf16ToUtf8(List.VNPath()), Tree.Path("prog/"));
    // Searching again rebuilds the default classes in order, which puts Plugins/VST behind the
    // system folders instead of wherever SetVNPath left it.
    List.FindDefaultPaths();
    EXPECT_EQ(Listed(), (std::vector<std::string>{
                            "2 prog/Plugins/Brivo/Effects/", "3 prog/Plugins/Brivo/Generators/", "0 env/lx1/",
                            "0 env/vst/", "0 home/.vst/", "0 home/.lxvst/", "0 root/usr/local/lib/vst/",
                            "0 root/usr/lib/lxvst/", "0 prog/Plugins/VST/", "7 env/vst3/", "7 home/.vst3/",
                            "7 root/usr/lib/vst3/"}));
}

TEST_F(PluginSearchPaths, RegistryVSTFolderIsReadInBothViewsAndListedOnce)
{
    const std::string Folder = Dir("regvst");
    for (REGSAM View : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        TRegistry R(KEY_ALL_ACCESS | View);
        R.SetRootKey(HKEY_LOCAL_MACHINE);
        // True creates the key if it is absent.
        ASSERT_TRUE(R.OpenKey(u"Software\\VST", true));
        R.WriteString(u"VSTPluginsPath", Utf8ToUtf16(Folder));
    }
    EXPECT_EQ(Utf16ToUtf8(TPluginSearchPathList::GetRegistryVSTPath(0)), Folder);
    EXPECT_EQ(Utf16ToUtf8(TPluginSearchPathList::GetRegistryVSTPath(1)), Folder);
    List.FindDefaultPaths();
    // Both views name the same folder, yet it gives one entry. Nothing was created under home or
    // root, so no other default can appear.
    EXPECT_EQ(Listed(), std::vector<std::string>{"0 regvst/"});

    // A folder that is not there is no registry folder.
    TRegistry R(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    R.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(R.OpenKey(u"Software\\VST", true));
    R.WriteString(u"VSTPluginsPath", Tree.Path16("gone"));
    // Index 1 is asked because the new value was written through the 64-bit view.
    EXPECT_EQ(TPluginSearchPathList::GetRegistryVSTPath(1), u"");
}

TEST_F(PluginSearchPaths, VariantsOfOneFolderAreOneEntry)
{
    const std::string F = Dir("Plugs");
    const std::u16string Bare = Tree.Path16("Plugs"), Upper = Tree.Path16("PLUGS/");
    std::u16string Backslashed = Bare + u"\\";
    EXPECT_EQ(List.Add(TPluginSearchPath::Create(Bare, 0)), 0);
    // Add returns the index of the entry already there. Upper case, a closing slash or backslash
    // and class 4 instead of 0 all still lead to entry 0.
    EXPECT_EQ(List.Add(TPluginSearchPath::Create(Upper, 4)), 0);
    EXPECT_EQ(List.Add(TPluginSearchPath::Create(Backslashed, 0)), 0);
    EXPECT_EQ(List.Add(TPluginSearchPath::Create(Bare, 8)), 1); // a VST3 folder is another entry
    EXPECT_EQ(List.Add(TPluginSearchPath::Create(Bare, 2)), 2);
    EXPECT_EQ(List.Add(TPluginSearchPath::Create(Bare, 3)), 3); // native effects and generators apart
    // The first spelling stays, and entries made by Create count as custom.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"0 Plugs/ custom", "7 Plugs/ custom", "2 Plugs/ custom",
                                                  "3 Plugs/ custom"}));
    EXPECT_EQ(List.IndexOf(4, Upper), 0);
    EXPECT_EQ(List.FirstIndexOfClass(8), 1);
    List.Remove(7, Backslashed);
    // Class -1 does not mean all classes: Remove took one of the four entries, and this call
    // leaves the other three.
    List.Clear(-1);
    EXPECT_EQ(List.GetCount(), 3);
    // Class 4 stands for class 0 here too, so the entry added with class 0 goes.
    List.Clear(4);
    EXPECT_EQ(List.IndexOf(0, Bare), -1);
    EXPECT_EQ(List.FirstIndexOfClass(7), -1);
}

TEST_F(PluginSearchPaths, UserListOverlaysTheDefaults)
{
    Dir("prog/Plugins/Brivo/Effects");
    Dir("prog/Plugins/Brivo/Generators");
    const std::string Vst = Dir("root/usr/lib/vst");
    const std::string Mine = Dir("mine");
    List.SetVNPath(Tree.Path16("prog/"));
    List.FindDefaultPaths();
    List.Add(TPluginSearchPath::Create(u"/dx/", 1)); // not a default class: survives a reseed
    // The reseed drops and refills the default classes behind what remains, which is why /dx/
    // comes first below.
    List.FindDefaultPaths();
    WriteUserList({
        {Vst.substr(0, Vst.size() - 1), 4, false, true}, // a VST generator folder is a VST folder
        {"/somewhere/else", 2, false, true}, // a native entry only switches the program's folder
        {Mine, -1, true, true},             // kept, though no pass visits class -1
        {"", 0, true, true},                // no folder at all
        {"/new/vst3", 8, true, true},
    });
    // A row for a listed folder changes that entry in place: root/usr/lib/vst/ goes off but stays
    // non-custom despite the row's flag. Rows for new folders are appended, and /somewhere/else
    // only turns Effects off.
    List.LoadFromSystem();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"1 /dx/ custom", "2 prog/Plugins/Brivo/Effects/ off",
                                                  "3 prog/Plugins/Brivo/Generators/", "0 root/usr/lib/vst/ off",
                                                  "-1 mine/ custom", "7 /new/vst3/ custom"}));
    // The registry's text replaces the default's, and a registry entry cannot remove a default.
    WriteUserList({{Utf16ToUtf8(UpperCase(Utf8ToUtf16(Vst))), 0, true, true}});
    List.LoadFromSystem();
    // Entry 3 is root/usr/lib/vst/, matched although the row is in upper case.
    EXPECT_EQ(List.GetItems(3).Path, UpperCase(Utf8ToUtf16(Vst)));
    EXPECT_FALSE(List.GetItems(3).IsCustom);
    EXPECT_TRUE(List.GetItems(3).IsEnabled);
    // Loading does not clear the list first: mine/ and /new/vst3/ remain although the second user
    // list no longer has them.
    EXPECT_EQ(List.GetCount(), 6);
}

TEST_F(PluginSearchPaths, OldKeyIsReadOnlyWhenTheNewOneIsEmpty)
{
    WriteUserList({{"/old/fx", 0}}, true);
    List.LoadFromSystem();
    EXPECT_EQ(Listed(), std::vector<std::string>{"0 /old/fx/"});
    WriteUserList({{"/new/fx", 0, true, true}});
    List.LoadFromSystem();
    // /old/fx/ is still there from the first load, and the new row joins it.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"0 /old/fx/", "0 /new/fx/ custom"}));
}

TEST_F(PluginSearchPaths, NewProgramFolderDropsTheOldOwnVSTFolderUnlessCustom)
{
    Dir("a/Plugins/VST");
    Dir("b/Plugins/VST");
    Dir("c/Plugins/VST");
    List.SetVNPath(Tree.Path16("a"));
    // SetVNPath updates the list by itself, without FindDefaultPaths: it takes out a/Plugins/VST/
    // and puts in the folder under b.
    List.SetVNPath(Tree.Path16("b"));
    EXPECT_EQ(Listed(), std::vector<std::string>{"0 b/Plugins/VST/"});
    WriteUserList({{Tree.Path("b/Plugins/VST"), 0, true, true}});
    List.LoadFromSystem(); // found as a default: stays non-custom
    List.SetVNPath(Tree.Path16("c"));
    EXPECT_EQ(Listed(), std::vector<std::string>{"0 c/Plugins/VST/"});

    TPluginSearchPath Own = TPluginSearchPath::Create(Tree.Path16("c/Plugins/VST"), 0);
    // The default entry for this folder has to go first, or Add would find it and return its index
    // instead of making a custom entry.
    List.Clear(0);
    List.Add(Own); // the user's own entry
    List.SetVNPath(Tree.Path16("a"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"0 c/Plugins/VST/ custom", "0 a/Plugins/VST/"}));
}

TEST_F(PluginSearchPaths, ReloadRunsAtMostEveryTenSeconds)
{
    DWORD Now = 5;
    // The clock is passed in, so the test moves time by changing Now. The reload works on List
    // itself, as the counts below show.
    TPluginSearchPathReload Reload(List, [&] { return Now; });
    WriteUserList({{"/one", 0}});
    EXPECT_TRUE(Reload.ReloadIfDue()); // the first call always reads
    EXPECT_EQ(List.GetCount(), 1);
    WriteUserList({{"/one", 0}, {"/two", 0}});
    Now += 9999;
    // 10004 - 5 is 9999 ms, one short. The refused call does not restart the wait, so 10005 is
    // enough for the next read.
    EXPECT_FALSE(Reload.ReloadIfDue());
    EXPECT_EQ(List.GetCount(), 1);
    Now += 1;
    EXPECT_TRUE(Reload.ReloadIfDue());
    EXPECT_EQ(List.GetCount(), 2);
    Now = 0xFFFFF000u;
    // This read becomes the new starting point, just below the 32-bit limit.
    EXPECT_TRUE(Reload.ReloadIfDue());
    Now = 0x100; // the clock wrapped round: 4,352 ms later
    EXPECT_FALSE(Reload.ReloadIfDue());
    Now += 10000;
    // Now is 10256, which is 14352 ms after the last read when counted across the wrap.
    EXPECT_TRUE(Reload.ReloadIfDue());
}

} // namespace
