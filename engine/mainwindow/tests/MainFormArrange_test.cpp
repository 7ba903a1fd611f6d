#include <stdexcept>

#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/WPControl.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/win/CodePage.h"
#include "platform/vcl/Docking.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Painting.h"

namespace main_form_test {

TEST(MainFormArrange, TheDefaultBrowserWidthFollowsTheTopSite)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    const std::pair<int32_t, int32_t> Cases[] = {{1920, 240}, {1280, 185}, {700, 140}};
    for (const auto& [Width, Browser] : Cases) {
        Main.TopDockSite->SetAlign(alNone);
        Main.TopDockSite->SetWidth(Width);
        EXPECT_EQ(Main.GetDefaultBrowserSize(), Browser) << Width;
    }
}

// Which buttons show and which bars show, by mode and screen width.
TEST(MainFormArrange, ButtonsAndBarsFollowTheModeAndTheWidth)
{
    TStartEnvironment Env;
    struct TCase {
        int32_t Width, Mode;
        bool Wide, Online, Third, CutShown, UndoInThird;
    };
    const TCase Cases[] = {
        {1280, 0, false, true, false, true, false}, {1281, 0, true, true, false, true, false},
        {899, 1, false, false, false, true, false}, {900, 1, false, true, false, true, false},
        {1920, 2, true, true, true, false, false},  {1920, 3, true, false, true, true, true},
    };
    for (const TCase& C : Cases) {
        TScopedScreen Screen(C.Width, 1080);
        TMainWindowStart Start;
        TTamborelMainForm& Main = Start.Main();
        Main.ArrangeWindows(C.Mode, 2);
        const std::string At = std::to_string(C.Width) + " mode " + std::to_string(C.Mode);
        for (TQuickBtn* B : {Main.ArrangeBtn, Main.SaveAsBtn, Main.RenderBtn, Main.SongSetBtn, Main.AddStuffBtn})
            EXPECT_EQ(B->Visible(), C.Wide) << At << " " << Utf16ToUtf8(B->Name());
        EXPECT_EQ(Main.OnlineToolBar->Visible(), C.Online) << At;
        EXPECT_EQ(Main.ShortcutToolBar3->Visible(), C.Third) << At;
        EXPECT_EQ(Main.CutBtn->Visible(), C.CutShown) << At;
        EXPECT_EQ(Main.UndoBtn->Parent() == Main.ShortcutToolBar3, C.UndoInThird) << At;
        // Tablets edit at the bottom.
        EXPECT_EQ(Main.ShortcutToolBar3->Parent(), C.Mode >= 2 ? Main.BottomDockSite : Main.TopDockSite) << At;
        EXPECT_EQ(Main.TransportToolBar->Top(), 0) << At;
        // Narrower screens push the pattern bar a row further down (the model's table has them).
        if (C.Width >= 1280)
            EXPECT_EQ(Main.PatternToolBar->Top(), Main.TopDockSite->RowSize()) << At;
    }
}

// Each arrangement puts the control, pattern and online bars back to their start widths.
TEST(MainFormArrange, TheBarsKeepTheirWidthsInEveryMode)
{
    TStartEnvironment Env;
    TScopedScreen Screen(1920, 1080);
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    const int32_t Control = Main.ControlToolBar->Width(), Pattern = Main.PatternToolBar->Width();
    EXPECT_GT(Control, 400);
    EXPECT_GT(Pattern, 150);
    for (int32_t Mode : {0, 1, 2, 3}) {
        Main.ArrangeWindows(Mode, 2);
        const std::string At = "mode " + std::to_string(Mode);
        EXPECT_EQ(Main.ControlToolBar->Width(), Control) << At;
        EXPECT_EQ(Main.PatternToolBar->Width(), Pattern) << At;
        // The online bar may widen into the room the third shortcut bar leaves.
        if (Main.OnlineToolBar->Visible()) {
            EXPECT_GE(Main.OnlineToolBar->Width(), 212) << At;
            EXPECT_LE(Main.OnlineToolBar->Width(), 212 + 60) << At;
        }
        EXPECT_GE(Main.MonitorToolBar->Width(), 127) << At;
        EXPECT_LE(Main.MonitorToolBar->Width(), 360) << At;
    }
    // The control bar gives up no more than its sizing strip; the others have their ranges.
    EXPECT_EQ(Main.ControlToolBar->Constraints.MinWidth, Control - 4);
    EXPECT_EQ(Main.ControlToolBar->Constraints.MaxWidth, 520);
    EXPECT_EQ(Main.PatternToolBar->Constraints.MinWidth, 91);
    EXPECT_EQ(Main.OnlineToolBar->Constraints.MaxWidth, 280);
    EXPECT_EQ(Main.StartBtn->Left() + Main.StartBtn->Width(), Main.StopBtn->Left() + 2);
}

