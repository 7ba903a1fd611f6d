/*
 * Starts the application's main window inside a test environment and compares the built controls,
 * menus, images and settings with fixed expectations. Each test that needs the window creates an
 * environment first and the start object second; C++ destroys them in reverse order, so the window
 * is gone before the environment it ran in. State reaches the checks by three routes: the window
 * object itself, process-wide variables such as the skin folders and image windows, and recorders
 * that keep posted log lines, hints and message boxes. Because those globals outlive a single
 * window, several tests clear, drain or put back a value around a start.
 */
#include "engine/mainwindow/MainForm.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Units/base/FormPlacement.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/WAVScope_Volumeter.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/BmpLists.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/SkinImageWindows.h"
#include "Units/gui/NewMenu.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/WPControl.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/LayoutSection.h"
#include "engine/app/MainForms.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/SkinFolders.h"
#include "engine/app/VisualUpdates.h"
#include "engine/mainwindow/MainCursors.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "platform/vcl/Screen.h"
#include "platform/win/CodePage.h"
#include "platform/win/Cursors.h"
#include "platform/win/WindowBackend.h"
#include "testing/ScopedOverride.h"
#include "testing/TempVelvonaHome.h"

namespace main_form_test {

namespace fs = std::filesystem;

// Compares the whole start entry, not just its presence, so a change in the wording, the order of
// lines or the carriage returns between them fails here. The entry is looked up by its prefix
// because other lines may stand before it in the log.
TEST(MainForm, AStartWritesItsEntryToTheDebugLog)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    ASSERT_NE(dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm)), nullptr);
    const std::vector<std::string>& Log = Start.Posts().DebugLog;
    const auto Found = std::find_if(Log.begin(), Log.end(), [](const std::string& L) { return L.starts_with("Starting at "); });
    // Stops the test when nothing matched, since the next line dereferences the iterator.
    ASSERT_NE(Found, Log.end());
    const std::string& Entry = *Found;
    // The prefix "Starting at " has 12 characters and the time 8, so the first carriage return
    // sits at index 20. The clock value itself is not compared; the text from index 21 on is.
    EXPECT_EQ(Entry.find('\r'), 20u) << Entry; // "Starting at hh:mm:ss"
    const auto YesNo = [](bool B) { return std::string(B ? "yes" : "no"); };
    // SSE and SSE2 belong to every 64-bit x86 processor, so their answers are fixed text. The
    // later instruction sets differ between machines, so the expected answer is asked of the
    // processor running the test.
    EXPECT_EQ(Entry.substr(21), "64Bit addressing mode\r3DNow! support: no\rSSE    support: yes\rSSE2   support: yes\r"
                                "SSE3   support: " + YesNo(__builtin_cpu_supports("sse3")) +
                                    "\rSSSE3  support: " + YesNo(__builtin_cpu_supports("ssse3")) +
                                    "\rAVX    support: " + YesNo(__builtin_cpu_supports("avx")) +
                                    "\rTouchscreen not available\rMain GUI scaling factor: 1 (Windows set to 96PPI)\r"
                                    "Temporary folder for this session:\r" + Utf16ToUtf8(RunTempFolder) + "\r---");
}

