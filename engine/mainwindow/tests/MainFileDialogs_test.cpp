// The main window's project dialogs in the started program: the favourites read at the start,
// shared by the open and save dialogs, and written as the program closes.
#include "engine/mainwindow/MainFileDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Units/controls/tests/ScriptedFileChooser.h"
#include "engine/app/ProjectState.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Registry.h"
#include "platform/win/CodePage.h"

namespace {

// The test fills this key before the start and reads it back after the close, so both ends check
// the same place.
const std::u16string ProgramFavKey = u"\\Software\\Quorvane\\Velvona 12\\Favorite dirs";

} // namespace

TEST(MainFileDialogs, TheProjectDialogsShareTheStoredFavouritesAndWriteThemOnClosing)
{
    main_form_test::TStartEnvironment Env;
    const std::u16string Songs = Env.Temp.Path16("songs"), Mixes = Env.Temp.Path16("mixes");
    std::filesystem::create_directories(Utf16ToUtf8(Songs));
    std::filesystem::create_directories(Utf16ToUtf8(Mixes));
    {
        // The favourites are read as the program starts, so they must be stored before Start is
        // built. Count gives the number of entries, and their names are numbers from 0.
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey(ProgramFavKey, true));
        Reg.WriteInteger(u"Count", 1);
        Reg.WriteString(u"0", Songs);
    }
    TScriptedFileChooser Chooser;
    {
        // The end of this block closes the program, and that is when the favourites are written.
        // Reading the key any earlier would still find the single entry.
        main_form_test::TMainWindowStart Start;
        TProjectCommands& Commands = *Start.Main().ProjectCommands;

        Chooser.Script = [&](TScriptedFileChooser& C) {
            EXPECT_TRUE(C.Session->Save);
            EXPECT_EQ(C.Session->Filters.size(), 7u) << "the project save filter";
            EXPECT_EQ(C.Row().Texts, std::vector<std::u16string>{u"songs"});
            C.Pick(0);
            C.Type(u"Tune");
            return C.Accept();
        };
        ASSERT_TRUE(Commands.SaveAsMenuClick());
        EXPECT_TRUE(std::filesystem::exists(Utf16ToUtf8(Songs + u"/Tune.vnp"))) << "the default extension given";

        Chooser.Script = [&](TScriptedFileChooser& C) {
            EXPECT_FALSE(C.Session->Save);
            EXPECT_EQ(C.Session->Filters.size(), 6u) << "the project open filter";
            C.Browse(Mixes);
            C.ClickAdd();
            // Place 1 now leads to the songs folder, as the opened path shows, yet the registry
            // keeps songs at 0 and mixes at 1. A place in the row is therefore not the stored
            // index.
            C.Pick(1);
            C.Type(u"Tune.vnp");
            return C.Accept();
        };
        Commands.OpenMenuClick(true);
        // The checks inside the scripts count only if the scripts ran, and two runs prove that
        // both dialogs came up.
        EXPECT_EQ(Chooser.Runs, 2);
        EXPECT_EQ(EngineObjects->Project().ProjectFileName, Songs + u"/Tune.vnp");
    }
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly(ProgramFavKey));
    EXPECT_EQ(Reg.ReadInteger(u"Count"), 2);
    EXPECT_EQ(Reg.ReadString(u"0"), Songs);
    EXPECT_EQ(Reg.ReadString(u"1"), Mixes);
}
