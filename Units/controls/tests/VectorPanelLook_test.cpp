/*
 * Checks how a vector panel derives its colours, sizes its border and caption strip, paints
 * itself, collapses and glows with the focus. Paint tests point the panel's canvas at a bitmap of
 * their own, then read pixels, inspect the recorded drawing calls or compare with a golden
 * picture. Colour results are checked against a Python script fed with the same inputs. Two
 * fixtures split the work: one has real fonts and sets animation steps by hand, the other runs
 * animations on the kit's virtual clock. Parent-opacity cases sit on a separate glass form, which
 * must outlive its panels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorPanelProbe.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorForm.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

constexpr TRect LookBounds{10, 10, 210, 110}; // 200 x 100

// The panel painted into DIB with its origin at (X, Y).
void PaintPanelAt(TCustomVectorPanel& P, TDIB& DIB, int32_t X, int32_t Y)
{
    // The shift is undone after painting, so several panels can be painted in turn into one sheet,
    // each at its own place.
    DIB.MoveOrg(X, Y, 1);
    P.QuickCanvas().FDIB = &DIB;
    P.Paint();
    // The bitmap often dies before the panel does, so the canvas must not keep pointing at it.
    P.QuickCanvas().FDIB = nullptr;
    DIB.MoveOrg(-X, -Y, 1);
}

// The panel alone in a bitmap over Background, its origin at (Margin, Margin).
std::unique_ptr<TDIB> PaintPanel(TCustomVectorPanel& P, uint32_t Background = 0, int32_t Margin = 0)
{
    // The margin shows whether a panel paints outside itself: with 4, a 200 x 100 panel gets a 208
    // x 108 bitmap and should cover only x 4 to 204 and y 4 to 104.
    auto DIB = std::make_unique<TDIB>(P.Width() + 2 * Margin, P.Height() + 2 * Margin, 32, true);
    DIB->FillRect({0, 0, DIB->Width(), DIB->Height()}, Background, 256);
    PaintPanelAt(P, *DIB, Margin, Margin);
    return DIB;
}

// A shown vector form whose border colour and opacity the panels on it take.
struct TGlassForm {
    std::unique_ptr<TVectorForm> Form{new TVectorForm(nullptr)};
    explicit TGlassForm(TColor Color)
    {
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBorderStyle(vfbsNone);
        Form->SetBoundsRect({600, 100, 1000, 400});
        Form->SetColor(Color);
        Form->HasGlass = 3;
        Form->FX_ActiveStep = 1;
        Form->Show();
        TControlKit::Pump();
    }
};

// Real fonts serve the caption heights and the golden picture. No test on this fixture steps the
// clock; they write FX_Step or CollapseFX_Step directly instead.
class VectorPanelLook : public ::testing::Test {
protected:
    TPanelProbe& Place(TQuickScrollBoxOptions Options = sbScrollChildren, TRect Bounds = LookBounds)
    {
        return Kit.Place<TPanelProbe>(Bounds, Options);
    }
    TControlKit Kit{TKitFonts::Real};
};

// What animates, on the virtual clock (the real font unit brings a clock of its own).
class VectorPanelAnimated : public ::testing::Test {
protected:
    TPanelProbe& Place(TQuickScrollBoxOptions Options = sbScrollChildren, TRect Bounds = LookBounds)
    {
        return Kit.Place<TPanelProbe>(Bounds, Options);
    }
    TControlKit Kit;
};

// Expected sizes are built from the panel's own display metrics, so they hold at whatever scale
// the tests run.
int32_t HalfPixel(const TControl& C) { return GetDispMetrics(C)->HalfPixelSizeRI; }

// Eight upper-case digits without a prefix, the form the script has to write too, since the
// results are compared as text: 0x00336699 becomes 00336699.
std::string Hex(uint32_t V)
{
    char B[16];
    std::snprintf(B, sizeof B, "%08X", V);
    return B;
}

} // namespace

// Background, gradient and caption colours and what the children are told, through the fade,
// the caption rules and both parent-opacity rules: all against the script.
TEST_F(VectorPanelAnimated, ColoursMatchTheWorkedOutOnes)
{
    VN_REQUIRE_TOOLS("python3");
    TGlassForm Glass(TColor(0x00102030));
    // The form's own activation light settles first: its border colour then stays.
    Kit.Step(1000);
    // Set again after the wait, so the cases start from a fixed step whatever the settling left
    // here.
    Glass.Form->FX_ActiveStep = 1;
    struct TCase {
        TQuickScrollBoxOptions Options;
        bool OnGlass;
        TColor Color, Grad;
        int32_t Alpha, Darken;
        bool Fading;
    };
    // The rows take plain colours, the caption rule alone, each parent-opacity rule alone and then
    // each together with the caption rule. The last two rows are read during a fade to the
    // disabled look.
    const TCase Cases[] = {
        {0, false, 0x00336699, 0x00101010, 256, -23, false},
        {0, false, 0x00F0F0F0, 0x00101010, 256, 40, false},
        {sbCaptionParentCol, false, 0x00336699, 0x00101010, 256, -23, false},
        {sbParentAlpha, true, 0x00336699, 0x00808080, 256, -23, false},
        {sbParentAlphaAlt, true, 0x00336699, 0x00808080, 200, -23, false},
        {sbParentAlpha | sbCaptionParentCol, true, 0x00336699, 0x00808080, 256, -23, false},
        {sbParentAlphaAlt | sbCaptionParentCol, true, 0x00C08040, 0x00808080, 100, -23, true},
        {0, false, 0x00C08040, 0x00204080, 256, -23, true},
    };
    std::vector<TPanelProbe*> Panels;
    std::vector<std::string> Ours;
    std::ostringstream Lines;
    // Nine significant digits bring a float back exactly, so the script computes with the same
    // fade step as the panel.
    Lines.precision(9);
    for (const TCase& C : Cases) {
        TPanelProbe* P;
        if (C.OnGlass) {
            P = new TPanelProbe(C.Options); // the form frees it
            P->SetParent(Glass.Form.get());
            P->SetBoundsRect({10, 10, 110, 60});
        } else {
            P = &Place(C.Options);
        }
        P->SetGradColor(C.Grad);
        P->SetAlpha(C.Alpha);
        P->SetCaptionDarken(C.Darken);
        auto* Child = new TPanelChild(*P, {0, 0, 10, 10});
        // Set before the panel gets its colour, so that the child's Color() shows what the panel
        // passes on when its colour changes.
        Child->SetParentColor(true);
        P->SetColor(C.Color);
        if (C.Fading) {
            P->SetShowDisabled(true);
            // Long enough to leave the start of the fade, short enough not to finish it: a step
            // near 0 or 1 would hardly test the mixing.
            Kit.Step(160);
            ASSERT_GT(P->ShowDisabledStep(), 0.1f);
            if (!C.OnGlass) {
                ASSERT_LT(P->ShowDisabledStep(), 0.9f) << "part way";
            }
        }
        // Off the form these values stand: the parent's background and a weight of 256. For a
        // panel on the form, GetBorderColor is handed both.
        uint32_t Base = uint32_t(GetParentBackColor(*P));
        int32_t W = 256;
        if (C.OnGlass)
            Glass.Form->GetBorderColor(Base, W);
        // One line per case, in the field order the script reads; the flags are written as 0 or 1.
        Lines << uint32_t(C.Color) << " " << uint32_t(C.Grad) << " " << P->ShowDisabledStep() << " " << C.Darken << " "
              << bool(C.Options & sbCaptionParentCol) << " " << bool(C.Options & sbParentAlpha) << " "
              << bool(C.Options & sbParentAlphaAlt) << " " << C.Alpha << " " << Base << " " << W << "\n";
        // Taken now: the next cases' clock steps move a fade further.
        Ours.push_back(Hex(uint32_t(P->BackColor())) + " " + Hex(uint32_t(P->BackGradColor())) + " " +
                       Hex(uint32_t(P->CaptionColor())) + " " + Hex(uint32_t(Child->Color())));
        Panels.push_back(P);
    }
    vntest::TTempFolder Folder;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the script opens it.
    std::ofstream(Folder.Path("cases.txt")) << Lines.str();
    const std::string Command = "python3 " VN_TEST_DATA "/vector_panel_colours.py " + Folder.Path("cases.txt") + " " +
                                Folder.Path("colours.txt");
    ASSERT_EQ(std::system(Command.c_str()), 0);
    std::ifstream In(Folder.Path("colours.txt"));
    for (size_t i = 0; i < Ours.size(); ++i) {
        std::string Line;
        ASSERT_TRUE(std::getline(In, Line)) << "case " << i;
        EXPECT_EQ(Ours[i], Line) << "case " << i;
    }
    // Walks the test's own list, so deleting a panel cannot disturb the loop. Panels made by Place
    // stay with the kit.
    for (TPanelProbe* P : Panels)
        if (P->Parent() == Glass.Form.get())
            delete P;
}

TEST_F(VectorPanelLook, AlphaBelowFullMakesThePanelTransparentOnce)
{
    auto& P = Place();
    EXPECT_FALSE(P.Transparent());
    P.SetAlpha(255);
    EXPECT_TRUE(P.Transparent());
    // Taken at 255, so the comparison below covers the step from 255 to 128, not the one down from
    // 256.
    const TColor Back = P.BackColor();
    P.SetAlpha(128);
    EXPECT_TRUE(P.Transparent());
    EXPECT_EQ(P.BackColor(), Back) << "without a parent-opacity rule the colours stay";
    P.SetAlpha(256);
    EXPECT_FALSE(P.Transparent());

    // The same 255 that made the first panel transparent leaves this one as it was, so
    // Transparent() does not tell whether Alpha is full.
    auto& Alt = Place(sbScrollChildren | sbParentAlphaAlt);
    Alt.SetAlpha(255);
    EXPECT_FALSE(Alt.Transparent());
}

TEST_F(VectorPanelLook, BorderWidthsAndCaptionHeight)
{
    auto& P = Place();
    const TDispMetrics& M = *GetDispMetrics(P);
    const int32_t hp = M.HalfPixelSizeRI;
    P.SetStyle(psSober);
    EXPECT_EQ(P.BorderSize, hp);
    P.SetStyle(psSoberFocus);
    EXPECT_EQ(P.BorderSize, M.ScalePixels(2) + hp) << "the focus style's minimum";
    EXPECT_EQ(P.GetDefBorderSize(), hp);
    P.SetBorderStyle(bsOpaqueDoubleAlt);
    // The larger of the two wins: with a half pixel of 1 and a scale of 1 that is max(2, 3) = 3,
    // so the double border is hidden by the focus minimum.
    EXPECT_EQ(P.BorderSize, std::max(2 * hp, M.ScalePixels(2) + hp));

    EXPECT_TRUE(P.CaptionR().Bottom <= P.CaptionR().Top) << "no text, no height, not collapsible: no strip";
    P.SetScrollOptions(sbScrollChildren | sbCollapsible);
    // Being collapsible is enough to get a strip, even without text.
    P.UpdateCaptionRect();
    const int32_t Nice = P.QuickFont().GetNiceHeight(1.3);
    // The right edge is compared with itself, so only the left, top and bottom are checked here.
    EXPECT_EQ(P.CaptionR(), (TRect{-hp, -hp, P.CaptionR().Right, Nice + hp})) << "the font's nice height";
    P.SetCaptionHeight(30);
    // The strip reaches half a pixel size beyond the height at both ends: with 1 it runs from -1
    // to 31, which is 32.
    EXPECT_EQ(P.CaptionR().Bottom - P.CaptionR().Top, 30 + 2 * hp);
}

TEST_F(VectorPanelLook, DefaultStylePaintsOnlyItsBackgroundYetKeepsTheStrip)
{
    auto& P = Place(sbScrollChildren | sbAutoPadding);
    P.SetColor(TColor(0x00405060));
    P.SetCaption(u"Title");
    EXPECT_GT(P.CaptionR().Bottom, 5);
    EXPECT_EQ(P.Padding().Top(), P.CaptionR().Bottom);
    const auto DIB = PaintPanel(P, 0xFF000000, 4);
    EXPECT_EQ(DrawnBounds(*DIB, 0xFF000000), (TRect{4, 4, 204, 104}));
    // The samples start at the panel's top row, inside the strip, so a caption painted in this
    // style would show up. TColor keeps red in its lowest byte and the pixel keeps blue there,
    // hence 0x00405060 reads as 0xFF605040.
    for (int32_t y = 4; y < 104; y += 7)
        for (int32_t x = 4; x < 204; x += 7)
            ASSERT_EQ(DIB->ReadPixel(x, y), 0xFF605040u) << x << "," << y;
}

TEST_F(VectorPanelLook, CollapseArrowTurnsAndStrengthens)
{
    TRecordingAggFactory Recording;
    auto& P = Place(sbScrollChildren | sbCollapsible);
    P.SetStyle(psSober);
    P.SetCaptionHeight(20);
    // With a half pixel of 1 the strip runs from -1 to 21, so its centre is 10 and the tip is
    // compared with 10.5, the middle of that pixel row.
    const int32_t c = (P.CaptionR().Top + P.CaptionR().Bottom) / 2;
    for (float Step : {0.0f, 1.0f}) {
        P.CollapseFX_Step = Step;
        const auto DIB = PaintPanel(P);
        ASSERT_NE(TRecordingAgg2D::Last, nullptr);
        const TRecordingAgg2D& Agg = *TRecordingAgg2D::Last;
        const auto Colors = Agg.Only("lineColor");
        ASSERT_FALSE(Colors.empty());
        // The arrow's line colour is the last one set; its top byte is the opacity, 80 when
        // expanded and 255 when collapsed.
        EXPECT_EQ(uint32_t(Colors.back().Args[0]) >> 24, Step == 0 ? 80u : 255u);
        // The arrow's tip ends its first curve: above the centre pointing up (pi/2), below it
        // pointing down (3 pi/2).
        const auto Curves = Agg.Only("cubicCurveTo");
        ASSERT_GE(Curves.size(), 2u);
        // The arrow's curves are the last two recorded. The sixth argument of a cubic curve is the
        // y of its end point.
        const double TipY = Curves[Curves.size() - 2].Args[5];
        if (Step == 0)
            EXPECT_LT(TipY, c + 0.5);
        else
            EXPECT_GT(TipY, c + 0.5);
    }
}

TEST_F(VectorPanelLook, OpaqueCaptionBlendsAndATranslucentOneIsCopied)
{
    {
        // Lives only in this block, because the second half reads real pixels.
        TRecordingAggFactory Recording;
        auto& P = Place();
        P.SetStyle(psSober);
        P.SetCaption(u"Title");
        const auto DIB = PaintPanel(P);
        ASSERT_NE(TRecordingAgg2D::Last, nullptr);
        const auto& Calls = TRecordingAgg2D::Last->Calls;
        // Follows the blend mode up to the first filled path, so it ends as the mode in force for
        // that fill; -1 means none was set before it.
        int32_t Mode = -1;
        for (const TAggCall& C : Calls) {
            if (C.Op == "blendMode")
                Mode = int32_t(C.Args[0]);
            if (C.Op == "drawPath" && C.Args[0] == double(TAgg2D::FillOnly))
                break;
        }
        EXPECT_EQ(Mode, TAgg2D::BlendAlpha);
    }
    TGlassForm Glass(TColor(0x00102030));
    auto* P = new TPanelProbe(sbScrollChildren | sbCaptionParentCol | sbParentAlpha);
    P->SetParent(Glass.Form.get());
    P->SetBoundsRect({10, 10, 210, 110});
    P->SetStyle(psSober);
    P->SetCaption(u"Title");
    const uint32_t Caption = uint32_t(P->CaptionColor());
    // With an opaque caption, copying and blending would give the same pixels and the test would
    // prove nothing.
    ASSERT_LT(Caption >> 24, 0xFFu);
    const uint32_t a = Caption >> 24;
    // Premultiplies a channel, rounding to nearest: 128 at opacity 128 gives (16384 + 127) / 255 =
    // 64.
    const auto Pre = [a](uint32_t Channel) { return (Channel * a + 127) / 255; };
    const uint32_t Expected = a << 24 | Pre(Caption & 0xFF) << 16 | Pre(Caption >> 8 & 0xFF) << 8 | Pre(Caption >> 16 & 0xFF);
    const TRect C = P->CaptionR();
    // One expected pixel for all three backgrounds: a blended caption would let black, white or
    // nothing show through and differ between them.
    for (uint32_t Under : {0xFF000000u, 0xFFFFFFFFu, 0x00000000u}) {
        const auto DIB = PaintPanel(*P, Under);
        const uint32_t Inside = DIB->ReadPixel(C.Left + 6, (C.Top + C.Bottom) / 2 + 3);
        EXPECT_NEAR(int32_t(Inside >> 24), int32_t(Expected >> 24), 1) << std::hex << Under;
        for (int k = 0; k < 24; k += 8)
            EXPECT_NEAR(int32_t(Inside >> k & 0xFF), int32_t(Expected >> k & 0xFF), 1) << std::hex << Under;
    }
}

// The sober styles with the focus glow, opaque and translucent caption tabs, and the caption
// straightening as the panel collapses.
TEST_F(VectorPanelLook, LooksAsReviewed)
{
    TGlassForm Glass(TColor(0x00302820));
    TDIB Sheet(400, 210, 32, true);
    Sheet.FillRect({0, 0, 400, 210}, 0xFF283038, 256);
    const auto Styled = [](TCustomVectorPanel& P, TVectorPanelStyle Style, const char16_t* Text) {
        P.SetColor(TColor(0x00605040));
        P.SetStyle(Style);
        P.SetAltColor(TColor(0x0020C0F0));
        P.QuickFont().SetColor(0x00F0F0F0);
        P.SetCaption(Text);
    };
    auto& Sober = Place(sbScrollChildren, {0, 0, 180, 60});
    Styled(Sober, psSober, u"Sober");
    PaintPanelAt(Sober, Sheet, 10, 10);
    auto& Focus = Place(sbScrollChildren, {0, 0, 180, 60});
    Styled(Focus, psSoberFocus, u"Focused");
    // Full glow without needing the focus or a clock.
    Focus.FX_Step = 1;
    PaintPanelAt(Focus, Sheet, 210, 10);
    auto* Glassy = new TPanelProbe(sbScrollChildren | sbCaptionParentCol | sbParentAlpha); // the form frees it
    Glassy->SetParent(Glass.Form.get());
    Glassy->SetBoundsRect({0, 0, 180, 60});
    Styled(*Glassy, psSober, u"Translucent");
    PaintPanelAt(*Glassy, Sheet, 10, 80);
    int32_t X = 10;
    for (float Step : {0.0f, 0.5f, 1.0f}) {
        auto& Collapsing = Place(sbScrollChildren | sbCollapsible, {0, 0, 120, 40});
        Styled(Collapsing, psSober, u"Fold");
        Collapsing.CollapseFX_Step = Step;
        // The step was written directly, so the caption rectangle has to be brought up to date by
        // hand before painting.
        Collapsing.UpdateCaptionRect();
        PaintPanelAt(Collapsing, Sheet, X, 150);
        // Three panels 120 wide start at x 10, 140 and 270 and end at 390, inside the 400 wide
        // sheet.
        X += 130;
    }
    ExpectDIBGolden(Sheet, VN_TEST_DATA "/VectorPanelLooks.png", 2);
}

// Collapse and the focus glow.

TEST_F(VectorPanelAnimated, CollapseRunsToItsCaptionAndBack)
{
    auto& P = Place(sbScrollChildren | sbCollapsible);
    P.SetCaptionHeight(20);
    TPanelChild Child(P, {5, 30, 50, 60});
    const int32_t hp = HalfPixel(P);
    // Read before collapsing, as the yardstick for the collapsed height and the child's shift. A
    // caption height of 20 puts the bottom at 20 plus a half pixel, so this is 20.
    const int32_t Strip = P.CaptionR().Bottom - hp;
    P.SetCollapsed(true);
    Kit.Step(48);
    EXPECT_GT(P.CollapseFX_Step, 0.0f);
    EXPECT_LT(P.CollapseFX_Step, 1.0f);
    EXPECT_FALSE(P.IsFullyExpanded());
    Kit.Step(1000);
    EXPECT_EQ(P.CollapseFX_Step, 1.0f);
    EXPECT_EQ(P.Height(), Strip);
    // While collapsed, the true height counts the strip on top of the expanded height, 100 + 20 =
    // 120; expanded again it is plain 100.
    EXPECT_EQ(P.TrueHeight(), 100 + P.CaptionR().Bottom - hp);
    EXPECT_EQ(Child.Top(), 30 + Strip) << "slid by the strip";
    EXPECT_FALSE(P.IsFullyExpanded());
    const float AtRest = P.CollapseFX_Step;
    Kit.Step(100);
    EXPECT_EQ(P.CollapseFX_Step, AtRest) << "disconnected";

    // The way back must restore height and child position exactly, or repeated folding would make
    // the layout drift.
    P.SetCollapsed(false);
    Kit.Step(1000);
    EXPECT_EQ(P.CollapseFX_Step, 0.0f);
    EXPECT_EQ(P.Height(), 100);
    EXPECT_EQ(Child.Top(), 30);
    EXPECT_TRUE(P.IsFullyExpanded());
    EXPECT_EQ(P.TrueHeight(), 100);
}

TEST_F(VectorPanelAnimated, HiddenPanelsAndPanelsWithoutAClockCollapseAtOnce)
{
    auto& Hidden = Place(sbScrollChildren | sbCollapsible);
    Hidden.SetCaptionHeight(20);
    Hidden.SetVisible(false);
    // No clock step follows in this test, so the end state has to be reached inside SetCollapsed
    // itself.
    Hidden.SetCollapsed(true);
    EXPECT_EQ(Hidden.CollapseFX_Step, 1.0f);
    EXPECT_EQ(Hidden.Height(), Hidden.CaptionR().Bottom - HalfPixel(Hidden));
    EXPECT_EQ(Hidden.TrueHeight(), 100 + Hidden.CaptionR().Bottom - HalfPixel(Hidden));

    // A clock that refuses the connection leaves no tick to come: the end state at once.
    auto& Refused = Place(sbScrollChildren | sbCollapsible);
    Refused.SetCaptionHeight(20);
    Kit.Clock().ConnectAnswer = 0;
    Refused.SetCollapsed(true);
    // Only the one call meets the refusal; later connections succeed again.
    Kit.Clock().ConnectAnswer = 1;
    EXPECT_EQ(Refused.CollapseFX_Step, 1.0f);
    EXPECT_EQ(Refused.Height(), Refused.CaptionR().Bottom - HalfPixel(Refused));
}

TEST_F(VectorPanelAnimated, FocusGlowRisesAndFallsInThreeHundredMs)
{
    auto& P = Place();
    P.SetStyle(psSoberFocus);
    P.SetTabStop(true);
    auto& Other = Place();
    Other.SetTabStop(true);
    Kit.Focus(P);
    // The glow rises fast and then eases in: above 0.8 by 144 ms, at least 0.99 by 304 ms and
    // exactly 1 by 400 ms. The fall is held to the same times at its end.
    Kit.Step(144);
    EXPECT_GT(P.FX_Step, 0.8f);
    EXPECT_LT(P.FX_Step, 0.95f);
    Kit.Step(160);
    EXPECT_GE(P.FX_Step, 0.99f) << "within 1 % at 300 ms";
    Kit.Step(96);
    EXPECT_EQ(P.FX_Step, 1.0f);
    Kit.Focus(Other);
    Kit.Step(304);
    EXPECT_LE(P.FX_Step, 0.01f);
    Kit.Step(96);
    EXPECT_EQ(P.FX_Step, 0.0f);
}
