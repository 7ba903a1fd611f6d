/*
 * Checks how plugin files on disk become menu entries, from the file lists up to the menus of the
 * running main window. MakeDatabase writes a small folder tree that the list test reads from a
 * temporary folder and the main window test reads from the program folder. Texts and Captions
 * flatten lists and nested menus into plain strings, so that a whole result is compared at once,
 * order included. The main window test shares the program folder with other tests, so it takes a
 * lock and removes its database at the end.
 */
#include "engine/mainwindow/PluginDatabaseMenus.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Units/base/ProgramPaths.h"
#include "Units/gui/QuickPopup.h"
#include "Units/host/PluginDatabaseNames.h"
#include "engine/app/AppSettings.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"
#include "testing/ProgramFolderLock.h"
#include "testing/TempFolder.h"

namespace plugin_database_menus_test {

namespace fs = std::filesystem;
using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;
using TTexts = std::vector<std::u16string>;

// A database with a voice effect, an effect in a folder, a file of another kind and two
// generators of one name in two folders.
void MakeDatabase(const std::string& Folder)
{
    // Folder has to end in a slash, since the file names are simply appended to it. Echo.BST has
    // its extension in capitals to show that case does not matter, and Pad exists twice so that
    // bare names collide.
    for (const char* File : {"Effects/Reverb.bst", "Effects/Voice/Vocoder.bst", "Effects/Delay/Echo.BST",
                             "Effects/Readme.txt", "Generators/Pad.bst", "Generators/Synth/Pad.bst"}) {
        fs::create_directories(fs::path(Folder + File).parent_path());
        std::ofstream(Folder + File) << "x";
    }
}

TTexts Texts(const TStringList& L)
{
    TTexts T;
    for (int32_t I = 0; I < L.Count(); ++I)
        T.push_back(L.Strings(I));
    return T;
}

// Each item's caption, a sub-menu's items after it indented (folders come first).
void Collect(const TMenuItem& Menu, const std::u16string& Indent, TTexts& Out)
{
    for (int32_t I = 0; I < Menu.Count(); ++I) {
        Out.push_back(Indent + Menu.Items(I)->Caption);
        Collect(*Menu.Items(I), Indent + u"  ", Out);
    }
}

TTexts Captions(const TMenuItem& Menu)
{
    TTexts Out;
    Collect(Menu, u"", Out);
    return Out;
}

TEST(PluginDatabaseMenus, ListsLeaveOutVoiceEffectsAndShowFoldersOrBareNames)
{
    vntest::TTempFolder T;
    MakeDatabase(T.Slashed());
    TPluginDatabaseLists L;
    ReadPluginDatabaseFiles(L, Utf8ToUtf16(T.Slashed()), false);
    // The text file and the effect in the Voice folder are missing from the result, and the two
    // lists run in parallel.
    EXPECT_EQ(Texts(L.EffectFiles), (TTexts{u"Delay/Echo.BST", u"Reverb.bst"}));
    EXPECT_EQ(Texts(L.EffectNames), (TTexts{u"Delay/Echo", u"Reverb"}));
    EXPECT_EQ(Texts(L.GeneratorFiles), (TTexts{u"Pad.bst", u"Synth/Pad.bst"}));
    EXPECT_EQ(Texts(L.GeneratorNames), (TTexts{u"Pad", u"Synth/Pad"}));

    // The same lists are filled again on purpose: old entries have to be cleared, or the counts
    // and orders below would be wrong.
    ReadPluginDatabaseFiles(L, Utf8ToUtf16(T.Slashed()), true);
    EXPECT_EQ(Texts(L.EffectNames), (TTexts{u"Echo", u"Reverb"}));
    ASSERT_EQ(Texts(L.GeneratorNames), (TTexts{u"Pad", u"Pad"}));
    // Each name leads to its own file.
    std::vector<std::u16string> Files;
    // A name's object is no real pointer but the index of its file in GeneratorFiles, stored as an
    // integer. With two names that both read Pad, it is the only thing that tells them apart.
    for (int32_t I = 0; I < 2; ++I)
        Files.push_back(L.GeneratorFiles.Strings(int32_t(reinterpret_cast<intptr_t>(L.GeneratorNames.Objects(I)))));
    // The order of two equal names is not fixed, so the files are sorted before they are compared.
    std::sort(Files.begin(), Files.end());
    EXPECT_EQ(Files, (TTexts{u"Pad.bst", u"Synth/Pad.bst"}));

    // A missing database gives empty lists.
    ReadPluginDatabaseFiles(L, Utf8ToUtf16(T.Slashed() + "none/"), false);
    EXPECT_EQ(L.EffectFiles.Count() + L.EffectNames.Count() + L.GeneratorFiles.Count(), 0);
}

TEST(PluginDatabaseMenus, RefillsKeepTheFixedItems)
{
    TComponent Owner(nullptr);
    TQuickMenuItem Menu(nullptr);
    // Six fixed items take positions 0 to 5; a fill may add and remove items only from position 6
    // on.
    for (int32_t I = 0; I < 6; ++I) {
        auto* Fixed = new TQuickMenuItem(&Owner);
        Fixed->Caption = u"Fixed " + Utf8ToUtf16(std::to_string(I));
        Menu.Add(Fixed);
    }
    TStringList First, Second;
    for (const char16_t* N : {u"A", u"Folder/B", u"Folder/C"})
        First.Add(N);
    Second.Add(u"D");
    // The folder comes first in the menu although A is first in the list, and its two names share
    // one sub-menu.
    FillPluginMenu(Menu, First, nullptr);
    EXPECT_EQ(Captions(Menu), (TTexts{u"Fixed 0", u"Fixed 1", u"Fixed 2", u"Fixed 3", u"Fixed 4", u"Fixed 5", u"Folder",
                                      u"  B", u"  C", u"A"}));
    FillPluginMenu(Menu, Second, nullptr);
    EXPECT_EQ(Captions(Menu),
              (TTexts{u"Fixed 0", u"Fixed 1", u"Fixed 2", u"Fixed 3", u"Fixed 4", u"Fixed 5", u"D"}));
    EXPECT_EQ(Menu.Items(6)->Tag, 0);
}

// The program folder's database for one test.
struct TProgramDatabase {
    TProgramDatabase() { MakeDatabase(Folder); }
    ~TProgramDatabase() { fs::remove_all(Folder); }
    const std::string Folder = Utf16ToUtf8(ProgramFolder) + Utf16ToUtf8(PluginDatabaseFolder);
};

TEST(PluginDatabaseMenus, TheMainWindowListsTheDatabaseAndSwitchesToBareNames)
{
    TStartEnvironment Env;
    // ProgramFolder has to be set before the check and the database below build their paths from
    // it.
    InitProgramPaths();
    // Declared before Database and therefore released after it, so the lock still holds while the
    // files are deleted.
    const vntest::TProgramFolderLock Lock;
    ASSERT_FALSE(fs::exists(Utf16ToUtf8(ProgramFolder) + Utf16ToUtf8(PluginDatabaseFolder)));
    const TProgramDatabase Database;
    // Started after the files exist, because the menus are filled during the start. The window is
    // not needed on screen and stays hidden.
    TMainWindowStart Start(0, false);
    TTamborelMainForm& Main = Start.Main();
    EXPECT_EQ(Captions(*Main.FavPlugMenu), (TTexts{u"Delay", u"  Echo", u"Reverb", u"-", u"Simple list"}));
    for (TMenuItem* Menu : {Main.ChanAddMenu, Main.LineInsertMenu, Main.LineReplaceMenu})
        EXPECT_EQ(Captions(*Menu), (TTexts{u"Synth", u"  Pad", u"Pad"}));
    EXPECT_FALSE(Main.FlatPluginMenu->Checked());

    // The click switches the setting and refills the menus at once. The separator and the switch
    // itself must survive in the effects menu, and the second click has to bring the folders back.
    Main.FlatPluginMenu->Click();
    EXPECT_TRUE(Main.Settings->PluginMenuFlatDisplay);
    EXPECT_TRUE(Main.FlatPluginMenu->Checked());
    EXPECT_EQ(Captions(*Main.FavPlugMenu), (TTexts{u"Echo", u"Reverb", u"-", u"Simple list"}));
    EXPECT_EQ(Captions(*Main.ChanAddMenu), (TTexts{u"Pad", u"Pad"}));
    Main.FlatPluginMenu->Click();
    EXPECT_FALSE(Main.Settings->PluginMenuFlatDisplay);
    EXPECT_EQ(Captions(*Main.ChanAddMenu), (TTexts{u"Synth", u"  Pad", u"Pad"}));
}

} // namespace plugin_database_menus_test
