// The message box, the rename dialog and the folder chooser on the desktop backend, worked by
// keys and the pointer that xdotool gives the x11 tests' own server.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Units/controls/ControlsStartup.h"
#include "Units/controls/MsgForm.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/MyTransBtn_FocusBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/NameEditForm.h"
#include "Units/controls/NameEditTables.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/gui/FolderDialog.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ColorDialog.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/Focus.h"
#include "platform/win/WindowTree.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

// The modal dialog in front (Xlib has a type of the screen's name).
template <class T = TCustomForm> T* ShownDialog()
{
    return dynamic_cast<T*>(TWinControl::FromHandle(GetActiveWindow()));
}

// The server's keyboard focus on Dialog's window, and the activation that follows handled, before
// any key: a key typed meanwhile would meet the focus as activation leaves it.
void FocusOnServer(HWND Dialog)
{
    const unsigned long Id = x11test::AwaitXWindow(Dialog);
    x11test::RunOnDisplay("xdotool windowfocus --sync " + std::to_string(Id));
    x11test::PumpUntil([Dialog] { return GetActiveWindow() == Dialog && GetFocus() &&
                                         (GetFocus() == Dialog || IsChild(Dialog, GetFocus())); }, 3000);
    x11test::PumpUntil([] { return false; }, 300);
}

// xdotool's words, then what came of them handled by the program's own loop (its dialog keys)
// until the dialog has closed or a while has passed.
void UserThroughLoop(const std::string& Words, TCustomForm& F)
{
    x11test::RunOnDisplay("xdotool " + Words);
    for (int32_t Turn = 0; Turn < 30 && F.ModalResult == mrNone; ++Turn) {
        x11test::WaitUntil([] { return false; }, 50);
        Application->ProcessMessages();
    }
}

// A dialog the steps did not close ends as aborted, so that the test fails instead of waiting.
void EndIfStillOpen(TCustomForm& F)
{
    if (F.ModalResult == mrNone)
        F.ModalResult = mrAbort;
}

// The screen point of a control's middle.
std::string MiddleOnScreen(TControl& C)
{
    TPoint P{C.Width() / 2, C.Height() / 2};
    P = C.ClientToScreen(P);
    return std::to_string(P.X) + " " + std::to_string(P.Y);
}

// Steps of xdotool's words given to the dialog in front, once the server shows its window and it
// has the focus, each handled before the next (the focus moves through the display thread); those
// after the dialog closed are not given.
void GiveShownDialog(std::vector<std::string> Steps)
{
    QueueCall([Steps] {
        TCustomForm* F = ShownDialog();
        ASSERT_NE(F, nullptr);
        ASSERT_NE(x11test::AwaitXWindow(F->Handle()), 0u);
        FocusOnServer(F->Handle());
        for (const std::string& Words : Steps)
            if (F->ModalResult == mrNone)
                UserThroughLoop(Words, *F);
        EndIfStillOpen(*F);
    });
}

// The dialogs' caption buttons and menus, as the GUI's start makes them.
struct TDialogUnits {
    TDialogUnits()
    {
        InitQuickControls();
        InitQuickPopupUnit();
    }
    ~TDialogUnits()
    {
        DoneQuickPopupUnit();
        DoneQuickControls();
    }
};

TControl* ButtonOf(TMsgForm& F, int32_t Index)
{
    for (int32_t I = 0; I < F.BottomPanel->ControlCount(); ++I)
        if (auto* B = dynamic_cast<TQuickFocusBtn*>(F.BottomPanel->Controls(I)); B && Index-- == 0)
            return &B->Btn();
    return nullptr;
}

std::string TopWindows() { return x11test::RunOnDisplay("xwininfo -root -children | grep -c '^ *0x'"); }

} // namespace

