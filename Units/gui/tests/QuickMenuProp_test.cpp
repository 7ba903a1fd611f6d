/*
 * Checks how popup menus look and move: metrics and fonts at a given scale, colour schemes,
 * opacity, animation level and the margins at the screen edges. For metrics and colours the
 * expected numbers come from a Python script, whose CSV rows start with their kind, such as
 * "scale", "colors" or "nice". The fixture restarts the menu unit before each test, because
 * DefaultMenuProp, MenuAnimLevel and MenuScreenMargins are globals shared by the whole program.
 * Tests that need another resolution or a new level start the unit again themselves.
 */
#include "Units/gui/QuickPopup.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "Units/base/VistaUtil.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

namespace {

using TMenuRow = std::vector<std::string>;

// The rows of quick_menu_prop.py, each with the x-heights given measured for their nice heights.
std::vector<TMenuRow> WorkedOutMenuRows(const std::vector<float>& XHeights)
{
    vntest::TTempFolder Folder;
    std::ostringstream Command;
    // Nine significant digits bring a float back exactly, so the script works with the same
    // x-heights that the fonts reported.
    Command.precision(9);
    Command << "python3 " << VN_TEST_DATA << "/quick_menu_prop.py " << Folder.Path("menu.csv");
    for (float X : XHeights)
        Command << " " << X;
    // Not fatal, because a fatal check can't be used in a function that returns a value. If the
    // script fails, the rows come back short or empty and the callers' counts catch it.
    EXPECT_EQ(std::system(Command.str().c_str()), 0);
    std::vector<TMenuRow> Rows;
    std::ifstream In(Folder.Path("menu.csv"));
    for (std::string Line; std::getline(In, Line);) {
        TMenuRow Row;
        std::istringstream Fields(Line);
        for (std::string Field; std::getline(Fields, Field, ',');)
            Row.push_back(Field);
        Rows.push_back(std::move(Row));
    }
    return Rows;
}

// The menus' unit on a fresh start: fonts, display metrics at Ppi, the shared settings.
class QuickMenuProp : public ::testing::Test {
protected:
    void SetUp() override { Start(96); }
    void TearDown() override { DoneQuickPopupUnit(); }
    // The order matters: the unit is closed before the display metrics it uses are freed, and the
    // display is set before the metrics are read from it. The call from SetUp comes before any
    // start by this test, so closing must also work when nothing is open.
    void Start(uint32_t Ppi)
    {
        DoneQuickPopupUnit();
        FreeDispMetrics();
        TGuiServicesScope::SetDisplay(1080, Ppi);
        InitDispMetrics();
        InitQuickPopupUnit();
    }
    // Built before the fonts and destroyed after them. Both members exist before SetUp runs and
    // are still there in TearDown.
    TGuiServicesScope Services;
    TFontUnitScope Fonts;
};

} // namespace

