/*
 * Checks where the main window puts its toolbars, buttons, editors and docked forms for each
 * arrangement mode and a range of screen widths. The broadest test turns the live window into
 * JSON, gives it to a Python model and compares the model's text with the same lines written from
 * the window after ArrangeWindows. The JSON has to be taken before the arrangement, because the
 * model starts from the places and widths the arrangement is about to change. The remaining tests
 * compare with fixed tables or call the docking handlers directly. Where a test sets a screen
 * size, it does so before the window starts.
 */
#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/VectorForm.h"
#include "Units/gui/WPControl.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/win/CodePage.h"
#include "platform/vcl/Docking.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Painting.h"

namespace main_form_test {

namespace {

// A bar whose parent is neither dock site, such as a floating one, gives "none". The same words go
// into the model's input and into the compared lines, so both uses must change together.
std::string SiteName(const TTamborelMainForm& M, const TControl& Bar)
{
    return Bar.Parent() == M.TopDockSite ? "top" : Bar.Parent() == M.BottomDockSite ? "bottom" : "none";
}

std::string SiteFacts(const TQuickControlBar& Site)
{
    std::ostringstream S;
    S << "{\"width\":" << Site.Width() << ",\"row\":" << Site.RowSize() << ",\"overlap\":" << Site.Overlap.X << "}";
    return S.str();
}

// The window as the model needs it: sites, bars, shortcut items and their metrics.
std::string WindowFacts(TTamborelMainForm& M)
{
    // Flags are streamed as 1 or 0, so the JSON carries them as numbers and not as true or false.
    std::ostringstream S;
    S << "{\"sites\":{\"top\":" << SiteFacts(*M.TopDockSite) << ",\"bottom\":" << SiteFacts(*M.BottomDockSite)
      << "},\"control_height\":" << M.ControlToolBar->Height() << ",\"bars\":[";
    // The comma depends on the Tag: the bar with Tag 0 gets none, so it has to come first in
    // ToolbarPanels for the JSON to be valid.
    for (TQuickToolBar* Bar : M.ToolbarPanels)
        S << (Bar->Tag ? "," : "") << "{\"shown\":" << Bar->Visible() << ",\"site\":\"" << SiteName(M, *Bar)
          << "\",\"x\":" << Bar->Left() << ",\"y\":" << Bar->Top() << ",\"width\":" << Bar->Width() << ",\"height\":" << Bar->Height() << ",\"default\":" << Bar->DefaultWidth
          << ",\"min\":" << Bar->Constraints.MinWidth << ",\"max\":" << Bar->Constraints.MaxWidth << "}";
    S << "],\"items\":[";
    // The items come from several bars, some of which may be empty, so a flag tracks the first one
    // instead of an index.
    bool First = true;
    // Only the shortcut bars' children are listed. The loop's Tag is also the index into
    // ToolbarPanels, so the panels have to stand in Tag order.
    for (int32_t Tag = FirstShortcutToolbar; Tag < MainToolbarCount; ++Tag)
        for (int32_t I = 0; I < M.ToolbarPanels[size_t(Tag)]->ControlCount(); ++I) {
            const TControl& C = *M.ToolbarPanels[size_t(Tag)]->Controls(I);
            S << (First ? "" : ",") << "{\"name\":\"" << Utf16ToUtf8(C.Name()) << "\",\"tag\":" << C.Tag
              << ",\"bar\":" << Tag << ",\"shown\":" << C.Visible() << ",\"x\":" << C.Left()
              << ",\"width\":" << C.Width() << "}";
            First = false;
        }
    // Free space between two neighbours: a left edge of 30 less a button at 4 that is 24 wide
    // gives a gap of 2. Taking the metrics from real buttons keeps the model free of fixed sizes.
    const int32_t Gap = M.StartOnInputBtn->Left() - M.MetronomeBtn->Left() - M.MetronomeBtn->Width();
    S << "],\"shortcut\":{\"size\":" << M.ViewPLBtn->Width() << ",\"height\":" << M.ViewPLBtn->Height()
      << ",\"gap\":" << Gap << ",\"left\":" << M.MetronomeBtn->Left() << ",\"margin\":"
      << M.TransportToolBar->Width() - M.LoopRecordBtn->Left() - M.LoopRecordBtn->Width() << "}}";
    return S.str();
}

// Runs the model as a separate process and returns what it prints. Single quotes carry the JSON
// through the shell as one argument, so the facts must hold no apostrophe. If the process can't be
// started the text stays empty, and the comparison fails because the window's own text lists at
// least its bars.
std::string ModelArrangement(const std::string& Facts, int32_t Mode)
{
    const std::string Command =
        "python3 " VN_TEST_DATA "/arrangement_model.py '" + Facts + "' " + std::to_string(Mode);
    std::string Text;
    if (FILE* Pipe = popen(Command.c_str(), "r")) {
        // The output may be longer than the buffer, so pieces are appended until a read returns
        // nothing.
        char Buffer[4096];
        while (size_t N = fread(Buffer, 1, sizeof Buffer, Pipe))
            Text.append(Buffer, N);
        pclose(Pipe);
    }
    return Text;
}

// The same lines from the window: every bar where the arrangement last put it (the dock sites
// then lay their rows out by their own rules), then every shortcut item by name.
std::string ProgramArrangement(TTamborelMainForm& M, const std::map<int32_t, TPoint>& Places)
{
    std::ostringstream S;
    for (TQuickToolBar* Bar : M.ToolbarPanels) {
        const auto Place = Places.find(int32_t(Bar->Tag));
        // A bar that this arrangement placed is reported at the position it was given; one that it
        // left alone is reported where it stands.
        const TPoint P = Place == Places.end() ? TPoint{Bar->Left(), Bar->Top()} : Place->second;
        S << "bar " << Bar->Tag << ' ' << Bar->Visible() << ' ' << SiteName(M, *Bar) << ' ' << P.X << ' ' << P.Y
          << ' ' << Bar->Width() << ' ' << Bar->Height() << "\n";
    }
    // Sorting by name makes the lines independent of the order in ToolbarItems, so that they can
    // match the model's text exactly.
    std::vector<std::pair<std::string, const TControl*>> Items;
    for (const TControl* C : M.ToolbarItems)
        Items.emplace_back(Utf16ToUtf8(C->Name()), C);
    std::sort(Items.begin(), Items.end());
    for (const auto& [Name, C] : Items) {
        S << "item " << Name << ' ' << C->Parent()->Tag << ' ' << C->Visible();
        // A hidden item's place has no meaning on screen, so its line stops after the 0 and a
        // stale position can't cause a mismatch.
        if (C->Visible())
            S << ' ' << C->Left() << ' ' << C->Width();
        S << "\n";
    }
    return S.str();
}

} // namespace

TEST(MainFormArrange, TheDefaultBrowserWidthFollowsTheTopSite)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    // The browser's share grows as the site narrows: 240 of 1920 is an eighth, while 140 of 700 is
    // a fifth.
    const std::pair<int32_t, int32_t> Cases[] = {{1920, 240}, {1280, 185}, {700, 140}};
    for (const auto& [Width, Browser] : Cases) {
        // A site still aligned to the window would be stretched back to the window's width, and
        // the width set next wouldn't hold.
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
    // The pairs stand on either side of a limit: the wide buttons need 1281 and not 1280, the
    // online bar needs 900 and not 899. The last two rows differ only in mode: both show the third
    // shortcut bar, but only mode 3 moves Undo into it, keeps Cut visible and hides the online
    // bar.
    const TCase Cases[] = {
        {1280, 0, false, true, false, true, false}, {1281, 0, true, true, false, true, false},
        {899, 1, false, false, false, true, false}, {900, 1, false, true, false, true, false},
        {1920, 2, true, true, true, false, false},  {1920, 3, true, false, true, true, true},
    };
    for (const TCase& C : Cases) {
        // The screen is set before the window starts, and every case starts a window of its own,
        // so no layout carries over from the case before.
        TScopedScreen Screen(C.Width, 1080);
        TMainWindowStart Start;
        TTamborelMainForm& Main = Start.Main();
        Main.ArrangeWindows(C.Mode, 2);
        const std::string At = std::to_string(C.Width) + " mode " + std::to_string(C.Mode);
        // These five follow the screen width in every case of the table, whatever the mode.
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
    // The start widths are the reference. The two lower bounds below make sure that a collapsed
    // bar isn't taken as the width to keep.
    const int32_t Control = Main.ControlToolBar->Width(), Pattern = Main.PatternToolBar->Width();
    EXPECT_GT(Control, 400);
    EXPECT_GT(Pattern, 150);
    // The modes run one after another in the same window, so a width that slipped a little with
    // each arrangement would show up.
    for (int32_t Mode : {0, 1, 2, 3}) {
        Main.ArrangeWindows(Mode, 2);
        const std::string At = "mode " + std::to_string(Mode);
        EXPECT_EQ(Main.ControlToolBar->Width(), Control) << At;
        EXPECT_EQ(Main.PatternToolBar->Width(), Pattern) << At;
        // The online bar may widen into the room the third shortcut bar leaves.
        if (Main.OnlineToolBar->Visible()) {
            // With the start width of 212 and at most 60 more, the bar may end anywhere from 212
            // to 272.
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
    // The two buttons overlap by 2 pixels: if Start ends at 100, Stop begins at 98.
    EXPECT_EQ(Main.StartBtn->Left() + Main.StartBtn->Width(), Main.StopBtn->Left() + 2);
}

// Every bar's place and every item's, against a model built from the arrangement's rules alone.
TEST(MainFormArrange, EveryBarAndItemSitsWhereTheModelPutsThem)
{
    TStartEnvironment Env;
    // The widths lie on both sides of the limits between 899 and 900 and between 1280 and 1281,
    // plus one wide screen.
    for (int32_t Width : {899, 900, 1280, 1281, 1920}) {
        TScopedScreen Screen(Width, 1080);
        TMainWindowStart Start;
        TTamborelMainForm& Main = Start.Main();
        // The case is about this width; if the site didn't span the screen, the comparison would
        // test some other one.
        ASSERT_EQ(Main.TopDockSite->Width(), Width);
        std::map<int32_t, TPoint> Places;
        // A bar placed twice in one arrangement keeps only its last position, since the later call
        // overwrites the earlier.
        Main.OnToolbarPlaced = [&](const TQuickToolBar& Bar, TPoint P) { Places[int32_t(Bar.Tag)] = P; };
        // Mode -1 first: it keeps the items where the start left them.
        for (int32_t Mode : {-1, 0, 1, 2, 3}) {
            // The facts are taken anew for each mode, because each arrangement starts from what
            // the previous one left.
            const std::string Facts = WindowFacts(Main);
            // Without this, a bar that this mode doesn't place would be reported at the position
            // an earlier mode gave it.
            Places.clear();
            Main.ArrangeWindows(Mode, 2);
            EXPECT_EQ(ProgramArrangement(Main, Places), ModelArrangement(Facts, Mode)) << Width << " mode " << Mode;
        }
    }
}

TEST(MainFormArrange, TheViewMenuArrangesAndListsTheBarsAsTheyShow)
{
    TStartEnvironment Env;
    TScopedScreen Screen(1920, 1080);
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TMenuItem& Arrange = *Main.ArrangeMenu;
    // Each item's Tag is the mode it arranges, one less than its index, so the five items cover
    // modes -1 to 3.
    ASSERT_EQ(Arrange.Count(), 5);
    EXPECT_EQ(Arrange.Items(0)->Caption, u"&По умолчанию");
    EXPECT_EQ(Arrange.Items(0)->ShortCut, ShortCut(uint16_t('H'), TShiftState(ssCtrl | ssShift)));
    for (int32_t I = 0; I < 5; ++I)
        EXPECT_EQ(Arrange.Items(I)->Tag, I - 1);
    // Index 3 carries Tag 2, the mode that moves the third shortcut bar to the bottom site.
    Arrange.Items(3)->Click();
    EXPECT_TRUE(Main.ShortcutToolBar3->Visible());
    EXPECT_EQ(Main.ShortcutToolBar3->Parent(), Main.BottomDockSite) << "the tablet arrangement";

    Main.CPUToolBar->SetVisible(false);
    // The ticks are brought up to date when the menu is clicked, not when a bar changes, so each
    // change below is followed by a click.
    Main.ViewTBMenu->Click();
    for (int32_t I = 0; I < Main.ViewTBMenu->Count(); ++I) {
        const TMenuItem& Item = *Main.ViewTBMenu->Items(I);
        // Tags outside this range belong to entries that stand for no listed bar. Among the rest,
        // only the bar hidden above may lack its tick.
        if (Item.Tag >= 1 && Item.Tag < MainToolbarCount)
            EXPECT_EQ(Item.Checked(), Item.Tag != Main.CPUToolBar->Tag) << Item.Tag;
    }
    EXPECT_FALSE(Main.TBHideMenu->Checked());
    Main.TopDockSite->SetVisible(false);
    Main.ViewTBMenu->Click();
    EXPECT_TRUE(Main.TBHideMenu->Checked());
}

// The View menu refreshed and then its item after the button's Tag; items not there do nothing.
TEST(MainFormArrange, AViewButtonRunsItsViewMenuItemOnceTheMenuIsUpToDate)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    std::vector<std::string> Calls;
    // A local struct can't reach the test's variables, so it is given the call list by reference;
    // menu refreshes and item clicks then land in one list that shows their order.
    struct TViewMenuLinks final : TSettingsWindowLinks {
        std::vector<std::string>& Calls;
        explicit TViewMenuLinks(std::vector<std::string>& C) : Calls(C) { InstallSettingsWindowLinks(this); }
        ~TViewMenuLinks() override { InstallSettingsWindowLinks(nullptr); }
        void UpdateViewMenu() override { Calls.push_back("update"); }
    } Links(Calls);
    // Each item's own action is replaced by a note of its index, so that no real window opens.
    for (int32_t I = 0; I < Main.ViewMenu->Count(); ++I)
        Main.ViewMenu->Items(I)->OnClick = [&Calls, I](TObject&) { Calls.push_back("item " + std::to_string(I)); };
    Main.ViewPLBtn->Click();
    Main.ViewSSBtn->Click();
    // The refresh comes before each click and not just once, since the items may have changed in
    // between.
    EXPECT_EQ(Calls, (std::vector<std::string>{"update", "item 1", "update", "item 3"}));
    Calls.clear();
    Main.ViewTTBtn->Click();
    EXPECT_EQ(Calls, (std::vector<std::string>{"update"})) << "no item at its place yet";
}

// The right button maximizes or restores the view's window while it shows; without one it clicks.
TEST(MainFormArrange, TheRightButtonOnAViewButtonMaximizesItsWindow)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    // Declared before the links, so the links are uninstalled before the form they may point to is
    // destroyed.
    TVectorForm PianoRoll(nullptr);
    struct TPianoRollLinks final : TEditorWindowLinks {
        TCustomForm* Window = nullptr;
        TPianoRollLinks() { InstallEditorWindowLinks(this); }
        ~TPianoRollLinks() override { InstallEditorWindowLinks(nullptr); }
        TCustomForm* PianoRollWindow() override { return Window; }
    } Links;
    int32_t Clicks = 0;
    // Item 2 is the one this view button runs, so the counter tells a plain click from a window
    // state change.
    Main.ViewMenu->Items(2)->OnClick = [&](TObject&) { ++Clicks; };
    const auto RightPress = [&] { Main.ViewPRBtn->Perform(WM_RBUTTONDOWN, MK_RBUTTON, 0); };

    RightPress();
    EXPECT_EQ(Clicks, 1) << "no piano roll open";
    // Handing over the form isn't enough: it is still hidden, so the right button goes on clicking
    // the menu item.
    Links.Window = &PianoRoll;
    RightPress();
    EXPECT_EQ(Clicks, 2) << "open but hidden";
    PianoRoll.SetVisible(true);
    RightPress();
    EXPECT_EQ(PianoRoll.WindowState(), TWindowState::wsMaximized);
    RightPress();
    EXPECT_EQ(PianoRoll.WindowState(), TWindowState::wsNormal);
    // The two presses on the visible window changed its state without running the menu item as
    // well.
    EXPECT_EQ(Clicks, 2);
    Main.ViewPRBtn->Perform(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(PianoRoll.WindowState(), TWindowState::wsNormal) << "the left button";
    PianoRoll.SetVisible(false);
}

// The editors open in the work area besides the playlist share one size; rolled-up, maximized
// and floating ones stay as they are.
TEST(MainFormArrange, OtherEditorsInTheWorkAreaTakeTwoThirdsByThreeQuartersOfIt)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TVectorForm Open(nullptr), Maximized(nullptr), Rolled(nullptr), Floating(nullptr);
    for (TVectorForm* Form : {&Open, &Maximized, &Rolled, &Floating}) {
        Form->SetBorderStyle(vfbsSizable);
        // The floating form gets no parent and so isn't in the work area, although it is listed
        // among the editors.
        if (Form != &Floating)
            Form->SetParent(Main.WorkPanel);
        // All four start at the same size, so a form that was resized can be told from one that
        // was passed over.
        Form->SetBounds(10, 10, 300, 200);
        Form->SetVisible(true);
    }
    Maximized.SetWindowState(TWindowState::wsMaximized);
    Rolled.SetMinMax({100, 60, 1000, 1000});
    Rolled.SetCaptionSize({100, 20});
    Rolled.SetCaptionized(true);
    // The later check means something only if the form has really rolled up, so its height is read
    // after this.
    ASSERT_TRUE(Rolled.GetCaptionized());
    const int32_t RolledHeight = Rolled.Height();
    // The list holds plain pointers to the forms above. Being declared later, this object is
    // uninstalled before they are destroyed.
    struct TEditors final : TEditorWindowLinks {
        std::vector<TCustomWPForm*> Windows;
        TEditors() { InstallEditorWindowLinks(this); }
        ~TEditors() override { InstallEditorWindowLinks(nullptr); }
        std::vector<TCustomWPForm*> ExtraEditorWindows() override { return Windows; }
    } Editors;
    Editors.Windows = {&Open, &Maximized, &Rolled, &Floating};

    Main.ArrangeWindows(0, 2);
    TWPControl& Work = *Main.WorkPanel;
    // Left, top, width and height; halves round to even (958 x 3/4 = 718.5 gives 718).
    const TRect Client = Open.GetClientBounds();
    // Dividing by 3.0 keeps the fraction for Round: a width of 1001 gives 2002 / 3.0 = 667.33, so
    // 667. The client area is measured, not the form with its border.
    EXPECT_EQ(Client.Right, int32_t(Round(Work.ClientWidth() * 2 / 3.0)));
    EXPECT_EQ(Client.Bottom, int32_t(Round(Work.ClientHeight() * 3 / 4.0)));
    EXPECT_EQ(Maximized.WindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(Rolled.Height(), RolledHeight);
    EXPECT_EQ(Floating.Width(), 300);
    for (TVectorForm* Form : {&Open, &Maximized, &Rolled, &Floating})
        Form->SetVisible(false);
}

TEST(MainFormArrange, AFailedArrangementSaysSoAndStillUnlocksTheWindow)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    // Takes away any box shown during the start, so that the count below covers this arrangement
    // alone.
    TakePresentedMsgBoxes();
    // The hook throws inside ArrangeWindows, which has to catch it: an exception that got out
    // would end the test.
    Main.ArrangeFault = [] { throw std::runtime_error("injected"); };
    Main.ArrangeWindows(0, 3);
    const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, u"Debug");
    EXPECT_EQ(Boxes[0].Body, u"Window arranging failed");
    // The mask keeps only the icon bits of the flags, so the buttons of the box don't matter here.
    EXPECT_EQ(Boxes[0].Flags & 0xF0, MB_ICONASTERISK);
    // Painting goes on: a changed display is drawn again.
    int32_t Paints = 0;
    Main.CPUChartBox->OnPaint = [&](TObject&) { ++Paints; };
    Main.CPUChartBox->Invalidate();
    // UpdateWindow paints at once without a message loop. If the window were still locked, the
    // counter would stay at 0.
    UpdateWindow(Main.Handle());
    EXPECT_GT(Paints, 0);
    // The same call without the fault shows no box, so the message above came from the failure.
    Main.ArrangeFault = nullptr;
    Main.ArrangeWindows(0, 3);
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());
}