// The GUI thread waits in a GTK chooser's loop while Run runs: the user's keys come from a thread
// of their own, each step an xdotool command (a "type" takes the rest of its line), to the shown
// window named Name (the hidden one standing for a chooser in the window core may have its title
// too).
void GiveGtkChooser(const std::string& Name, const std::vector<std::string>& Steps, const std::function<void()>& Run)
{
    std::atomic<bool> Ended{false};
    std::thread User([&] {
        // On a busy desktop a late activation of ours can take the focus back from the chooser, or
        // the chooser takes the first keys before it is ready for them: it is focused and given
        // them again while it stays open.
        for (int32_t Round = 0; Round < 3 && !Ended; ++Round) {
            x11test::RunOnDisplay("timeout 10 xdotool search --sync --onlyvisible --name '" + Name +
                                  "' windowfocus --sync sleep 0.5");
            for (const std::string& Step : Steps)
                x11test::RunOnDisplay("xdotool " + Step + "; sleep 0.3");
            for (int32_t Turn = 0; Turn < 30 && !Ended; ++Turn)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // A chooser still open: the test fails, not hangs, even when the focus went elsewhere.
        for (int32_t Turn = 0; Turn < 20 && !Ended; ++Turn)
            x11test::RunOnDisplay("timeout 5 xdotool search --onlyvisible --name '" + Name +
                                  "' windowfocus --sync key Escape; sleep 0.5");
    });
    Run();
    Ended = true;
    User.join();
}

TEST(DialogsDesktop, AYesNoBoxAnswersTheKeysAndATickIsRemembered)
{
    VN_REQUIRE_X11("xdotool", "xwininfo");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    TDialogUnits Units;
    ASSERT_TRUE(Kit.Shown());
    SetMsgBoxPresenter(PresentMsgForm);
    GiveShownDialog({"key Tab", "key Return"});
    EXPECT_EQ(ShowMsgBox(u"Q|Sure?", MB_YESNO), IDNO);
    // A box shown right after another has no focused control, and on a busy desktop its first key
    // is now and then lost: the user presses Escape again.
    GiveShownDialog({"key Escape", "key Escape", "key Escape"});
    EXPECT_EQ(ShowMsgBox(u"Q|Sure?", MB_YESNO), IDCANCEL);

    DSTITFSection = u"Desktop";
    DSTITFIdent = u"Tick";
    QueueCall([] {
        auto* F = ShownDialog<TMsgForm>();
        ASSERT_NE(F, nullptr);
        FocusOnServer(F->Handle());
        UserThroughLoop("mousemove " + MiddleOnScreen(*F->DSTITFBox) + " sleep 0.2 click 1", *F);
        EXPECT_TRUE(F->DSTITFBox->Checked());
        UserThroughLoop("mousemove " + MiddleOnScreen(*ButtonOf(*F, 0)) +
                            " sleep 0.2 click 1",
                        *F);
        EndIfStillOpen(*F);
    });
    EXPECT_EQ(ShowMsgBox(u"Q|Delete?", MB_YESNO | MBF_DONTSHOWAGAIN), IDYES);
    x11test::PumpUntil([] { return false; }, 300);
    const std::string Before = TopWindows();
    DSTITFIdent = u"Tick";
    EXPECT_EQ(ShowMsgBox(u"Q|Delete?", MB_YESNO | MBF_DONTSHOWAGAIN), MsgBoxNotShown);
    EXPECT_EQ(TopWindows(), Before); // no box came
    SetMsgBoxPresenter(nullptr);
    DSTITFIdent.clear();
}

TEST(DialogsDesktop, ANameTypedIsAcceptedWithReturn)
{
    VN_REQUIRE_X11("xdotool");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    TDialogUnits Units;
    ASSERT_TRUE(Kit.Shown());
    GiveShownDialog({"type --delay 40 Bass", "key Return"});
    std::u16string Name = u"Channel";
    int32_t Color = 0x3050A0, Icon = 0;
    EXPECT_TRUE(EditNameColorIcon(200, 300, u"Rename", Name, Color, Icon, 0, 0));
    EXPECT_EQ(Name, u"Bass");
    ClearRecentNames();
}

// On the desktop, the colour menu's swatch the keys pass over shows at once in the dialog, and
// Escape out of the menu restores the colour. The menu runs a loop of its own: the keys come from
// a thread, and what the dialog shows is read on the GUI thread between them.
TEST(DialogsDesktop, AHoveredSwatchPreviewsAndEscapeRestores)
{
    VN_REQUIRE_X11("xdotool");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    TDialogUnits Units;
    ASSERT_TRUE(Kit.Shown());
    ClearRecentNames();
    RememberRecentColor(0x0000AA);
    std::atomic<int32_t> Previewed{-1}, After{-1};
    std::atomic<bool> Ended{false};
    // Reads what the dialog shows until it is Expected (a loaded machine may take a while to
    // take a key), each read done before the next is asked for.
    auto Shown = [](std::atomic<int32_t>& Into, int32_t Expected) {
        for (int32_t Try = 0; Try < 50 && Into != Expected; ++Try) {
            auto Read = std::make_shared<std::atomic<bool>>(false);
            QueueCall([&Into, Read] {
                if (auto* F = ShownDialog<TNameEditForm>())
                    Into = F->CurrentColor();
                *Read = true;
            });
            for (int32_t Wait = 0; Wait < 100 && !*Read; ++Wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (Into != Expected)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    std::string ColorButton;
    std::thread User;
    QueueCall([&] {
        TNameEditForm* F = ShownDialog<TNameEditForm>();
        ASSERT_NE(F, nullptr);
        FocusOnServer(F->Handle());
        ColorButton = MiddleOnScreen(*F->ColorBtn);
        User = std::thread([&] {
            x11test::RunOnDisplay("xdotool mousemove " + ColorButton + " click 1 sleep 0.5 key Down Down Down");
            Shown(Previewed, 0x0000AA);
            x11test::RunOnDisplay("xdotool key Escape");
            Shown(After, 0x101010);
            for (int32_t Turn = 0; Turn < 20 && !Ended; ++Turn)
                x11test::RunOnDisplay("xdotool key Escape sleep 0.5");
        });
    });
    std::u16string Name = u"n";
    int32_t Color = 0x101010, Icon = 0;
    EditNameColorIcon(200, 300, u"Rename", Name, Color, Icon, 0, 0);
    Ended = true;
    if (User.joinable())
        User.join();
    EXPECT_EQ(Previewed, 0x0000AA);
    EXPECT_EQ(After, 0x101010);
    ClearRecentNames();
}

// The folder dialog on the desktop is GTK's chooser: it comes with the title, and a path typed
// after Ctrl+L comes back as the chosen folder.
TEST(DialogsDesktop, TheFolderChooserTakesATypedPath)
{
    VN_REQUIRE_X11("xdotool");
    vntest::TTempFolder Folder;
    std::filesystem::create_directories(Folder.Path("Start"));
    std::filesystem::create_directories(Folder.Path("Chosen"));
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    ASSERT_TRUE(Kit.Shown());
    TFolderDialog D(nullptr);
    D.SetTitle(u"Pick the samples");
    D.SetDirectory(Folder.Path16("Start"));
    bool Chosen = false;
    GiveGtkChooser("Pick the samples",
                   {"key ctrl+l", "key ctrl+a", "type --delay 20 '" + Folder.Path("Chosen") + "'", "key Return"},
                   [&] { Chosen = D.Execute(); });
    EXPECT_TRUE(Chosen);
    std::u16string Got = D.Directory();
    if (Got.ends_with(u'/'))
        Got.pop_back();
    EXPECT_EQ(Got, Folder.Path16("Chosen"));
}

// The colour dialog on the desktop is GTK's chooser with the editor open: a colour typed there
// comes back as the choice.
TEST(DialogsDesktop, TheColourChooserTakesATypedColour)
{
    VN_REQUIRE_X11("xdotool");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    ASSERT_TRUE(Kit.Shown());
    TColorDialog D(nullptr);
    D.Options = cdFullOpen;
    D.Color = TColor(RGB(10, 20, 30));
    D.CustomColors.Add(u"ColorA=00FF0000");
    bool Chosen = false;
    // Untitled, as the system's dialog: GTK names it after the program.
    GiveGtkChooser(program_invocation_short_name, {"key ctrl+a", "type --delay 20 '#FF8000'", "key Return", "key alt+s"}, [&] { Chosen = D.Execute(); });
    EXPECT_TRUE(Chosen);
    EXPECT_EQ(uint32_t(D.Color), RGB(0xFF, 0x80, 0x00));
}
