/*
 * Exercises a vector form on a headless window backend with an animation clock that the tests tick
 * by hand. It compares border metrics with a script's table, then follows a form's colours,
 * effects, repaint regions and layout as its style, activation and scale change. Most tests build
 * a form through the fixture, start an effect by showing, activating or sizing it, tick the clock
 * and read the form's step fields. A form is connected to that clock only while an effect runs,
 * which is how the tests tell that it has come to rest. Repaint checks first validate the window,
 * so that only the next change is counted.
 */
#include "Units/gui/VectorForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Units/gui/ChildVectorForm.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/vcl/Application.h"
#include "platform/win/Regions.h"
#include "platform/win/WindowBackend.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

class VectorForm : public ::testing::Test {
protected:
    // A fatal failure here skips the test body but not TearDown, where deleting a null App does
    // nothing.
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        App = new TApplication(nullptr);
    }
    void TearDown() override { delete App; }
    // Window bounds set after the style, so that the form is exactly Bounds.
    TVectorForm* NewForm(TVectorFormBorderStyle Style, TRect Bounds, bool Shown = true)
    {
        auto* Form = new TVectorForm(App);
        // Two enums share this setter name: the first call removes the standard border, the second
        // picks the vector style that draws its own.
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBorderStyle(Style);
        Form->SetBoundsRect(Bounds);
        if (Shown) {
            // Showing starts the effects, and the pump lets the queued messages run, so callers
            // get a form that is already active and possibly animating.
            Form->Show();
            PumpWindowMessages();
        }
        return Form;
    }
    bool Animating(TVectorForm& Form) const
    {
        // A connected callback whose object is this form means that at least one of its effects
        // still needs ticks.
        return std::any_of(Clock.Clock.Connected.begin(), Clock.Clock.Connected.end(),
                           [&](const TObjProc& P) { return P.Object == &Form; });
    }
    // Ticks until the form's effects rest; the number of ticks.
    int32_t TickToRest(TVectorForm& Form, uint32_t Ms)
    {
        int32_t Ticks = 0;
        // The cap turns an effect that never settles into a failed expectation in the caller
        // instead of a hung test run.
        while (Animating(Form) && Ticks < 1000) {
            Clock.Clock.Tick(Ms);
            ++Ticks;
        }
        return Ticks;
    }
    // TearDown deletes App, and the forms it owns, while the clock and the services still exist;
    // members are destroyed only afterwards.
    TGuiServicesScope Services;
    TAnimClockScope Clock;
    TApplication* App = nullptr;
};

std::vector<TRect> UpdateRects(HWND Wnd)
{
    // GetUpdateRgn fills a region that must already exist, hence the empty one. Passing false
    // sends no erase message, and the update region stays pending until a caller validates the
    // window.
    HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(Wnd, Rgn, false);
    std::vector<TRect> Rects = GetRegionRects(Rgn);
    DeleteObject(Rgn);
    return Rects;
}

} // namespace

TEST(VectorFormBorders, MatchTheTableScriptAtEveryScaling)
{
    VN_REQUIRE_TOOLS("python3");
    vntest::TTempFolder Folder;
    const std::string Out = Folder.Slashed() + "borders.txt";
    // The script runs to its end before the file is opened, and a non-zero exit stops the test.
    ASSERT_EQ(std::system(("python3 " + std::string(VN_TEST_DATA) + "/vector_form_borders.py " + Out).c_str()), 0);
    std::ifstream In(Out);
    int32_t Rows = 0;
    for (std::string Line; std::getline(In, Line); ++Rows) {
        std::istringstream S(Line);
        std::vector<int32_t> V;
        for (int32_t X; S >> X;)
            V.push_back(X);
        // A row holds the style, the PPI, a flag, two caption margins, the normal and the
        // maximized border, and whether the style resizes: 3 + 4 + 8 + 1 = 16 numbers.
        ASSERT_EQ(V.size(), 16u) << Line;
        TDispMetrics M;
        M.SetPPI(V[1]);
        const TVectorFormBorders B =
            VectorFormBorders(TVectorFormBorderStyle(V[0]), M.ScalePixels_S(1.0f), V[2] != 0);
        EXPECT_EQ(B.CaptionMargin[0], (TPoint{V[3], V[4]})) << Line;
        EXPECT_EQ(B.CaptionMargin[1], (TPoint{V[5], V[6]})) << Line;
        EXPECT_EQ(B.WindowBorder, (TRect{V[7], V[8], V[9], V[10]})) << Line;
        EXPECT_EQ(B.WindowBorder_Maximized, (TRect{V[11], V[12], V[13], V[14]})) << Line;
        EXPECT_EQ(B.Resizable, V[15] != 0) << Line;
    }
    // 48 rows must have been compared; without this count an empty file would pass.
    EXPECT_EQ(Rows, 6 * 4 * 2);
}

