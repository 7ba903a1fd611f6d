// A project's life as a new user lives it on a real X server: opened through the File menu and
// GTK's chooser, changed, saved under a new name through Save As and closed through Exit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "Units/controls/tests/x11/ChooserOnDisplay.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/NewMenu.h"
#include "Units/gui/QuickPopup.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/ProjectState.h"
#include "engine/files/StateModel.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mainwindow/tests/x11/DesktopStart.h"
#include "platform/win/CodePage.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"

namespace {

using namespace x11test;

std::string ReadBytes(const std::string& Path)
{
    std::ifstream F(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), {}};
}

// Both clocks held still: the project's times are the same in every save.
void HoldClocks()
{
    EngineObjects->MainWindowLinks().Clock = [] { return 46000.5; };
    EngineObjects->Project().TickCount = [] { return 1000u; };
    EngineObjects->Project().ResetProjectWorkTime();
}

bool AwaitFromUser(const std::function<bool()>& Done, int Milliseconds = 10000)
{
    const auto Give = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    while (!Done() && std::chrono::steady_clock::now() < Give)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Done();
}

// The user at the File menu: a click on its title, Down until Item is selected, Return.
class TFileMenuUser {
public:
    explicit TFileMenuUser(TTamborelMainForm& Main) : Main(Main), Chained(Main.MainMenu->OnSelectItem)
    {
        Main.MainMenu->OnSelectItem = [this](TObject& Sender, TMenuItem* Item) {
            Selected = Item;
            if (Chained)
                Chained(Sender, Item);
        };
        const TNewMenuItem& File = Main.NewMainMenu->MenuItems().at(0);
        Title = Main.NewMainMenu->ClientToScreen({(File.Left + File.Right) / 2, Main.NewMainMenu->Height() / 2});
    }
    ~TFileMenuUser() { Main.MainMenu->OnSelectItem = Chained; }

    // From the user's thread; false when the item could not be reached.
    bool Choose(TMenuItem* Item)
    {
        Selected = nullptr;
        RunOnDisplay("xdotool mousemove " + std::to_string(Title.X) + " " + std::to_string(Title.Y) + " click 1");
        for (int32_t Key = 0; Key < 15 && Selected != Item; ++Key) {
            RunOnDisplay("sleep 0.2; xdotool key Down");
            AwaitFromUser([&] { return Selected == Item; }, 500);
        }
        if (Selected != Item) {
            RunOnDisplay("xdotool key Escape");
            return false;
        }
        RunOnDisplay("xdotool key Return");
        return true;
    }

private:
    TTamborelMainForm& Main;
    TOnSelectItem Chained;
    TPoint Title;
    std::atomic<TMenuItem*> Selected{nullptr};
};

// From the user's thread: once the chooser shows, Path chosen in it and, once the chooser has
// taken it in (it selects a file after reading the folder), confirmed. Keys typed into it never
// arrive: the menu whose item opened it still holds the keyboard.
bool ChooseInChooser(const std::string& Path)
{
    const std::filesystem::path File(Path);
    const bool Chosen = AwaitFromUser([&] {
        return OnDisplayThread<bool>([File] {
            GtkWidget* Chooser = ShownChooser();
            if (!Chooser)
                return false;
            GtkFileChooser* C = GTK_FILE_CHOOSER(Chooser);
            if (gtk_file_chooser_get_action(C) == GTK_FILE_CHOOSER_ACTION_SAVE) {
                gtk_file_chooser_set_current_folder(C, File.parent_path().c_str());
                gtk_file_chooser_set_current_name(C, File.filename().c_str());
            } else {
                gtk_file_chooser_set_filename(C, File.c_str());
            }
            return true;
        });
    });
    return Chosen && AwaitFromUser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return OnDisplayThread<bool>([] {
            if (GtkWidget* Chooser = ShownChooser())
                gtk_dialog_response(GTK_DIALOG(Chooser), GTK_RESPONSE_ACCEPT);
            return ShownChooser() == nullptr;
        });
    });
}

} // namespace

TEST(ProjectFilesDesktop, OpenedChangedSavedAsANewNameAndClosedWithoutAQuestion)
{
    VN_REQUIRE_X11("xdotool");
    vntest::TTempFolder Files;
    const std::string Song = Files.Path("Song.vnp"), Renamed = Files.Path("Renamed.vnp");
    std::string SavedBytes;
    {
        TDesktopStart Start;
        ASSERT_NE(Start.Instance, nullptr);
        TTamborelMainForm& Main = Start.Main();
        HoldClocks();
        ASSERT_EQ(EngineObjects->SaveProject(Utf8ToUtf16(Song)), 0);
        EngineObjects->Project().SetProjectChanged(0);
        ASSERT_TRUE(PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Main.Handle()); }));
        TFileMenuUser User(Main);

        std::atomic<bool> Opened{false};
        std::thread Opening([&] { Opened = User.Choose(Main.OpenMenu) && ChooseInChooser(Song); });
        EXPECT_TRUE(PumpUntil([&] { return Main.Caption() == u"Song.vnp - Velvona 12"; }, 30000));
        Opening.join();
        ASSERT_TRUE(Opened) << "File > Open and the chooser";

        EngineObjects->Model().Settings.Info.Genre = u"Changed";
        EngineObjects->Posts().SetProjectChanged();
        ASSERT_TRUE(PumpUntil([] { return EngineObjects->Project().ProjectChanged() > 0; }));

        std::atomic<bool> SavedAs{false};
        std::thread Saving([&] { SavedAs = User.Choose(Main.SaveAsMenu) && ChooseInChooser(Renamed); });
        EXPECT_TRUE(PumpUntil([&] { return EngineObjects->Project().ProjectChanged() == 0; }, 30000));
        Saving.join();
        ASSERT_TRUE(SavedAs) << "File > Save As and the chooser";
        EXPECT_EQ(Main.Caption(), u"Renamed.vnp - Velvona 12");
        SavedBytes = ReadBytes(Renamed);
        ASSERT_FALSE(SavedBytes.empty());
        EXPECT_NE(SavedBytes, ReadBytes(Song)) << "the change went to the new name only";

        TakePresentedMsgBoxes();
        const vntest::TScopedOverride<bool> Standalone(Hosted, false);
        // The close as the window decides it: the query's answer.
        std::atomic<bool> MayClose{false};
        const auto Query = Main.OnCloseQuery;
        Main.OnCloseQuery = [&](TObject& Sender, bool& CanClose) {
            Query(Sender, CanClose);
            MayClose = CanClose;
        };
        std::thread Closing([&] { User.Choose(Main.ExitMenu); });
        EXPECT_TRUE(PumpUntil([&] { return MayClose.load(); }, 30000)) << "File > Exit closed the window";
        Closing.join();
        Main.OnCloseQuery = Query;
        EXPECT_TRUE(TakePresentedMsgBoxes().empty()) << "a saved project is closed without a question";
    }

    TDesktopStart Again;
    ASSERT_NE(Again.Instance, nullptr);
    HoldClocks();
    TProjectCommands& Commands = *Again.Main().ProjectCommands;
    Commands.OpenProject(Utf8ToUtf16(Renamed));
    EXPECT_EQ(Again.Main().Caption(), u"Renamed.vnp - Velvona 12");
    EXPECT_EQ(EngineObjects->Model().Settings.Info.Genre, u"Changed");
    ASSERT_TRUE(Commands.SaveMenuClick(false));
    EXPECT_EQ(ReadBytes(Renamed), SavedBytes) << "reopened and saved, the same bytes";
}