// Every metric and font height at scales around the limits against the script; a scale of 0.5
// is held at 9/11 (a 9-pixel item font), and at 3 the shortcut font takes 8.8 x 3 over 14.
TEST_F(QuickMenuProp, ScalingMatchesTheWorkedOutTable)
{
    VN_REQUIRE_TOOLS("python3");
    std::vector<TMenuRow> Asked;
    for (const TMenuRow& Row : WorkedOutMenuRows({}))
        if (Row[0] == "scale")
            Asked.push_back(Row);
    // Keeps an empty table from passing unnoticed, and the first and last rows are used below.
    ASSERT_EQ(Asked.size(), 10u);

    std::vector<std::vector<double>> Got;
    std::vector<float> XHeights;
    std::vector<std::pair<int32_t, int32_t>> NiceHeights;
    // The shared object is scaled over and over, so each result must depend on the scale asked for
    // and not on the one before.
    TQuickMenuProp& P = *DefaultMenuProp;
    for (const TMenuRow& Row : Asked) {
        P.SetScale(std::stof(Row[1]));
        // The order has to match the script's columns. A row starts with its kind and the scale
        // asked for, so value F is compared with field F + 2, and 18 values need 20 fields.
        Got.push_back({P.Scale(), P.FontT[0].Height(), P.FontT[1].Height(), P.FontT[2].Height(), P.FontT[3].Height(),
                       P.FontT[4].Height(), double(P.GutterWidth), double(P.SubArrowWidth), double(P.Border.Left),
                       double(P.BorderFrameSize), double(P.ColSepWidth), double(P.LSepIndent), double(P.SepHeight),
                       double(P.SepVSpacing), double(P.ShortCutSpacing), double(P.NoGutterWidth),
                       double(P.NoSubArrowWidth), double(P.ImageSpacing)});
        // The four sides are equal, which is why the left one alone goes into the table.
        EXPECT_EQ(P.Border, (TRect{P.Border.Left, P.Border.Left, P.Border.Left, P.Border.Left}));
        EXPECT_EQ(P.ImageWidth, 0);
        XHeights.push_back(P.FontT[0].GetXHeight());
        XHeights.push_back(P.FontT[2].GetXHeight());
        NiceHeights.emplace_back(P.VSpacing, P.LSepVSpacing);
    }
    for (size_t I = 0; I < Asked.size(); ++I) {
        ASSERT_EQ(Asked[I].size(), Got[I].size() + 2);
        for (size_t F = 0; F < Got[I].size(); ++F)
            EXPECT_EQ(Got[I][F], std::stod(Asked[I][F + 2])) << "scale " << Asked[I][1] << " field " << F;
    }
    EXPECT_EQ(Got.front()[0], 0.8181818f);
    EXPECT_EQ(Got.front()[1], 9);
    EXPECT_EQ(Got.back()[4], 26.4f);

    // Keyed by the x-height as text, so the lookup below must print with the same nine digits or
    // it finds nothing. Equal x-heights share one entry.
    std::map<std::string, int32_t> Nice;
    for (const TMenuRow& Row : WorkedOutMenuRows(XHeights))
        if (Row[0] == "nice")
            Nice[Row[1]] = std::stoi(Row[2]);
    for (size_t I = 0; I < NiceHeights.size(); ++I) {
        std::ostringstream X0, X2;
        X0.precision(9), X2.precision(9);
        X0 << XHeights[2 * I], X2 << XHeights[2 * I + 1];
        // Checked first because the map's index operator would add a missing key with the value 0.
        ASSERT_TRUE(Nice.count(X0.str()) && Nice.count(X2.str()));
        EXPECT_EQ(NiceHeights[I].first, Nice[X0.str()]) << "scale " << Asked[I][1];
        EXPECT_EQ(NiceHeights[I].second, Nice[X2.str()]) << "scale " << Asked[I][1];
    }
    EXPECT_GT(XHeights.front(), 3); // the fonts are there
}

// The plain scheme and each colour routine applied to it, against the script.
TEST_F(QuickMenuProp, ColourSchemesMatchTheWorkedOutTable)
{
    VN_REQUIRE_TOOLS("python3");
    const std::map<std::string, std::function<void(TQuickMenuProp&)>> Cases{
        {"Default", [](TQuickMenuProp&) {}},
        {"SetColors5Style0", [](TQuickMenuProp& P) { P.SetColors(0x302010, 0xF0A040, 0xE0E0E0, 0x101010, 0); }},
        {"SetColors5Style1", [](TQuickMenuProp& P) { P.SetColors(0x302010, 0xF0A040, 0xE0E0E0, 0x101010, 1); }},
        {"SetColors5Style2", [](TQuickMenuProp& P) { P.SetColors(0x302010, 0xF0A040, 0xE0E0E0, 0x101010, 2); }},
        {"SetColors3", [](TQuickMenuProp& P) { P.SetColors(0x404040, 0x2080FF, 0); }},
        {"TintBlue", [](TQuickMenuProp& P) { P.SetColors(0xFF0000); }},
        {"TintOrange", [](TQuickMenuProp& P) { P.SetColors(0x0080FF); }},
        {"TintGrey", [](TQuickMenuProp& P) { P.SetColors(0x808080); }},
        {"GlassDark", [](TQuickMenuProp& P) { P.SetGlassColors(0x202020, 0xFFA030); }},
        {"GlassMid", [](TQuickMenuProp& P) { P.SetGlassColors(0x8090A0, 0x00FF00); }},
        {"GlassLight", [](TQuickMenuProp& P) { P.SetGlassColors(0xF0F0F0, 0x3060C0); }},
        {"Dim128", [](TQuickMenuProp& P) { P.DimColors(128); }},
        {"Dim0", [](TQuickMenuProp& P) { P.DimColors(0); }},
    };
    size_t Checked = 0;
    for (const TMenuRow& Row : WorkedOutMenuRows({})) {
        if (Row[0] != "colors")
            continue;
        SCOPED_TRACE(Row[1]);
        ASSERT_TRUE(Cases.count(Row[1]));
        // A new object for each row, so no colour carries over from the scheme before.
        TQuickMenuProp P;
        P.Default();
        Cases.at(Row[1])(P);
        // The order follows the script's columns from field 2 on.
        const TColor Got[] = {P.BorderColor, P.BackColor, P.TextColor, P.SelBackColor, P.SelTextColor,
                              P.DisTextColor, P.LSepBackColor, P.LSepTextColor, P.DefBackColor};
        for (size_t I = 0; I < std::size(Got); ++I)
            EXPECT_EQ(Got[I], std::stoi(Row[2 + I])) << "colour " << I;
        // True for names that begin with "Glass". These schemes drop the border and fix the
        // opacity at 236, whatever colours they are given.
        if (Row[1].rfind("Glass", 0) == 0) {
            EXPECT_EQ(P.Border, (TRect{0, 0, 0, 0}));
            EXPECT_EQ(P.Alpha, 236);
        }
        ++Checked;
    }
    // The lookup above catches a row without a case; this catches a case without a row.
    EXPECT_EQ(Checked, Cases.size());
}

