// The work splitter's look and hover, the dock sites' picker buttons, the control bar's gestures
// and the online bar's news, through the started main window.
#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/NewMenu.h"
#include "Units/host/engine/PlugList.h"
#include "Units/host/engine/PlugListForm.h"
#include "Units/gui/WPControl.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Messages.h"

namespace main_form_test {

namespace {

// Counts what the main window asks of the browser; installed for its life.
struct TCountingBrowserLinks final : TBrowserLinks {
    // The tests create this after the main window, so the counters leave out anything the start
    // itself asked for.
    TCountingBrowserLinks() { InstallBrowserLinks(this); }
    ~TCountingBrowserLinks() override { InstallBrowserLinks(nullptr); }
    void DoAutoHide() override { ++AutoHides; }
    void StartNewsDownload() override { ++NewsDownloads; }
    int32_t AutoHides = 0, NewsDownloads = 0;
};

} // namespace

TEST(MainFormDocking, TheSplitterShowsAFrameAndFiveGripSquaresDownItsMiddle)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TQuickSplitter& Splitter = *Start.Main().WorkSplitter;
    // An eighth of the width is the unit for the whole grip: a square is two units wide, and the
    // squares stand four units apart.
    const int32_t Width = Splitter.Width(), Height = Splitter.Height(), Half = Width / 8;
    ASSERT_GT(Half, 0);
    // Leaves room to read the pixel 12 units below the middle, where a further square would be; in
    // a shorter splitter that point would lie outside the picture.
    ASSERT_GT(Height, 24 * Half);
    TDIB Picture(Width, Height, 32, false);
    Splitter.SetPaintDIB(Picture, 0, 0);

    const int32_t X = Width / 2, Y = Height / 2;
    // The fill is read two units below the middle, between the centre square and the next one at
    // four.
    const uint32_t Grip = Picture.ReadPixel(X, Y), Fill = Picture.ReadPixel(X, Y + 2 * Half);
    EXPECT_NE(Grip, Fill);
    EXPECT_EQ(Picture.ReadPixel(0, Y / 2), Grip) << "the frame";
    EXPECT_EQ(Picture.ReadPixel(Width - 1, Y / 2), Grip);
    // With a unit of 1 the centres lie at -8, -4, 0, 4 and 8 from the middle, so 12 must show the
    // fill again.
    for (int32_t I : {-2, -1, 1, 2})
        EXPECT_EQ(Picture.ReadPixel(X, Y + I * 4 * Half), Grip) << "square " << I;
    EXPECT_EQ(Picture.ReadPixel(X, Y + 12 * Half), Fill) << "no sixth square";
    // The square includes its left edge but not its right: with a unit of 1 it covers X - 1 and X,
    // and X + 1 is already fill.
    EXPECT_EQ(Picture.ReadPixel(X - Half, Y), Grip) << "2 x half wide";
    EXPECT_EQ(Picture.ReadPixel(X - Half - 1, Y), Fill);
    EXPECT_EQ(Picture.ReadPixel(X + Half, Y), Fill);
}

TEST(MainFormDocking, HoveringTheSplitterLetsTheBrowserHideOnlyWithNoButtonOrCapture)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TCountingBrowserLinks Browser;
    TQuickSplitter& Splitter = *Start.Main().WorkSplitter;
    Splitter.Perform(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(Browser.AutoHides, 1);
    Splitter.Perform(WM_MOUSEMOVE, MK_LBUTTON, 0);
    EXPECT_EQ(Browser.AutoHides, 1) << "dragging";
    // No button is down in this move, so only the capture can hold the hiding back. It is released
    // before the check so that it doesn't outlast the step.
    SetCaptureControl(Start.Main().WorkPanel);
    Splitter.Perform(WM_MOUSEMOVE, 0, 0);
    SetCaptureControl(nullptr);
    EXPECT_EQ(Browser.AutoHides, 1) << "another control has the mouse";
}

TEST(MainFormDocking, TheDockSitesMiddleAndExtraButtonsOpenAndCloseThePickers)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    // For the extra buttons the high word of WParam tells which one was pressed, hence 1 and 2
    // shifted by 16; the second opens the same picker as the middle button.
    const struct {
        UINT Msg;
        WPARAM WParam;
        int32_t Mode;
    } Cases[] = {{WM_MBUTTONDOWN, MK_MBUTTON, PluginPickerMode},
                 {WM_XBUTTONDOWN, WPARAM(1) << 16, ProjectPickerMode},
                 {WM_XBUTTONDOWN, WPARAM(2) << 16, PluginPickerMode}};
    for (TQuickControlBar* Site : Main.DockSites)
        for (const auto& C : Cases) {
            const std::string At = std::string(Site == Main.TopDockSite ? "top " : "bottom ") + std::to_string(C.Msg);
            Site->Perform(C.Msg, C.WParam, 0);
            // Stops here if no picker came up, because the next line reads its mode through the
            // pointer.
            ASSERT_NE(PlugListForm, nullptr) << At;
            EXPECT_EQ(PlugListForm->List.Mode, C.Mode) << At;
            // The same press again closes the picker and clears the global pointer, so the next
            // case starts with none open.
            Site->Perform(C.Msg, C.WParam, 0);
            EXPECT_EQ(PlugListForm, nullptr) << At << ": the second press closes it";
        }
    Main.TopDockSite->Perform(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(PlugListForm, nullptr) << "the left button drags bars";
}

TEST(MainFormDocking, AGestureAboveTheMenuBarIsTheMainWindows)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    const int32_t MenuTop = Main.NewMainMenu->Top();
    ASSERT_GT(MenuTop, 0);
    TGestureEventInfo Tap;
    Tap.GestureID = igiTwoFingerTap;
    // The two rows meet at the menu's top edge: with the menu at 30, a tap at 29 is taken and one
    // at 30 is left alone.
    for (const auto& [Y, Taken] : {std::pair{MenuTop - 1, true}, std::pair{MenuTop, false}}) {
        Tap.Location = {40, Y};
        bool Handled = false;
        // The gesture is given to the control bar, which has to pass it on by its height in the
        // window.
        Main.ControlToolBar->DoGesture(Tap, Handled);
        EXPECT_EQ(Handled, Taken) << Y;
    }
}

TEST(MainFormDocking, TheOnlineBarFetchesTheNewsAsItComesUp)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TCountingBrowserLinks Browser;
    TQuickToolBar& Online = *Start.Main().OnlineToolBar;
    // The bar is hidden first because only the change from hidden to shown fetches the news;
    // hiding it must leave the counter at 0.
    Online.SetVisible(false);
    EXPECT_EQ(Browser.NewsDownloads, 0);
    Online.SetVisible(true);
    EXPECT_EQ(Browser.NewsDownloads, 1);
}

} // namespace main_form_test