// Reads the cursors back as pixels and checks them by colour, which shows that a glyph was really
// drawn and in which colour, not merely that a handle exists.
TEST(MainForm, CursorsFiveToTwentySixAreMadeFromTheirGlyphs)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    // Returns the colour pixels of a cursor, or an empty vector when the number yields no icon
    // information. The loop below relies on that empty result to recognise numbers without a
    // glyph.
    const auto Pixels = [](int32_t Number) {
        TIconInfo Info;
        return GetIconInfo(Screen->Cursors(Number), Info) ? Info.Color.Pixels : std::vector<uint32_t>{};
    };
    const auto Count = [](const std::vector<uint32_t>& P, uint32_t C) { return std::count(P.begin(), P.end(), C); };
    for (int32_t I = 0; I < int32_t(MainCursorGlyphs.size()); ++I) {
        const int32_t Number = FirstMainCursor + I;
        // 14 and 15 have no glyph: no cursor of ours is made for them.
        EXPECT_EQ(Pixels(Number).empty(), MainCursorGlyphs[size_t(I)] == 0) << Number;
    }
    // The body of cursor 10 is orange; the others' white.
    EXPECT_GT(Count(Pixels(10), 0xFFFF7B00), 0);
    // An absence check would also pass on an empty picture; the check before it, that orange
    // pixels exist, is what gives this one its meaning. Cursor 11 is tested the other way round
    // for the same reason.
    EXPECT_EQ(Count(Pixels(10), 0xFFFFFFFF), 0);
    EXPECT_EQ(Count(Pixels(11), 0xFFFF7B00), 0);
    EXPECT_GT(Count(Pixels(11), 0xFFFFFFFF), 0);
    // Two numbers share glyph 76 ('L'): the same picture.
    EXPECT_EQ(Pixels(13), Pixels(20));
}