// The form takes the style's metrics from its display context: the sizable style with a
// maximized border at 144 PPI.
TEST_F(VectorForm, SetBorderStyleScalesByTheFormsContext)
{
    TVectorForm* Form = NewForm(vfbsNone, {100, 100, 500, 400}, false);
    TDispMetrics M;
    M.SetPPI(144);
    // The metrics must be in place before the style is set, because the style's sizes are scaled
    // at that moment: a 6-pixel border becomes 6 x 144 / 96 = 9.
    SetDispMetricsTree(*Form, &M);
    Form->SetBorderStyle(vfbsSizableAltMax);
    EXPECT_EQ(Form->WindowBorder(), (TRect{9, 9, 9, 9}));
    EXPECT_EQ(Form->CaptionMargin()[0], (TPoint{-3, -3}));
    EXPECT_EQ(Form->WindowBorder_Maximized, (TRect{6, 6, 6, 6}));
    EXPECT_EQ(Form->CaptionMargin()[1], (TPoint{-3, -4}));
    EXPECT_EQ(Form->MinMax(), (TRect{0, 0, MaxFormExtent, MaxFormExtent}));
    // The inner area kept its place and size; the border grew around it.
    EXPECT_EQ(Form->BoundsRect(), (TRect{91, 91, 509, 409}));
    // The whole window is client area, so the client rectangle includes the border: 400 + 2 x 9 =
    // 418 wide and 300 + 2 x 9 = 318 high.
    EXPECT_EQ(Form->GetInnerRect(), (TRect{9, 9, 409, 309}));
    EXPECT_EQ(Form->GetClientRect(), (TRect{0, 0, 418, 318}));

    Form->SetBorderStyle(vfbsSingle);
    const TRect Inner = Form->GetInnerRect();
    // A style that does not resize pins the minimum and the maximum to the current inner size.
    EXPECT_EQ(Form->MinMax(), (TRect{Inner.Right - Inner.Left, Inner.Bottom - Inner.Top, Inner.Right - Inner.Left,
                                     Inner.Bottom - Inner.Top}));
}

TEST_F(VectorForm, BorderColourAndAlphaFollowTheActivationAndGlass)
{
    TVectorForm* Form = NewForm(vfbsSizable, {100, 100, 500, 400}, false);
    Form->SetColor(0x00102030);
    struct TCase {
        uint8_t Glass;
        float Step;
        uint32_t Colour;
        int32_t Alpha;
    } Cases[] = {
        {0, 0.0f, 0x00142434, 256}, // inactive: 4 lighter per channel
        {0, 1.0f, 0x00102030, 256},
        {3, 1.0f, 0x00102030, 234},
        {3, 0.0f, 0x00142434, 214},
        {1, 0.5f, 0x00122232, 246},
    };
    for (const TCase& C : Cases) {
        Form->HasGlass = C.Glass;
        // The step is written directly, so no clock is needed. At 0.5 the colour lies half-way: 2
        // lighter per channel, 0x102030 to 0x122232.
        Form->FX_ActiveStep = C.Step;
        uint32_t Colour;
        int32_t Alpha;
        Form->GetBorderColor(Colour, Alpha);
        EXPECT_EQ(Colour, C.Colour) << int(C.Glass) << " " << C.Step;
        EXPECT_EQ(Alpha, C.Alpha) << int(C.Glass) << " " << C.Step;
        // The background takes the same tint whatever the glass value is; glass lowers only the
        // alpha.
        EXPECT_EQ(uint32_t(Form->GetBackColor()), C.Colour);
    }
}

TEST_F(VectorForm, TheFancyAnimationLevelGatesTheSizingLightAndTheShowSweep)
{
    struct TCase {
        int32_t Level;
        bool Light, Sweep;
    } Cases[] = {{1, false, false}, {2, true, false}, {3, true, true}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Level);
        // The level has to be set before the form is shown, since showing decides whether a sweep
        // starts. Each round therefore makes a new form and deletes it at the end.
        FancyAnimationsLevel = C.Level;
        TVectorForm* Form = NewForm(vfbsSizable, {100, 100, 500, 400});
        EXPECT_EQ(Form->FX_ShowStep < 1, C.Sweep);
        EXPECT_EQ(Form->GlassFrame.Enabled, C.Level >= 2);
        EXPECT_EQ(Form->HasGlass, 0); // no compositor glass here
        // The point (3, 150) lies on the left border, so its hit zone starts a resize, which is
        // what may switch the light on.
        Form->StartMoveResize(*Form, 0, 3, 150, Form->GetHitZone(3, 150));
        EXPECT_EQ(Form->FX_Sizing, C.Light);
        Form->EndMoveResize(*Form);
        delete Form;
    }
}