TEST_F(QuickMenuProp, DefaultTakesThePresetsAndTheScaleOfThePopups)
{
    // One value below 192 and one at it, because the item font changes from P_Normal to
    // P_NormalLight there.
    for (uint32_t Ppi : {120u, 192u}) {
        SCOPED_TRACE(Ppi);
        Start(Ppi);
        TQuickMenuProp P;
        // Values that Default has to clear; on a new object the zeros expected below would prove
        // little.
        P.MinWidth = 80;
        P.HSpacing = 4;
        P.FontT[0].SetWeight(3); // the preset comes back whole
        P.Default();
        const TQuickFont& Items = *FindFontPreset(Ppi >= 192 ? "P_NormalLight" : "P_Normal");
        EXPECT_EQ(P.FontT[0].FileName(), Items.FileName());
        EXPECT_EQ(P.FontT[0].Weight(), Items.Weight());
        EXPECT_EQ(P.FontT[1].Weight(), 0.5f);
        EXPECT_EQ(P.FontT[1].Aspect(), Items.Aspect());
        EXPECT_EQ(P.FontT[2].Weight(), 0.2f);
        EXPECT_NEAR(P.FontT[2].FXSpacing, 0.5, 1e-7);
        EXPECT_EQ(P.FontT[3].Italic(), 0.75f);
        EXPECT_EQ(P.FontT[3].Aspect(), 0.97f);
        EXPECT_EQ(P.FontT[3].Weight(), 0.25f);
        EXPECT_EQ(P.FontT[4].FileName(), FindFontPreset("P_QVGlyphs")->FileName());
        EXPECT_EQ(P.Scale(), PopupsDispMetrics->PPIScaling);
        EXPECT_EQ(P.MinWidth, 0);
        EXPECT_EQ(P.HSpacing, 0);
        EXPECT_EQ(P.AlphaDecay, 40);
    }
}

TEST_F(QuickMenuProp, AssignCopiesEveryValueAndFont)
{
    TQuickMenuProp Source;
    Source.Default();
    // The source is moved away from the defaults first, so that a field left out of the copy shows
    // as a difference.
    Source.SetGlassColors(0x303030, 0x20A0FF);
    Source.SetScale(1.5f);
    Source.MinWidth = 120;
    // Comes after SetScale, which works out this spacing anew and would overwrite the 31.
    Source.ShortCutSpacing = 31;
    Source.FontT[3].SetItalic(0.1f);
    TQuickMenuProp Copy;
    Copy.Assign(Source);
    EXPECT_EQ(Copy.BorderColor, Source.BorderColor);
    EXPECT_EQ(Copy.DefBackColor, Source.DefBackColor);
    EXPECT_EQ(Copy.Alpha, 236);
    EXPECT_EQ(Copy.Scale(), 1.5f);
    EXPECT_EQ(Copy.MinWidth, 120);
    EXPECT_EQ(Copy.ShortCutSpacing, 31);
    EXPECT_EQ(Copy.VSpacing, Source.VSpacing);
    for (size_t I = 0; I < Copy.FontT.size(); ++I) {
        EXPECT_EQ(Copy.FontT[I].FileName(), Source.FontT[I].FileName()) << I;
        EXPECT_EQ(Copy.FontT[I].Height(), Source.FontT[I].Height()) << I;
    }
    EXPECT_EQ(Copy.FontT[3].Italic(), 0.1f);
}