// Stored names, classes and tags are tied together here: code that finds a control by name or
// picks a case by tag depends on all three. Renaming a control or renumbering a tag has to be
// matched in these tables.
TEST(MainForm, TheStoredNamesAreTheControlsOfTheirClassesAndTags)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    EXPECT_EQ(Main.Name(), u"TamborelMainForm");
    // The order is the tag order: the position of a name in this array is the tag its bar must
    // carry. The loop runs to MainToolbarCount, so a further toolbar needs a name here too, or the
    // index would run past the end.
    const char16_t* const Bars[] = {u"ControlToolBar", u"TransportToolBar", u"RecordToolBar", u"PatternToolBar",
                                    u"MonitorToolBar", u"CPUToolBar", u"TimeToolBar", u"OnlineToolBar",
                                    u"ShortcutToolBar", u"ShortcutToolBar2", u"ShortcutToolBar3"};
    for (int32_t Tag = 0; Tag < MainToolbarCount; ++Tag) {
        auto* Bar = dynamic_cast<TQuickToolBar*>(Main.FindComponent(Bars[Tag]));
        ASSERT_NE(Bar, nullptr) << Tag;
        EXPECT_EQ(Bar->Tag, Tag);
        // The bar's tag is also its index in ToolbarPanels, which lets a menu item find its bar
        // from a tag alone.
        EXPECT_EQ(Main.ToolbarPanels[size_t(Tag)], Bar);
        EXPECT_EQ(Bar->Parent(), Main.TopDockSite);
        EXPECT_EQ(Bar->Hint, Tag >= FirstShortcutToolbar ? u"|^?175^^d" : u"");
    }
    struct TNamed {
        const char16_t* Name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Each one does a dynamic_cast, so a control of a derived class passes as well.
        bool (*IsClass)(TComponent*);
        intptr_t Tag;
    };
    const auto Btn = [](TComponent* C) { return dynamic_cast<TQuickBtn*>(C) != nullptr; };
    const TNamed Named[] = {
        {u"TopDockSite", [](TComponent* C) { return dynamic_cast<TQuickControlBar*>(C) != nullptr; }, 0},
        {u"BottomDockSite", [](TComponent* C) { return dynamic_cast<TQuickControlBar*>(C) != nullptr; }, 0},
        {u"WorkPanel", [](TComponent* C) { return dynamic_cast<TWPControl*>(C) != nullptr; }, 0},
        {u"WorkSplitter", [](TComponent* C) { return dynamic_cast<TQuickSplitter*>(C) != nullptr; }, 0},
        {u"TempoSelect", [](TComponent* C) { return dynamic_cast<TVectorMultiDigiWheel*>(C) != nullptr; }, 0x40000005},
        {u"MainVolSlider", [](TComponent* C) { return dynamic_cast<TVectorSlider*>(C) != nullptr; }, 0x40000000},
        {u"MainPitchSlider", [](TComponent* C) { return dynamic_cast<TVectorSlider*>(C) != nullptr; }, 0x40000002},
        {u"PatSelect", [](TComponent* C) { return dynamic_cast<TVectorDigiWheel*>(C) != nullptr; }, 0},
        {u"TimeLabel", [](TComponent* C) { return dynamic_cast<TQuickPaintBox*>(C) != nullptr; }, 0},
        {u"InfoBox", [](TComponent* C) { return dynamic_cast<TQuickPaintBox*>(C) != nullptr; }, 0},
        {u"InfoLabel", [](TComponent* C) { return dynamic_cast<TQuickLabel*>(C) != nullptr; }, 0},
        {u"MixScope", [](TComponent* C) { return dynamic_cast<THQWAVScope*>(C) != nullptr; }, 0},
        {u"CPUGauge", [](TComponent* C) { return dynamic_cast<TQuickGauge*>(C) != nullptr; }, 0},
        {u"MemGauge", [](TComponent* C) { return dynamic_cast<TQuickGauge*>(C) != nullptr; }, 0},
        {u"ViewPLBtn", Btn, 0},  {u"ViewPRBtn", Btn, 1},   {u"ViewSSBtn", Btn, 2},  {u"ViewFXBtn", Btn, 3},
        {u"ViewSBBtn", Btn, 4},  {u"ArrangeBtn", Btn, 500}, {u"ParamCtrlBigBtn", Btn, 520},
        {u"LoopRecordBtn", Btn, 0}, {u"MetronomeBtn", Btn, 0}, {u"RecBtn", Btn, 0}, {u"StartBtn", Btn, 0},
        {u"SongPosSlider", [](TComponent* C) { return dynamic_cast<TVectorSlider*>(C) != nullptr; }, 0},
        {u"SnapLabel", Btn, 0},
        {u"SnapSelect", [](TComponent* C) { return dynamic_cast<TQuickCombo*>(C) != nullptr; }, 0},
        {u"PolyDigiLabel", [](TComponent* C) { return dynamic_cast<TQuickLabel*>(C) != nullptr; }, 0},
        {u"MainVolLabel", [](TComponent* C) { return dynamic_cast<TQuickLabel*>(C) != nullptr; }, 0},
        {u"MixVolumeter", [](TComponent* C) { return dynamic_cast<TWAVVolumeter*>(C) != nullptr; }, 0},
        {u"MIDISyncLED", [](TComponent* C) { return dynamic_cast<TQuickPaintBox*>(C) != nullptr; }, -1},
        {u"MIDIInputLED", [](TComponent* C) { return dynamic_cast<TQuickPaintBox*>(C) != nullptr; }, 0},
        {u"CaptionBox", [](TComponent* C) { return dynamic_cast<TQuickPaintBox*>(C) != nullptr; }, 0},
        {u"MaxBtn", [](TComponent* C) { return dynamic_cast<TSysBtn*>(C) != nullptr; }, 0},
    };
    // A name that is not found ends the test, because the pointer is used right after. A wrong
    // class or tag only records a failure, so one run reports all such mismatches up to that
    // point.
    for (const TNamed& N : Named) {
        TComponent* C = Main.FindComponent(N.Name);
        ASSERT_NE(C, nullptr) << Utf16ToUtf8(N.Name);
        EXPECT_TRUE(N.IsClass(C)) << Utf16ToUtf8(N.Name);
        EXPECT_EQ(C->Tag, N.Tag) << Utf16ToUtf8(N.Name);
    }
    // The master controls span their events' ranges, with a ruler mark at the default.
    EXPECT_EQ(Main.MainVolSlider->Max(), 16000);
    EXPECT_EQ(Main.MainVolSlider->Value(), 12800);
    EXPECT_EQ(Main.MainPitchSlider->Min(), -1200);
    EXPECT_EQ(Main.MainPitchSlider->RulerSteps.size(), 1u);
    EXPECT_EQ(Main.TempoSelect->Value(), 140000);
    EXPECT_EQ(Main.MixScope->Parent(), Main.MonitorToolBar);
    EXPECT_EQ(Main.MixScope->Hint, u"|^dМонитор (мастер)");
    EXPECT_EQ(Main.InfoLabel->Parent(), Main.ControlToolBar);
    EXPECT_EQ(Main.InfoLabel->Options(), 1864);
    EXPECT_EQ(Main.SongPosSlider->Parent(), Main.RecordToolBar);
    EXPECT_EQ(Main.SnapSelect->Parent(), Main.PatternToolBar);
    EXPECT_EQ(Main.MixVolumeter->Parent(), Main.MonitorToolBar);
    EXPECT_EQ(Main.MixVolumeter->Hint, u"|Пик-метр (мастер)");
    EXPECT_EQ(Main.PolyDigiLabel->Parent(), Main.CPUToolBar);
    // The caption and the command are independent: the glyph follows the window's current state,
    // while the button's command stays scMaximize even though the window is already maximised.
    EXPECT_EQ(Main.MaxBtn->Caption(), u"p") << "the first start is maximised: the glyph restores";
    EXPECT_EQ(Main.MaxBtn->Hint, u"|Развернуть / Восстановить");
    EXPECT_EQ(Main.MaxBtn->SysCommand(), TSysCommand::scMaximize);
    EXPECT_EQ(Main.PatMenu->Caption, u"&Паттерны");
    EXPECT_EQ(Main.PatMenu->Parent(), &Main.MainMenu->Items());
    // The View menu lists bars 1 to 10 from position 1, with the optional ones labelled.
    ASSERT_GE(Main.ViewTBMenu->Count(), 12);
    // The label at position 4 shifts what follows it by one: bars 1 to 3 stand at positions 1 to
    // 3, and bars 4 to 10 at positions 5 to 11. That is why position 11 carries tag 10 and the
    // menu needs at least 12 entries.
    EXPECT_EQ(Main.ViewTBMenu->Items(1)->Tag, 1);
    EXPECT_EQ(Main.ViewTBMenu->Items(1)->Caption, u"Панель параметров транспорта");
    EXPECT_EQ(Main.ViewTBMenu->Items(4)->Caption, u"-Optional");
    EXPECT_EQ(Main.ViewTBMenu->Items(11)->Tag, 10);
    // Every shortcut item is in the shortcut list, in tag order after its label.
    EXPECT_EQ(Main.ShortcutListMenu->Items().Count(), 1 + int32_t(Main.ToolbarItems.size()));
    // Position 0 holds the label, so the first shortcut is at 1 and the total is one more than the
    // number of toolbar items. The tab in the caption separates the text from its shortcut key.
    EXPECT_EQ(Main.ShortcutListMenu->Items().Items(1)->Caption, u"Плейлист\tQ");
    // The link menus start with the copied wheel-menu items and the general link settings.
    EXPECT_EQ(Main.LastTweaked2Menu->Items(16)->Caption, u"-");
    EXPECT_EQ(Main.LastTweaked2Menu->Items(17)->Tag, -31);
    EXPECT_EQ(Main.EENoteColMenu->Items().Count(), 16);
    // Eight of the sixteen items come before the break, and the item at index 8 opens a new
    // column.
    EXPECT_EQ(Main.EENoteColMenu->Items().Items(8)->Break, mbBreak);
}