TEST_F(VectorForm, HidingInTheSweepEndsItSoTheNextShowSweepsAgain)
{
    FancyAnimationsLevel = 3;
    TVectorForm* Form = NewForm(vfbsSizable, {100, 100, 500, 400});
    ASSERT_EQ(Form->FX_ShowStep, 0.0f);
    Clock.Clock.Tick(300);
    // The sweep is a third done after 300 ms.
    EXPECT_NEAR(Form->FX_ShowStep, 1.0 / 3, 1e-6);
    Form->Hide();
    PumpWindowMessages();
    // Hiding puts the sweep at its resting value 1 and the active look at 0, and disconnects the
    // form from the clock. The next show can then start again from 0.
    EXPECT_EQ(Form->FX_ShowStep, 1.0f);
    EXPECT_EQ(Form->FX_ActiveStep, 0.0f);
    EXPECT_FALSE(Animating(*Form));
    Form->Show();
    PumpWindowMessages();
    EXPECT_EQ(Form->FX_ShowStep, 0.0f);
    // Without a top border there is nothing to sweep.
    Form->Hide();
    Form->SetBorderStyle(vfbsNone);
    Form->Show();
    PumpWindowMessages();
    EXPECT_EQ(Form->FX_ShowStep, 1.0f);
}

// Each effect leaves 1 % of its distance after its time, snaps within 2^-12 of its target and
// stops the clock at rest.
TEST_F(VectorForm, EffectStepsApproachTheirTargetsOnTheClock)
{
    TVectorForm* Form = NewForm(vfbsSizable, {100, 100, 500, 400});
    ASSERT_TRUE(Form->Active());
    ASSERT_TRUE(Animating(*Form));
    Clock.Clock.Tick(300);
    // Fading in takes 300 ms, so 1 % of the way is left; the small ticks that follow bring it to
    // exactly 1.
    EXPECT_NEAR(Form->FX_ActiveStep, 0.99, 1e-6);
    EXPECT_GT(TickToRest(*Form, 16), 0);
    EXPECT_EQ(Form->FX_ActiveStep, 1.0f);

    Form->StartMoveResize(*Form, 0, 395, 295, Form->GetHitZone(395, 295));
    ASSERT_TRUE(Form->FX_Sizing);
    // The corner's hit zone is 0x108, of which the light keeps only the 8.
    EXPECT_EQ(Form->FX_HitWhere, 8);
    Clock.Clock.Tick(200);
    EXPECT_NEAR(Form->FX_SizingStep, 0.99, 1e-6);
    // The last step before the snap is still more than 2^-12 away.
    float Before = Form->FX_SizingStep;
    while (Form->FX_SizingStep < 1) {
        Before = Form->FX_SizingStep;
        Clock.Clock.Tick(16);
    }
    // The snap distance is 1 / 4096, about 0.000244. Had the loop stopped later than that, the
    // step before the last would already be closer to 1.
    EXPECT_LT(Before, 1 - 1.0f / 4096);
    EXPECT_FALSE(Animating(*Form));

    Form->EndMoveResize(*Form);
    Clock.Clock.Tick(300);
    EXPECT_NEAR(Form->FX_SizingStep, 0.01, 1e-6);
    TickToRest(*Form, 16);
    EXPECT_EQ(Form->FX_SizingStep, 0.0f);

    Form->ForceShowActive(false);
    // Fading out takes 600 ms, twice as long as fading in.
    Clock.Clock.Tick(600);
    EXPECT_NEAR(Form->FX_ActiveStep, 0.01, 1e-6);
    TickToRest(*Form, 16);
    EXPECT_EQ(Form->FX_ActiveStep, 0.0f);

    // Without focus animation the look switches at once.
    Form->Options |= wpNoFocusAnim;
    Form->ForceShowActive(true);
    // The switch still shows after one tick, here of only 16 ms.
    Clock.Clock.Tick(16);
    EXPECT_EQ(Form->FX_ActiveStep, 1.0f);
}

