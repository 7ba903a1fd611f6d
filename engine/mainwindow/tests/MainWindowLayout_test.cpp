/*
 * Starts the whole program with its main window and checks how the window layout is stored in the
 * settings file and read back. Most tests write or save entries under LayoutSection, load them
 * again and compare the live windows with what was stored. The section name carries the screen
 * size, and the tool bars sit in a subsection named after the top dock site's row size, so a test
 * must build its paths from the running window. The environment has to exist before the window
 * starts, and it keeps the settings when one test starts the program several times.
 */
#include "engine/mainwindow/MainWindowLayout.h"

#include <gtest/gtest.h>

#include "Units/base/FormPlacement.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/gui/WPControl.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/LayoutSection.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/MixerWindowForm.h"
#include "engine/channels/TypedNotes.h"
#include "engine/channels/TypingLayout.h"
#include "engine/mainwindow/VNHintBar.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Screen.h"
#include "platform/win/CodePage.h"

namespace main_form_test {

namespace {

// The row size is part of the path: with rows of 40 the section ends in \Toolbars\40. No backslash
// follows, so callers add one before a bar's name.
std::u16string ToolbarsSection(TTamborelMainForm& Main)
{
    return LayoutSection + u"\\Toolbars\\" + Utf8ToUtf16(std::to_string(Main.TopDockSite->RowSize()));
}

// Lists the tags in the order of the bar's controls and leaves out hidden ones, so a test can
// compare both which items show and their sequence.
std::vector<intptr_t> ShownTags(TQuickToolBar& Bar)
{
    std::vector<intptr_t> Tags;
    for (int32_t I = 0; I < Bar.ControlCount(); ++I)
        if (Bar.Controls(I)->Visible())
            Tags.push_back(Bar.Controls(I)->Tag);
    return Tags;
}

} // namespace

TEST(MainWindowLayout, TheTypingKeyboardHasItsLayoutOnceTheWindowsAreRestored)
{
    main_form_test::TStartEnvironment Env;
    main_form_test::TMainWindowStart Start;
    const TTypingKeyMap& Keys = EngineObjects->NoteInput().Typed().TypingKeyMap;
    // Two checks, because a map equal to the default layout would prove little if that layout were
    // itself the free map.
    EXPECT_NE(Keys, FreeTypingKeyMap()) << "typed keys play notes";
    EXPECT_EQ(Keys, LoadTypingKeyboardLayout(DefaultTypingLayout));
}

TEST(MainWindowLayout, EachScreenKeepsItsOwnLayout)
{
    // One environment serves all four starts below, so what one run stores is there for the next.
    TStartEnvironment Env;
    // Starts the program on a screen of the given size and returns the site the monitor bar was
    // restored to. MoveTo is a pointer to a member because the main window exists only inside the
    // call.
    const auto Run = [](int32_t W, int32_t H, TQuickControlBar* TTamborelMainForm::*MoveTo) {
        // The screen is set before the start, since the section name is built from its size.
        TScopedScreen Screen(W, H);
        TMainWindowStart Start;
        TTamborelMainForm& Main = Start.Main();
        EXPECT_EQ(LayoutSection, u"Windows\\" + Utf8ToUtf16(std::to_string(W) + "x" + std::to_string(H)) + u"x0");
        // Read before the move, so the result shows what was loaded and not what this run changes.
        const std::u16string Site = Main.MonitorToolBar->Parent()->Name();
        if (MoveTo)
            Main.MonitorToolBar->ManualDock(Main.*MoveTo, Main.MonitorToolBar->BoundsRect());
        return Site;
    };
    // The first run finds the bar at the top and leaves it at the bottom, with no explicit save:
    // ending the program stores it. The third run, on the same screen size, finds it there, while
    // both runs at 3840 x 2160 still see the top.
    EXPECT_EQ(Run(1920, 1080, &TTamborelMainForm::BottomDockSite), u"TopDockSite");
    EXPECT_EQ(Run(3840, 2160, nullptr), u"TopDockSite");
    EXPECT_EQ(Run(1920, 1080, nullptr), u"BottomDockSite");
    EXPECT_EQ(Run(3840, 2160, nullptr), u"TopDockSite");
}

TEST(MainWindowLayout, ToolbarAndFormPlacementsRoundTripWithTheirFlags)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TQuickRegIniFile& Ini = *AppSettingsFile;
    SaveWindowLayout(Main, Ini);
    // The odd default comes back only when the entry is missing, so an entry stored as an empty
    // text still counts as present.
    const auto Has = [&](const std::u16string& Section, const char16_t* Ident) {
        return Ini.ReadString(Section, Ident, u"\x1") != u"\x1";
    };
    const std::u16string Bars = ToolbarsSection(Main) + u"\\";
    // Tool bars 0, 3, 4 and 7 keep their width; all keep site, visibility and position.
    for (int32_t Tag = 0; Tag < MainToolbarCount; ++Tag) {
        const std::u16string S = Bars + Main.ToolbarPanels[size_t(Tag)]->Name();
        EXPECT_EQ(Ini.ReadString(S, u"Parent", u"?"), u"TopDockSite") << Tag;
        EXPECT_TRUE(Has(S, u"Visible") && Has(S, u"Left") && Has(S, u"Top")) << Tag;
        EXPECT_EQ(Has(S, u"Width"), Tag == 0 || Tag == 3 || Tag == 4 || Tag == 7) << Tag;
        EXPECT_FALSE(Has(S, u"Height")) << Tag;
    }
    const std::u16string MainSection = LayoutSection + u"\\" + Main.Name();
    // The main window stores its state and size but no visibility, unlike the rack below.
    EXPECT_TRUE(Has(MainSection, u"State") && Has(MainSection, u"Width") && !Has(MainSection, u"Visible"));
    const std::u16string Rack = LayoutSection + u"\\StepSeqForm";
    EXPECT_TRUE(Has(Rack, u"State") && Has(Rack, u"Visible") && Has(Rack, u"Height"));
    // The rack stays in the work area at the next start, not on the desktop.
    TWinControl& RackForm = *AppForm(TAppForm::StepSeq);
    ASSERT_EQ(RackForm.Parent(), Main.WorkPanel);
    EXPECT_EQ(Ini.ReadString(Rack, u"Parent", u"?"), Main.WorkPanel->Name());