// A right click on the pattern selector opens the main menu's pattern submenu at the click,
// for the selector, instead of the selector's own menu.
TEST(MainForm, ThePatternSelectorsContextMenuIsTheMainMenusPatternSubmenu)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    // The handler is called directly below, so the test stops here if none is assigned.
    ASSERT_TRUE(Main.PatSelect->OnContextPopup);
    // Starts as false so that a true value afterwards can only come from the handler. Handled is
    // how it tells the control not to go on to its own menu.
    bool Handled = false;
    Main.PatSelect->OnContextPopup(*Main.PatSelect, {7, 9}, Handled);
    EXPECT_TRUE(Handled);
    // The click is given in the selector's client coordinates but the menu records a screen
    // position, so the expected point has to be converted first.
    const TPoint At = Main.PatSelect->ClientToScreen({7, 9});
    EXPECT_EQ(Main.MainMenu->PopupPoint().X, At.X);
    EXPECT_EQ(Main.MainMenu->PopupPoint().Y, At.Y);
    EXPECT_EQ(Main.MainMenu->PopupComponent(), Main.PatSelect);
    // The menu bar opens the same menu's submenus, which it can only as a popup menu.
    EXPECT_EQ(Main.NewMainMenu->MirrorMenu(), Main.MainMenu);
}