TEST(MainFormArrange, AFailedArrangementSaysSoAndStillUnlocksTheWindow)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TakePresentedMsgBoxes();
    Main.ArrangeFault = [] { throw std::runtime_error("injected"); };
    Main.ArrangeWindows(0, 3);
    const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, u"Debug");
    EXPECT_EQ(Boxes[0].Body, u"Window arranging failed");
    EXPECT_EQ(Boxes[0].Flags & 0xF0, MB_ICONASTERISK);
    // Painting goes on: a changed display is drawn again.
    int32_t Paints = 0;
    Main.CPUChartBox->OnPaint = [&](TObject&) { ++Paints; };
    Main.CPUChartBox->Invalidate();
    UpdateWindow(Main.Handle());
    EXPECT_GT(Paints, 0);
    Main.ArrangeFault = nullptr;
    Main.ArrangeWindows(0, 3);
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());
}

TEST(MainFormDocking, TheBrowserWidthSnapsToNothingOrItsLimits)
{
    struct TCase {
        int32_t Width, Expected;
    };
    // Minimum 200, maximum 600.
    const TCase Cases[] = {{0, 0}, {99, 0}, {100, 200}, {199, 200}, {200, 200}, {450, 450}, {601, 600}, {-20, 0}};
    for (const TCase& C : Cases)
        EXPECT_EQ(SnapBrowserWidth(C.Width, 200, 600), C.Expected) << C.Width;
    EXPECT_EQ(SnapBrowserWidth(5000, 0, 0), 5000);
}

TEST(MainFormDocking, TheSplitterMovesTheBrowsersSite)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TCustomForm& Browser = *AppForm(TAppForm::SampleList);
    Browser.Constraints.MinWidth = 200;
    // Positions from the site's edge, inside the window's border.
    const int32_t Edge = Main.SBLeftDockSite->Left();
    int32_t Position = Edge + 90;
    Main.WorkSplitterChanging(Position);
    EXPECT_EQ(Main.SBLeftDockSite->Width(), 0);
    EXPECT_EQ(Position, Edge);
    Position = Edge + 150;
    Main.WorkSplitterChanging(Position);
    EXPECT_EQ(Main.SBLeftDockSite->Width(), 200);
    EXPECT_EQ(Position, Edge + 200);
}

TEST(MainFormDocking, FormsDockBesideTheWorkAreaAndToolBarsAboveAndBelow)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TCustomForm& Browser = *AppForm(TAppForm::SampleList);
    const auto CanDock = [](TWinControl& Site, TControl& Client) {
        TRect Influence{};
        bool Can = true;
        Site.OnGetSiteInfo(Site, Client, Influence, {0, 0}, Can);
        return Can;
    };
    EXPECT_TRUE(CanDock(*Main.SBLeftDockSite, Browser));
    EXPECT_FALSE(CanDock(*Main.SBLeftDockSite, *Main.CPUToolBar));
    EXPECT_TRUE(CanDock(*Main.BottomDockSite, *Main.CPUToolBar));
    EXPECT_FALSE(CanDock(*Main.TopDockSite, Browser));

    TDragDockObject Source(Browser);
    bool Accept = true;
    Main.SBLeftDockSite->OnDockOver(*Main.SBLeftDockSite, Source, 0, 0, dsDragMove, Accept);
    const TPoint Origin = Main.SBLeftDockSite->ClientToScreen({0, 0});
    EXPECT_EQ(Source.DockRect, (TRect{Origin.X, Origin.Y, Origin.X + Browser.ClientWidth(),
                                      Origin.Y + Main.SBLeftDockSite->Height()}));
    // The last form gone: the site closes.
    Main.SBLeftDockSite->SetWidth(180);
    bool Allow = true;
    Main.SBLeftDockSite->OnUnDock(*Main.SBLeftDockSite, Browser, nullptr, Allow);
    EXPECT_EQ(Main.SBLeftDockSite->Width(), 0);
}

TEST(MainFormDocking, TheDockSitesFontFollowsItsHeight)
{
    const std::pair<int32_t, int32_t> Cases[] = {{0, 1}, {41, 21}, {82, 42}, {5000, 1000}};
    for (const auto& [Height, Font] : Cases)
        EXPECT_EQ(DockSiteFontHeight(Height), Font) << Height;
}

} // namespace main_form_test