// While only the sizing light moves, just the frame's strips are repainted; a change of the
// active look repaints the whole form.
TEST_F(VectorForm, ATickInvalidatesTheStripsUnlessTheActiveLookChanges)
{
    TVectorForm* Form = NewForm(vfbsSizable, {100, 100, 500, 400});
    // The activation fade must be over first, or its ticks would invalidate the whole form and
    // hide the strips.
    TickToRest(*Form, 16);
    const HWND Wnd = Form->Handle();
    ValidateRect(Wnd, nullptr);
    Form->StartMoveResize(*Form, 0, 3, 150, 1);
    Clock.Clock.Tick(16);
    std::vector<TRect> Strips = UpdateRects(Wnd);
    // Sorting by top, then left, makes the comparison independent of the order in which the region
    // lists its rectangles.
    std::sort(Strips.begin(), Strips.end(), [](const TRect& A, const TRect& B) {
        return std::pair(A.Top, A.Left) < std::pair(B.Top, B.Left);
    });
    // The top and left strips are one pixel wide, the right and bottom ones cover the full 6-pixel
    // border: 394 to 400 and 294 to 300.
    EXPECT_EQ(Strips, (std::vector<TRect>{{0, 0, 400, 1}, {0, 1, 1, 294}, {394, 1, 400, 294}, {0, 294, 400, 300}}));

    ValidateRect(Wnd, nullptr);
    Form->ForceShowActive(false);
    Clock.Clock.Tick(16);
    EXPECT_EQ(UpdateRects(Wnd), (std::vector<TRect>{{0, 0, 400, 300}}));
    Form->EndMoveResize(*Form);

    // A form that cannot be resized has hairline strips only.
    Form->SetNoResize();
    TickToRest(*Form, 16);
    Form->ForceShowActive(true);
    // Ending the fade at once and validating afterwards leaves only what InvalidateBorder adds.
    Form->AbortFX_Active();
    ValidateRect(Wnd, nullptr);
    Form->InvalidateBorder();
    EXPECT_EQ(UpdateRects(Wnd).back(), (TRect{0, 299, 400, 300}));
}

// The caption bar reaches into the new border by its margin, the unaligned children move with
// the client origin, and the area below the bar keeps its place on the screen.
TEST_F(VectorForm, ANewBorderKeepsTheAreaBelowTheCaptionBar)
{
    TVectorForm* Form = NewForm(vfbsNone, {100, 100, 500, 400});
    auto* Caption = new TNewCaption(Form);
    Caption->SetParent(Form);
    Caption->SetAlignWithMargins(true);
    Caption->Margins().SetBounds(0, 0, 0, 0);
    auto* Child = new TQuickGraphicControl(Form);
    Child->SetParent(Form);
    Child->SetBounds(10, 40, 20, 20);
    PumpWindowMessages();
    ASSERT_EQ(Caption->ClientToScreen({0, 20}).Y, 120);

    Form->SetBorderStyle(vfbsSizable);
    // The border is 6, but the bar reaches 2 pixels into it, so the client origin lies only 4
    // below the window's top.
    EXPECT_EQ(Form->ClientOriginInWindow(), (TPoint{6, 4}));
    EXPECT_EQ(Child->BoundsRect(), (TRect{16, 44, 36, 64}));
    EXPECT_EQ(Caption->BoundsRect(), (TRect{4, 4, 408, 24}));
    // The window grows by that origin at the left and top, 100 - 6 and 100 - 4, and by the full
    // border at the right and bottom.
    EXPECT_EQ(Form->BoundsRect(), (TRect{94, 96, 506, 406}));
    // The window's top is now 96 and the bar starts at 4, so its row 20 is still at 96 + 4 + 20 =
    // 120.
    EXPECT_EQ(Caption->ClientToScreen({0, 20}).Y, 120);

    Form->ChangeScale(144, 96);
    EXPECT_EQ(Form->PixelsPerInch, 144);
    // The reach into the border scales too: 2 x 144 / 96 = 3.
    EXPECT_EQ(Form->CaptionMargin()[0], (TPoint{-3, -3}));
}

TEST_F(VectorForm, ChildrenWithTheParentColourTakeTheTintedBackground)
{
    TVectorForm* Form = NewForm(vfbsSizable, {100, 100, 500, 400});
    auto* Child = new TQuickGraphicControl(Form);
    Child->SetParent(Form);
    Child->SetParentColor(true);
    Form->SetColor(0x00102030);
    // Between the two looks the child would get a mixed colour, so the comparison waits for rest.
    TickToRest(*Form, 16);
    EXPECT_EQ(Child->Color(), 0x00102030);
    Form->ForceShowActive(false);
    TickToRest(*Form, 16);
    EXPECT_EQ(Child->Color(), 0x00142434);
}

TEST_F(VectorForm, AChildVectorFormShownBecomesItsParentsActiveForm)
{
    TVectorForm* Main = NewForm(vfbsSizable, {100, 100, 500, 400});
    auto* Child = new TChildVectorForm(App);
    Child->SetBorderStyle(TFormBorderStyle::bsNone);
    Child->SetParent(Main);
    Child->SetBounds(20, 20, 200, 150);
    // Both settings hold before the child form is first shown.
    EXPECT_TRUE(Child->TabStop());
    EXPECT_TRUE(Child->Options & wpNoFlickerSizing);
    Child->Show();
    PumpWindowMessages();
    EXPECT_TRUE(Child->Active());
    EXPECT_EQ(TCustomWPForm::FindActiveChildForm(*Main), Child);
}