// Runs two starts one after the other in the same environment: the first stores placements, the
// second must come up with them.
TEST(MainForm, APlacementStoredUnderItsNameComesBackAtTheNextStart)
{
    // Declared outside both starts so that the settings written during the first are still there
    // for the second. An environment per start would break that link.
    TStartEnvironment Env;
    // Kept outside the inner block because the toolbar it is taken from is destroyed at the end of
    // that block.
    TPlacementBounds Bar;
    {
        TMainWindowStart Start;
        TTamborelMainForm& Main = Start.Main();
        // The start's arrangement maximizes the window.
        Main.SetWindowState(TWindowState::wsNormal);
        Main.SetBounds(40, 30, 1000, 700);
        Main.OnlineToolBar->SetWidth(150);
        // The window is stored under the layout section that the start reads by itself, so the
        // second start restores it without any call from this test. The toolbar goes under a
        // section of its own and is read back explicitly further down.
        WriteFormPlacement(Main, *AppSettingsFile, Utf16ToUtf8(LayoutSection), fpPosition | fpSize);
        WriteFormPlacement(*Main.OnlineToolBar, *AppSettingsFile, "Windows\\Toolbars\\OnlineToolBar",
                           fpDockParent | fpVisible | fpWidth | fpPosition);
        Bar = Main.OnlineToolBar->GetBounds();
    }
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    // Compared before any explicit read, so these bounds can only have been applied by the start.
    EXPECT_EQ(Main.GetBounds(), (TPlacementBounds{40, 30, 1000, 700}));
    auto* Online = dynamic_cast<TQuickToolBar*>(Main.FindComponent(u"OnlineToolBar"));
    ASSERT_NE(Online, nullptr);
    ReadFormPlacement(*Online, *AppSettingsFile, "Windows\\Toolbars\\OnlineToolBar");
    // Compared with the width the bar really had when it was stored, not with the requested 150,
    // so an adjustment made by SetWidth would not upset the check.
    EXPECT_EQ(Online->Width(), Bar.Width);
}

// The start installs its own skin image object in a global pointer and takes it away again at its
// end. The test holds the earlier pointer to see both changes.
TEST(MainForm, TheSkinImagesDrawTheMainWindowsTimeArrows)
{
    TStartEnvironment Env;
    TSkinImageWindows* Before = SkinImageWindows;
    {
        TMainWindowStart Start;
        TTamborelMainForm& Main = Start.Main();
        ASSERT_NE(SkinImageWindows, Before);
        // Compares addresses: the global object must refer to the window's own list, so that
        // pictures built through the global show up in the window.
        EXPECT_EQ(&SkinImageWindows->TimeArrowList(), Main.TimeArrowList);
        EXPECT_EQ(SkinImageWindows->MainContext().PPI, 96);
        BuildTimeArrowImages();
        EXPECT_EQ(TimeArrowWidth, 19);
        EXPECT_GT(Main.TimeArrowList->Glyph()->Width(), 0);
    }
    // Checked after the inner block, once the start object is destroyed. A pointer left on the old
    // window's images would dangle for whatever runs next.
    EXPECT_EQ(SkinImageWindows, Before);
}