// The turning point is half the minimum: 99 closes the browser and 100 opens it to the full 200.
// Above the maximum the width is cut, so 601 gives 600, and a negative width counts as closed.
// With both limits 0 nothing is cut.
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
    // The position is passed by reference and comes back snapped. An offset of 90 is under half of
    // 200, so the site closes and the splitter returns to the edge.
    int32_t Position = Edge + 90;
    Main.WorkSplitterChanging(Position);
    EXPECT_EQ(Main.SBLeftDockSite->Width(), 0);
    EXPECT_EQ(Position, Edge);
    // 150 is past the half, so the site opens to 200 and the splitter is pushed on to match, 50
    // pixels beyond where it was dragged.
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
    // Calls the site's handler as a drag would. The answer starts as true, so a refusal has to
    // come from the handler itself.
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
    // The empty bottom site, no higher than a line, reaches 10 pixels around.
    TRect Influence{100, 700, 900, 700};
    bool Can = true;
    Main.BottomDockSite->OnGetSiteInfo(*Main.BottomDockSite, *Main.CPUToolBar, Influence, {0, 0}, Can);
    // Each side moves out by 10: 100 to 90, 700 to 690, 900 to 910 and 700 to 710. A site without
    // height would otherwise be almost impossible to hit.
    EXPECT_EQ(Influence, (TRect{90, 690, 910, 710}));

    TDragDockObject Source(Browser);
    bool Accept = true;
    Main.SBLeftDockSite->OnDockOver(*Main.SBLeftDockSite, Source, 0, 0, dsDragMove, Accept);
    // The preview rectangle is in screen coordinates, so the site's corner is converted first. Its
    // width comes from the form being dragged and its height from the site.
    const TPoint Origin = Main.SBLeftDockSite->ClientToScreen({0, 0});
    EXPECT_EQ(Source.DockRect, (TRect{Origin.X, Origin.Y, Origin.X + Browser.ClientWidth(),
                                      Origin.Y + Main.SBLeftDockSite->Height()}));
    // The last form gone: the site closes.
    Main.SBLeftDockSite->SetWidth(180);
    bool Allow = true;
    // The site was widened by hand so that closing it shows. The null target means the form goes
    // to no other site.
    Main.SBLeftDockSite->OnUnDock(*Main.SBLeftDockSite, Browser, nullptr, Allow);
    EXPECT_EQ(Main.SBLeftDockSite->Width(), 0);
}

TEST(MainFormDocking, TheDockSitesFontFollowsItsHeight)
{
    // Half the height in whole pixels plus one: 41 gives 20 + 1 = 21, and a height of 0 still
    // gives 1. The result is held at 1000, where 5000 would give 2501.
    const std::pair<int32_t, int32_t> Cases[] = {{0, 1}, {41, 21}, {82, 42}, {5000, 1000}};
    for (const auto& [Height, Font] : Cases)
        EXPECT_EQ(DockSiteFontHeight(Height), Font) << Height;
}

} // namespace main_form_test