// The level of the menu windows' animations follows the shared level and what the desktop
// composites; the opacity of the plain look and the border follow it.
TEST_F(QuickMenuProp, AnimationLevelFollowsCompositionAndTheSharedLevel)
{
    // Interface says whether the composition function exists at all. With level 2 asked for, a
    // composited desktop gives 2, one that reports no composition gives 0, and a missing function
    // gives 1. A level of 0 or below gives 0. The opacity is 251 while there is animation and 255
    // without.
    struct TCase {
        int32_t Fancy;
        bool Interface, Composited;
        int32_t Level, Alpha;
    } Cases[] = {
        {2, true, true, 2, 251}, {2, true, false, 0, 255}, {2, false, false, 1, 251}, {0, true, true, 0, 255},
        {-1, false, false, 0, 255},
    };
    // Kept so that it can be put back after the loop; otherwise the null from a case would stay
    // for later tests in the same process.
    const auto Bound = DwmIsCompositionEnabled;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Fancy << " " << C.Interface << " " << C.Composited);
        HeadlessBackend()->SetComposited(C.Composited);
        DwmIsCompositionEnabled = C.Interface ? Bound : nullptr;
        FancyAnimationsLevel = C.Fancy;
        // Writing the global directly changes nothing by itself; the start of the unit works out
        // the level. SetFancyAnimationsLevel further down does so at once.
        InitQuickPopupUnit();
        EXPECT_EQ(MenuAnimLevel, C.Level);
        EXPECT_EQ(DefaultMenuProp->Alpha, C.Alpha);
    }
    DwmIsCompositionEnabled = Bound;

    HeadlessBackend()->SetComposited(true);
    SetFancyAnimationsLevel(3);
    // 3 is held at 2, the highest level of the menus. Composition going away brings the level to 0
    // even though 1 is asked for, and the border shrinks from 2 to 0 with it.
    EXPECT_EQ(MenuAnimLevel, 2);
    EXPECT_EQ(DefaultMenuProp->Border, (TRect{2, 2, 2, 2}));
    HeadlessBackend()->SetComposited(false);
    SetFancyAnimationsLevel(1);
    EXPECT_EQ(MenuAnimLevel, 0);
    EXPECT_EQ(DefaultMenuProp->Border, (TRect{0, 0, 0, 0}));
}

TEST_F(QuickMenuProp, TheInputDeviceTypeBringsThePlainLookBack)
{
    DefaultMenuProp->SetGlassColors(0x202020, 0xFFA030);
    DefaultMenuProp->MinWidth = 90;
    SetInputDeviceType(2, 1);
    // A new object with the defaults serves as the measure, so the test does not depend on
    // particular colours.
    TQuickMenuProp Plain;
    Plain.Default();
    EXPECT_EQ(DefaultMenuProp->BackColor, Plain.BackColor);
    EXPECT_EQ(DefaultMenuProp->Alpha, Plain.Alpha);
    EXPECT_EQ(DefaultMenuProp->MinWidth, 0);

    // The test closes the unit early and TearDown closes it again, so closing twice must work. In
    // between, both setters run while DefaultMenuProp is null.
    DoneQuickPopupUnit();
    EXPECT_EQ(DefaultMenuProp, nullptr);
    SetInputDeviceType(0, 1); // nothing to reset any more
    SetFancyAnimationsLevel(3);
    EXPECT_EQ(MenuScreenMargins, (TRect{1, 1, 1, 12}));
}

// The margins kept free around menu windows start again with the unit.
TEST_F(QuickMenuProp, TheScreenMarginsAreSetAtTheUnitsStart)
{
    // Cleared first, because SetUp has already set the margins and the check would pass without
    // the second start.
    MenuScreenMargins = {0, 0, 0, 0};
    InitQuickPopupUnit();
    EXPECT_EQ(MenuScreenMargins, (TRect{1, 1, 1, 12}));
}