    // A bar saved floating floats again; one saved in the bottom site docks there.
    Main.PatternToolBar->ManualDock(Main.BottomDockSite, Main.PatternToolBar->BoundsRect());
    Main.CPUToolBar->FloatAt({300, 200, Main.CPUToolBar->Width(), Main.CPUToolBar->Height()});
    SaveWindowLayout(Main, Ini);
    // A floating bar is stored with an empty parent. The default of ? keeps that apart from a
    // missing entry.
    EXPECT_EQ(Ini.ReadString(Bars + u"CPUToolBar", u"Parent", u"?"), u"");
    // Puts the bars back at the top, so the load below has something to change. Without this the
    // checks after it would pass even if the load did nothing.
    Main.ArrangeWindows(-1, 0);
    ASSERT_EQ(Main.PatternToolBar->Parent(), Main.TopDockSite);
    LoadWindowLayout(Main, Ini);
    EXPECT_EQ(Main.PatternToolBar->Parent(), Main.BottomDockSite);
    EXPECT_TRUE(Main.CPUToolBar->IsFloating());
    EXPECT_EQ(RackForm.Parent(), Main.WorkPanel);
}

TEST(MainWindowLayout, ContainerItemsComeBackByTag)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TQuickRegIniFile& Ini = *AppSettingsFile;
    TQuickToolBar& Bar = *Main.ShortcutToolBar;
    const std::u16string S = ToolbarsSection(Main) + u"\\ShortcutToolBar";
    // Taken before any items are loaded, as the first case expects exactly this set.
    const std::vector<intptr_t> Designed = ShownTags(Bar);

    struct TCase {
        const char16_t* Items;
        std::vector<intptr_t> Shown;
    };
    // A dash stands for the designed items and an empty text for none at all, so the two must not
    // be confused. The listed order is the order on the bar: 3,999,x,,1,501 shows 3, 1 and 501.
    const TCase Cases[] = {
        {u"-", Designed},
        {u"3,999,x,,1,501", {3, 1, 501}}, // unknown tags and non-numbers are skipped
        {u"", {}},
    };
    for (const TCase& C : Cases) {
        Ini.WriteString(S, u"Items", C.Items);
        LoadWindowLayout(Main, Ini);
        EXPECT_EQ(ShownTags(Bar), C.Shown) << Utf16ToUtf8(C.Items);
    }
    // Nothing left: one item height wide.
    EXPECT_EQ(Bar.Width(), Main.ViewPLBtn->Height());
    // A hidden item stays a child of the bar, so a later list can bring it back by its tag.
    EXPECT_EQ(Main.AddStuffBtn->Parent(), &Bar);

    // The tags are given out of numerical order to show that saving keeps the bar's own order.
    Ini.WriteString(S, u"Items", u"2,0");
    LoadWindowLayout(Main, Ini);
    SaveWindowLayout(Main, Ini);
    EXPECT_EQ(Ini.ReadString(S, u"Items", u"?"), u"2,0");
}