// Expected positions are derived from the transport bar's real buttons instead of fixed pixels, so
// both kinds of bar have to share the same margins, gap and button size.
TEST(MainForm, ShortcutBarsLayTheirItemsOutAsTheTransportButtons)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    const int32_t W = Main.ViewPLBtn->Width(), H = Main.ViewPLBtn->Height();
    // G is the gap between two neighbouring transport buttons, from the right edge of one to the
    // left edge of the next. R below is the margin from the last button's right edge to the end of
    // the bar.
    const int32_t G = Main.StartOnInputBtn->Left() - Main.MetronomeBtn->Left() - Main.MetronomeBtn->Width();
    const int32_t R = Main.TransportToolBar->Width() - Main.LoopRecordBtn->Left() - Main.LoopRecordBtn->Width();
    // Gives the button a width different from an ordinary item's before the layout runs; otherwise
    // keeping its own width and being set to the common one could not be told apart.
    Main.ParamCtrlBigBtn->SetWidth(50);
    Main.ResizeToolbars();
    // A wide item (tag 500) is 1.15 times as wide, rounded; tag 520 keeps its own width.
    EXPECT_EQ(Main.ArrangeBtn->Width(), 34);
    EXPECT_EQ(Main.ParamCtrlBigBtn->Width(), 50);
    EXPECT_EQ(Main.ViewPRBtn->Left(), Main.ViewPLBtn->Left() + W + G);
    EXPECT_EQ(Main.ViewPLBtn->Left(), Main.MetronomeBtn->Left());
    // The bar ends one right margin after its last item: that item's left edge, plus its width of
    // 34, plus R.
    EXPECT_EQ(Main.ShortcutToolBar->Width(), Main.ArrangeBtn->Left() + 34 + R);
    // A bar with no item shown is one item height wide.
    for (int32_t I = 0; I < Main.ShortcutToolBar2->ControlCount(); ++I)
        Main.ShortcutToolBar2->Controls(I)->SetVisible(false);
    Main.ResizeToolbars();
    // This is the filled bar's sum with no item in it: left margin plus right margin, less the gap
    // that would have followed an item. The item height H is the lower limit when that sum comes
    // out smaller.
    EXPECT_EQ(Main.ShortcutToolBar2->Width(), std::max(Main.MetronomeBtn->Left() + R - G, H));
    // The View menu's items switch their bars.
    TMenuItem& Item = *Main.ViewTBMenu->Items(1);
    // The menu item's tag, not its position in the menu, selects the bar. The two happen to agree
    // for the first items but differ after the label.
    TQuickToolBar& Bar = *Main.ToolbarPanels[size_t(Item.Tag)];
    // The clicks toggle, so the bar has to be visible at first for the next two expectations to be
    // in the right order.
    ASSERT_TRUE(Bar.Visible());
    Item.Click();
    EXPECT_FALSE(Bar.Visible());
    Item.Click();
    EXPECT_TRUE(Bar.Visible());
}

// Checks the splitter width twice: first as a pure function of scale and style, then on real
// windows at two pixel densities, where the width also sets how far the splitter can travel.
TEST(MainForm, SizeLimitsAndTheWorkSplitter)
{
    struct TCase {
        double Scale;
        int32_t Style, Width;
    };
    // In these cases the width is 8 times the scale, and style 2 adds 2 pixels that are not
    // scaled. At scale 1.5 that is 12 and 14; scaling the addition as well would give 15.
    for (const TCase C : {TCase{1, 0, 8}, {1, 2, 10}, {1.5, 0, 12}, {1.5, 2, 14}, {1.25, 0, 10}, {1.25, 2, 12}})
        EXPECT_EQ(WorkSplitterWidthFor(C.Scale, C.Style), C.Width) << C.Scale << ' ' << C.Style;

    // The window on a screen of 96 and of 144 pixels per inch.
    for (const uint32_t Ppi : {96u, 144u}) {
        TStartEnvironment Env;
        // Set before the window is started, because the window takes its scale from the monitor it
        // is created on. 144 against 96 pixels per inch is a scale of 1.5. The second rectangle is
        // 40 pixels shorter than the first: the work area within the full screen.
        HeadlessBackend()->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, Ppi, 96}});
        {
            TMainWindowStart Start;
            TTamborelMainForm& Main = Start.Main();
            EXPECT_EQ(Main.Constraints.MinWidth,
                      Main.ControlToolBar->Width() + Main.TransportToolBar->Width() - 2 * Main.WindowBorder().Left);
            // The same 400 is expected at both densities: unlike the splitter's width, the minimum
            // height does not grow with the scale.
            EXPECT_EQ(Main.Constraints.MinHeight, 400);
            for (int32_t Style : {0, 2}) {
                Main.SplitterStyle = Style;
                // Has to follow the change of style, and the width is read only afterwards, since
                // the upper limit checked below depends on it.
                Main.UpdateWorkSplitterWidth();
                const int32_t W = Main.WorkSplitter->Width();
                EXPECT_EQ(W, Ppi == 96 ? (Style == 2 ? 10 : 8) : (Style == 2 ? 14 : 12)) << Ppi;
                EXPECT_EQ(Main.WorkSplitter->Min(), Main.WorkPanel->Left());
                // The limits are for the splitter's left edge. Subtracting its own width keeps all
                // of it inside the work panel at the far right.
                EXPECT_EQ(Main.WorkSplitter->Max(), Main.WorkPanel->Left() + Main.WorkPanel->Width() - W);
            }
        }
        // Puts the 96 setting back after the window is gone, since the backend is shared with
        // other tests. The checks above are all EXPECT, which carry on after a failure, so a
        // failed check does not skip this line.
        HeadlessBackend()->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 96}});
    }
}

// A new skin gives the linked shortcut buttons their sources' pictures again.
TEST(MainForm, LoadingASkinRelinksTheLinkedButtons)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    // Owned by the window: the buttons paint with its picture until the window goes.
    auto* Source = new TQuickBtn(&Main);
    // The link is made before the bitmaps are loaded, so the load has to find it and renew it.
    for (TQuickBtn* Btn : {Main.UndoBtn, Main.HelpBtn})
        Btn->SetSourceButton(Source);
    Main.LoadBitmaps();
    // An address comparison: the button must use the source's own glyph object, not a copy with
    // equal pixels. SaveAsBtn is given no source and serves as the counterexample, with a null
    // pointer.
    EXPECT_EQ(Main.UndoBtn->ExternalGlyph(), &Source->Glyph());
    EXPECT_EQ(Main.HelpBtn->ExternalGlyph(), &Source->Glyph());
    EXPECT_EQ(Main.SaveAsBtn->ExternalGlyph(), nullptr);
}

// Covers two uses of a skin folder: the version check while its script is loaded, and the order in
// which folders are searched for a file.
TEST(MainForm, OnlyANonZeroSkinVersionWarnsOncePerLoad)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    vntest::TTempFolder Skins;
    // Makes a skin folder, writes config.txt only when there is text for it, and returns the path
    // with a slash at the end. The slash matters because file paths are formed by appending the
    // bare name to the folder.
    const auto Skin = [&](const std::string& Name, const std::string& Config) {
        fs::create_directories(Skins.Slashed() + Name);
        if (!Config.empty())
            std::ofstream(Skins.Slashed() + Name + "/config.txt") << Config;
        return Utf8ToUtf16(Skins.Slashed() + Name + "/");
    };
    struct TCase {
        std::string Config;
        size_t Warnings;
    };
    // A version that is not a number counts like zero and gives no warning, and a version line
    // that appears twice still gives only one.
    const TCase Cases[] = {{"Hint=Plain\n", 0}, {"Version=0\n", 0}, {"Version=1\nHint=Old one\n", 1},
                           {"Version=x\n", 0}, {"Version=1\nVersion=1\n", 1}};
    int32_t I = 0;
    for (const TCase& C : Cases) {
        // Empties the recorder first, so boxes left over from the start or an earlier case are not
        // counted in this one.
        TakePresentedMsgBoxes();
        // The running number gives each case a folder of its own, so no case can read the config
        // file of another.
        CurrentSkinFolder = Skin("S" + std::to_string(I++), C.Config);
        AltSkinFolder.clear();
        Main.LoadSkinScript();
        const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
        ASSERT_EQ(Boxes.size(), C.Warnings) << C.Config;
        if (C.Warnings) {
            EXPECT_EQ(Boxes[0].Caption + u"|" + Boxes[0].Body,
                      u"Warning|This skin is not compatible with this version of Velvona...");
        }
    }
    // The hint of the third case is still the last one posted. The script therefore went on past
    // the version warning, and the later cases, which have no hint line, posted nothing.
    EXPECT_EQ(Start.Posts().Hints.back(), u"Old one");

    // Files come from the current skin, then the one it names, then the default skin.
    CurrentSkinFolder = Skin("Mine", "AltSkin=Base\n");
    // One byte is enough because the lookup only asks whether the file exists. The temporary
    // stream closes at the end of the statement, so the file is on disk before the next call.
    std::ofstream(Skins.Slashed() + "Mine/own.png") << "x";
    Main.LoadSkinScript();
    EXPECT_EQ(AltSkinFolder, SkinFolderOf(u"Base"));
    // Loading the script resolved the name Base to its regular skin folder. The test now points
    // the variable at its own temporary folder, where it can place files.
    AltSkinFolder = Skin("Base", "");
    std::ofstream(Skins.Slashed() + "Base/base.png") << "x";
    EXPECT_EQ(GetSkinFile(u"own.png"), CurrentSkinFolder + u"own.png");
    EXPECT_EQ(GetSkinFile(u"base.png"), AltSkinFolder + u"base.png");
    // With the file in neither folder, the result is the path in the default skin; the lookup does
    // not return an empty string.
    EXPECT_EQ(GetSkinFile(u"none.png"), DefaultSkinFolder + u"none.png");
    // Now both folders hold base.png, which shows that the current skin wins over the one it
    // names.
    std::ofstream(Skins.Slashed() + "Mine/base.png") << "x";
    EXPECT_EQ(GetSkinFile(u"base.png"), CurrentSkinFolder + u"base.png");
}