TEST(MainWindowLayout, AHintBarStoredOffTheScreenComesBackInside)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TQuickRegIniFile& Ini = *AppSettingsFile;
    TCustomForm& HintBar = *AppForm(TAppForm::HintBar);
    const TRect Work = Screen->WorkAreaRect();
    // The negative position tests the left and top edges, the positive one the right and bottom.
    for (const int32_t At : {-5000, 5000}) {
        Ini.WriteInteger(LayoutSection + u"\\VNHintBarForm", u"Left", At);
        Ini.WriteInteger(LayoutSection + u"\\VNHintBarForm", u"Top", At);
        LoadWindowLayout(Main, Ini);
        EXPECT_GE(HintBar.Left(), Work.Left) << At;
        EXPECT_GE(HintBar.Top(), Work.Top) << At;
        EXPECT_LE(HintBar.Left() + HintBar.Width(), Work.Right) << At;
        EXPECT_LE(HintBar.Top() + HintBar.Height(), Work.Bottom) << At;
    }
    // The last stored position was 5000, so the bar ends up against the right edge with 8 pixels
    // to spare: with a work area ending at 1920 and a bar 200 wide, Left is 1712.
    EXPECT_EQ(HintBar.Left(), Work.Right - HintBar.Width() - 8);
}

TEST(MainWindowLayout, ToolbarHeightsSnapToWholeRows)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TQuickControlBar& Site = *Main.BottomDockSite;
    Site.SetRowSize(40);
    // Heights go to the nearest whole row, and the exact half, 2.5, goes to 2 rows and not to 3.
    const std::pair<int32_t, int32_t> Cases[] = {{56, 40}, {64, 80}, {100, 80}}; // 1.4, 1.6, 2.5 rows
    for (const auto& [Height, Snapped] : Cases) {
        Main.TimeToolBar->ManualDock(&Site, Main.TimeToolBar->BoundsRect());
        // Unheld, the site itself would round the height up to whole rows.
        Site.BeginUpdate();
        Main.TimeToolBar->SetHeight(Height);
        // Snaps while the site is still held. When EndUpdate lets the site lay out again, the
        // height is already a multiple of 40 and stays.
        SnapToolbarHeights(Site);
        Site.EndUpdate();
        EXPECT_EQ(Main.TimeToolBar->Height(), Snapped) << Height;
    }
}