// BackgroundMode is both the request and the result of SetBackground: when a picture cannot be
// used, the mode is changed to the procedural one and the page to the default.
TEST(MainForm, AOnePixelOrMissingPictureGivesTheDefaultWallpaper)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    vntest::TTempFolder Pictures;
    const std::u16string Dot = Utf8ToUtf16(Pictures.Slashed() + "dot.png"), Wide = Utf8ToUtf16(Pictures.Slashed() + "wide.png");
    TDIBmp(1, 1, 32, true).SaveToPNGFile(Dot, 0);
    TDIBmp Picture(64, 48, 32, true);
    Picture.FillRect({0, 0, 64, 48}, 0xFF204060, 256);
    Picture.SaveToPNGFile(Wide, 0);
    const std::u16string Default = ProgramFolder + u"Artwork/Wallpapers/Default.txt";
    for (const std::u16string& File : {Dot, Utf8ToUtf16(Pictures.Slashed() + "missing.png")}) {
        // Set again on each pass, because the previous fallback has changed the mode to procedural
        // and the picture would otherwise not be tried.
        Main.BackgroundMode = wbPicture;
        Main.BackgroundPicture = File;
        Main.SetBackground();
        EXPECT_EQ(Main.BackgroundMode, wbProcedural);
        EXPECT_EQ(Main.BackgroundPage, Default);
        // The default wallpaper is drawn to the width of the work panel, while a loaded picture
        // keeps its own width. The check for 64 further down uses that difference to show that the
        // picture was really taken.
        EXPECT_EQ(Main.WorkPanel->WallPaper().Width(), Main.WorkPanel->Width());
        EXPECT_EQ(Main.WorkPanel->WallPaper().BitCount(), 24);
    }
    Main.BackgroundMode = wbPicture;
    Main.BackgroundPicture = Wide;
    Main.SetBackground();
    EXPECT_EQ(Main.BackgroundMode, wbPicture);
    EXPECT_EQ(Main.WorkPanel->WallPaper().Width(), 64);
    // A web page shows the default wallpaper and says so once in the log.
    const size_t Lines = Start.Posts().DebugLog.size();
    Main.BackgroundMode = wbWebPage;
    Main.SetBackground();
    EXPECT_EQ(Main.BackgroundMode, wbProcedural);
    // Exactly one more line than before the call, so the fallback is reported, and reported only
    // once.
    EXPECT_EQ(Start.Posts().DebugLog.size(), Lines + 1);
}

} // namespace main_form_test