// The mixer's meter share, the hint bar's choice and the CPU chart's history go with the layout.
TEST(MainWindowLayout, TheMixerMeterShareHintBarChoiceAndCPUHistoryComeWithTheLayout)
{
    TStartEnvironment Env;
    // Has to come before the start for the mixer window to be made with the others. The inner
    // block ends the program before the maker is removed at the bottom.
    InstallMixerWindow();
    {
        TMainWindowStart Start;
        TTamborelMainForm& Main = Start.Main();
        TQuickRegIniFile& Ini = *AppSettingsFile;
        auto* Mixer = dynamic_cast<TFXForm*>(AppForm(TAppForm::FX));
        ASSERT_NE(Mixer, nullptr);
        EXPECT_FLOAT_EQ(EngineObjects->Mixer().Options.SplitterRatio, 1.0f / 3);
        // Stores a share, loads the layout and returns the height of the meter area on the mixer's
        // second control. Each call does its own write and load, so the comparison below holds in
        // whichever order its two calls run.
        const auto MeterHeightAt = [&](double Share) {
            Ini.WriteFloat(LayoutSection + u"\\FXForm", u"MetersAspect", Share);
            LoadWindowLayout(Main, Ini);
            EXPECT_FLOAT_EQ(EngineObjects->Mixer().Options.SplitterRatio, float(Share));
            return Mixer->Controls(1).MeterR.Bottom - Mixer->Controls(1).MeterR.Top;
        };
        EXPECT_LT(MeterHeightAt(0.1), MeterHeightAt(0.9)) << "the mixer laid out anew";
        // A quarter is exact in both float and double, so the stored value can be compared as a
        // double.
        EngineObjects->Mixer().Options.SplitterRatio = 0.25f;
        SaveWindowLayout(Main, Ini);
        EXPECT_DOUBLE_EQ(Ini.ReadFloat(LayoutSection + u"\\FXForm", u"MetersAspect", 0), 0.25);

        // The View menu's choice, stored as 0 or 1, whether or not the bar shows right now.
        const std::u16string HintBarSection = LayoutSection + u"\\VNHintBarForm";
        // Any demand above zero is stored as shown, so 3 comes back as 1. The override puts the
        // old value back before the program ends.
        vntest::TScopedOverride<int32_t> Demand(HintBarDemand, 3);
        SaveWindowLayout(Main, Ini);
        EXPECT_TRUE(Ini.ReadBool(HintBarSection, u"Visible", false));
        LoadWindowLayout(Main, Ini);
        EXPECT_EQ(HintBarDemand, 1);
        Ini.WriteBool(HintBarSection, u"Visible", false);
        LoadWindowLayout(Main, Ini);
        EXPECT_EQ(HintBarDemand, 0);

        // An empty history as wide as the chart was left.
        Main.ShowCPULoad(0.5);
        // The load of 0.5 just recorded gives the history something to lose, and the new width
        // makes its old size wrong. The load must then resize it to the chart's width plus 2 and
        // start again from zeros at index 0.
        Main.CPUChartBox->SetWidth(Main.CPUChartBox->Width() + 30);
        LoadWindowLayout(Main, Ini);
        EXPECT_EQ(Main.LoadHistory.size(), size_t(Main.CPUChartBox->Width() + 2));
        EXPECT_EQ(Main.LoadHistoryIndex, 0);
        EXPECT_EQ(Main.LoadHistoryScale, float(Main.CPUChartBox->Height()));
        EXPECT_TRUE(std::all_of(Main.LoadHistory.begin(), Main.LoadHistory.end(), [](float V) { return V == 0; }));
    }
    SetAppFormMaker(TAppForm::FX, nullptr);
}

// The editors read and write their own settings with the layout; a browser that hides by itself
// leaves the work area the whole width, from the side it is docked on.
TEST(MainWindowLayout, EditorsTakeTheirSettingsAndAnAutoHidingBrowserTheSplittersEnd)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TQuickRegIniFile& Ini = *AppSettingsFile;
    // Stands in for the editors and the browser. It installs itself only after the start, so
    // transfers made while starting are not recorded, and being declared after Start it is removed
    // before the program ends.
    struct TLinks final : TEditorWindowLinks, TBrowserLinks {
        std::vector<bool> Transfers;
        bool Hides = false;
        TLinks() { InstallEditorWindowLinks(this), InstallBrowserLinks(this); }
        ~TLinks() override { InstallEditorWindowLinks(nullptr), InstallBrowserLinks(nullptr); }
        void EditorsFromToReg(bool Write) override { Transfers.push_back(Write); }
        bool AutoHides() override { return Hides; }
    } Links;
    SaveWindowLayout(Main, Ini);
    LoadWindowLayout(Main, Ini);
    // Saving asks the editors to write and loading asks them to read, once each and in that order.
    EXPECT_EQ(Links.Transfers, (std::vector<bool>{true, false}));

    TCustomForm& Browser = *AppForm(TAppForm::SampleList);
    // Docks the browser if a site is given, then saves and loads with the splitter in the middle.
    // A result other than 0.5 can therefore come only from the load.
    const auto AspectAfterLoad = [&](TWinControl* Site, bool Hides) {
        if (Site)
            Browser.ManualDock(Site, Browser.BoundsRect());
        Links.Hides = Hides;
        Main.WorkSplitter->SetAspect(0.5f);
        SaveWindowLayout(Main, Ini);
        LoadWindowLayout(Main, Ini);
        return Main.WorkSplitter->Aspect();
    };
    // Only a docked browser that hides moves the splitter. Docked on the right it sends the
    // splitter to 1, on the left to 0, so the work area takes the whole width either way.
    EXPECT_FLOAT_EQ(AspectAfterLoad(nullptr, true), 0.5f) << "floating";
    EXPECT_FLOAT_EQ(AspectAfterLoad(Main.SBRightDockSite, false), 0.5f) << "stays";
    EXPECT_FLOAT_EQ(AspectAfterLoad(Main.SBRightDockSite, true), 1.0f);
    EXPECT_FLOAT_EQ(AspectAfterLoad(Main.SBLeftDockSite, true), 0.0f);
}

} // namespace main_form_test
