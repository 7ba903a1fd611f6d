#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorFrames.h"
#include "Units/gui/tests/RecordingAgg2D.h"
#include "testing/ScopedOverride.h"

namespace {

constexpr double FramePlanSeam = 0.70710678118;
constexpr float FramePlanTiny = 1.0f / 65536;

TFrameDesc PlanDesc(TBtnFrameStyle Style, TQuickBorderStyleEx Border, float Press, uint32_t Face = 0x808080,
                    uint32_t Back = 0xC0C0C0)
{
    TFrameDesc D;
    D.Color = Face;
    D.BackColor = Back;
    D.Press = Press;
    D.R = {0, 0, 60, 20};
    D.Style = Style;
    D.BorderEx = Border;
    return D;
}

// DrawFrame on a recording canvas: the calls it makes and the gradient buffers it leaves.
struct TFramePlan {
    TRecordingAggFactory Recording;
    TDIB B{80, 40, 32, true};
    TFrameDesc D;
    std::vector<TAggCall> Calls;

    explicit TFramePlan(const TFrameDesc& Desc) : D(Desc)
    {
        B.FillRect(B.ClipR(), 0, 256);
        B.Agg2D();
        TRecordingAgg2D::Last->Calls.clear();
        DrawFrame(D, B);
        Calls = TRecordingAgg2D::Last->Calls;
    }
    std::vector<TAggCall> Only(const std::string& Op) const { return TRecordingAgg2D::Last->Only(Op); }
    int16_t Stop(uint32_t Selector, int Entry) const
    {
        return TRecordingAgg2D::Last->Gradients[Selector][size_t(Entry)].Lane[0];
    }
    // Index of the first call of Op from From on; Calls.size() when none.
    size_t Find(const TAggCall& Call, size_t From = 0) const
    {
        return size_t(std::find(Calls.begin() + std::ptrdiff_t(From), Calls.end(), Call) - Calls.begin());
    }
};

bool HasPathCalls(const std::vector<TAggCall>& Calls)
{
    return std::any_of(Calls.begin(), Calls.end(), [](const TAggCall& C) {
        return C.Op == "resetPath" || C.Op == "moveTo" || C.Op == "lineTo" || C.Op == "cubicCurveTo" ||
               C.Op == "closePolygon";
    });
}

} // namespace

// Equal face and background: the contrast rule gives a black ring at alpha 60, and the light
// fill style has no body ring, so the body is one flat colour.
TEST(VectorFrames, LightFillAtRestOnItsOwnBackgroundGetsABlackRingAndAFlatBody)
{
    const TFramePlan Plan(PlanDesc(FS_SoberLightFill, bsxSingle, 0, 0x406080, 0x406080));
    const std::vector<TAggCall> Expected = {
        {"resetPath", {}},         {"moveTo", {1, 1}},
        {"lineTo", {59, 1}},       {"lineTo", {59, 19}},
        {"lineTo", {1, 19}},       {"closePolygon", {}},
        {"lineColor", {double(0x3C000000)}}, {"lineWidthEx", {1, 1 + FramePlanSeam}},
        {"drawPath", {1}},         {"fillColor", {double(0xFF806040)}},
        {"drawPath", {0}},         {"lineJoin", {double(TAgg2D::JoinRound)}}};
    EXPECT_EQ(Plan.Calls, Expected);
    // The content area: inside the ring and its spacing, square corners take only the margin.
    EXPECT_FLOAT_EQ(Plan.D.R.Left, 1 + FramePlanTiny);
    EXPECT_FLOAT_EQ(Plan.D.R.Top, 1 + FramePlanTiny);
    EXPECT_FLOAT_EQ(Plan.D.R.Right, 59 - FramePlanTiny);
    EXPECT_FLOAT_EQ(Plan.D.R.Bottom, 19 - FramePlanTiny);
}

// Pressing a sober button thickens its ring to 1.1 pixel sizes, darkens the outline and swaps
// the body's light gradient for a darker one.
TEST(VectorFrames, PressedSoberThickensTheRingAndDarkensTheGradient)
{
    struct {
        int32_t PPI;
        float Press;
        float RingWidth; // in pixel sizes
        double OutlineAlpha;
        int16_t BodyTop, BodyBottom; // blue x 128 of the body gradient's first and last stop
    } const Cases[] = {
        {96, 0, 1, 137, 17370, 12934},
        {96, 1, 1.1f, 157, 15398, 12442},
        {192, 1, 1.1f, 157, 15398, 12442},
    };
    vntest::TScopedOverride<int32_t> Threshold(MoveThreshold, MoveThreshold);
    for (const auto& Case : Cases) {
        TDispMetrics M;
        M.SetPPI(Case.PPI);
        TFrameDesc D = PlanDesc(FS_Sober, bsxSingle, Case.Press);
        D.Metrics = &M;
        const TFramePlan Plan(D);
        const float pw = M.PixelSizeR, RW = Case.RingWidth * pw;
        const std::string What = "ppi " + std::to_string(Case.PPI) + " press " + std::to_string(Case.Press);
        const auto Widths = Plan.Only("lineWidthEx");
        ASSERT_EQ(Widths.size(), 2u) << What;
        EXPECT_EQ(Widths[0], (TAggCall{"lineWidthEx", {double(pw + RW), double(pw) + FramePlanSeam}})) << What;
        EXPECT_EQ(Widths[1], (TAggCall{"lineWidthEx", {double(RW), double(RW) + FramePlanSeam}})) << What;
        EXPECT_EQ(Plan.Only("lineColor"), (std::vector<TAggCall>{{"lineColor", {Case.OutlineAlpha * 16777216}}}))
            << What;
        // Both gradients run down the path rectangle, half the ring beyond it.
        const float Top = RW + pw, Bottom = 20 - (RW + pw);
        const auto Gradients = Plan.Only("linearGradient");
        ASSERT_EQ(Gradients.size(), 2u) << What;
        for (uint32_t Selector = 0; Selector < 2; ++Selector)
            EXPECT_EQ(Gradients[Selector], (TAggCall{"linearGradient", {double(Top), double(Top - RW / 2), double(Top),
                                                                         double(Bottom + RW / 2), double(Selector)}}))
                << What;
        EXPECT_EQ(Plan.Stop(1, 0), Case.BodyTop) << What;
        EXPECT_EQ(Plan.Stop(1, 255), Case.BodyBottom) << What;
        EXPECT_EQ(Plan.Calls[Plan.Calls.size() - 2], (TAggCall{"drawPath", {double(TAgg2D::FillAndStrokeGradients)}}))
            << What;
    }
}

TEST(VectorFrames, CornersWordOfAllOnesDrawsTheCallersPath)
{
    TFrameDesc D = PlanDesc(FS_Sober, bsxSingle, 0);
    const TFramePlan Shaped(D);
    EXPECT_TRUE(HasPathCalls(Shaped.Calls));
    D.Corners = TBtnCorners::CallersPath();
    const TFramePlan Callers(D);
    EXPECT_FALSE(HasPathCalls(Callers.Calls));
    EXPECT_EQ(Callers.Only("drawPath"), Shaped.Only("drawPath"));
    EXPECT_FLOAT_EQ(Callers.D.R.Left, 1 + FramePlanTiny);
}

// Opaque rings: the background darkened by the contrast over 2^22 (grey 192 behind a flat face
// of 128 whose lower light is +28 and upper light -35): 120 for the ring, 72 for the top of its
// gradient.
TEST(VectorFrames, OpaqueRingsDarkenTheBackgroundByTheContrast)
{
    const TFramePlan Solid(PlanDesc(FS_SoberFlat, bsxSingle | bsxOpaque, 0));
    EXPECT_EQ(Solid.Only("lineColor"),
              (std::vector<TAggCall>{{"lineColor", {double(0xFF787878)}}, {"lineColor", {double(0xFF9C9C9C)}}}));
    const TFramePlan Graded(PlanDesc(FS_SoberFlat, bsxSingle | bsxOpaque | bsxGradient, 0));
    EXPECT_EQ(Graded.Only("lineColor"), (std::vector<TAggCall>{{"lineColor", {double(0xFF9C9C9C)}}}));
    EXPECT_EQ(Graded.Only("linearGradient"), (std::vector<TAggCall>{{"linearGradient", {2, 2, 2, 18, 0}}}));
    EXPECT_EQ(Graded.Stop(0, 0), 72 * 128);
    EXPECT_EQ(Graded.Stop(0, 255), 120 * 128);
}

// Outline styles draw nothing without border options; the transparent and fade-in styles at
// rest only work out their content area.
TEST(VectorFrames, OutlineAndFadeInStylesThatShowNothingMakeNoCalls)
{
    struct {
        TBtnFrameStyle Style;
        TQuickBorderStyleEx Border;
        float Inset; // how far the content area moves in, beyond the margin
    } const Cases[] = {
        {FS_SoberOutline, 0, -1},
        {FS_SoberOutlineColor, 0, -1},
        {FS_SoberOutlineTransparent, 0, -1},
        {FS_SoberOutlineSwitch, 0, -1},
        {FS_SoberOutlineFill, 0, -1},
        {FS_SoberOutlineTransparent, bsxSingle, 0},
        {FS_SoberOutlineFill, bsxDouble, 0},
        {FS_SoberPlainFadeIn, bsxSingle, 1},
    };
    for (const auto& Case : Cases) {
        const TFramePlan Plan(PlanDesc(Case.Style, Case.Border, 0));
        EXPECT_TRUE(Plan.Calls.empty()) << int(Case.Style) << " " << Case.Border;
        // -1: the rectangle stays as given.
        const float Want = Case.Inset < 0 ? 0 : Case.Inset + FramePlanTiny;
        EXPECT_FLOAT_EQ(Plan.D.R.Left, Want) << int(Case.Style) << " " << Case.Border;
        EXPECT_FLOAT_EQ(Plan.D.R.Right, 60 - Want) << int(Case.Style) << " " << Case.Border;
    }
}

// Double borders at rest: an outer ring shifted down, at 3/8 of the outline's alpha, then the
// main ring; mitred joins only after the outer ring.
TEST(VectorFrames, DoubleBorderDrawsAShiftedOuterRingFirst)
{
    const TFramePlan Plan(PlanDesc(FS_Sober, bsxDouble | bsxOpaque | bsxMiter, 0));
    const auto Colors = Plan.Only("lineColor");
    ASSERT_EQ(Colors.size(), 2u);
    const uint32_t Outer = uint32_t(Colors[0].Args[0]), Main = uint32_t(Colors[1].Args[0]);
    EXPECT_EQ(Outer >> 24, 95u);
    EXPECT_EQ(Main >> 24, 255u);
    EXPECT_EQ(Outer & 0xFFFFFF, Main & 0xFFFFFF);
    // X = 1.75, V = 0.25 pixel sizes.
    const size_t Ring = Plan.Find({"lineWidthEx", {2.75, 2 + FramePlanSeam}});
    ASSERT_LT(Ring, Plan.Calls.size());
    EXPECT_EQ(Plan.Calls[Ring + 1], (TAggCall{"translate", {0, 0.25}}));
    EXPECT_EQ(Plan.Calls[Ring + 2], (TAggCall{"drawPath", {1}}));
    EXPECT_EQ(Plan.Calls[Ring + 3], (TAggCall{"resetTransformations", {}}));
    EXPECT_EQ(Plan.Find({"lineJoin", {double(TAgg2D::JoinMiter)}}), Ring + 5);
    EXPECT_LT(Plan.Find({"lineWidthEx", {2, 1 + FramePlanSeam}}), Plan.Calls.size());
    // The spacing of two rings: the content area starts inside both.
    EXPECT_FLOAT_EQ(Plan.D.R.Left, 2 + FramePlanTiny);
}

TEST(VectorFrames, BlackFillPaintsTheWholePixelRectangleAndNoRing)
{
    TFrameDesc D = PlanDesc(FS_Sober, bsxSingle | bsxBlackFill, 0);
    D.R = {2.4f, 2.6f, 30.5f, 12};
    const TFramePlan Plan(D);
    EXPECT_EQ(Plan.B.ReadPixel(2, 3), 0xFF000000u);
    EXPECT_EQ(Plan.B.ReadPixel(29, 11), 0xFF000000u);
    EXPECT_EQ(Plan.B.ReadPixel(2, 2), 0u);
    EXPECT_EQ(Plan.B.ReadPixel(30, 11), 0u);
    EXPECT_TRUE(Plan.Only("lineColor").empty());
}

// On the real renderer: the ring lies inside the frame's rectangle, just outside the body.
TEST(VectorFrames, LightFillRingStaysInsideTheFrame)
{
    TDIB B(64, 24, 32, true);
    B.FillRect(B.ClipR(), 0xFF808080, 256);
    TFrameDesc D = PlanDesc(FS_SoberLightFill, bsxSingle, 0, 0x808080, 0x808080);
    D.R = {2, 2, 62, 22};
    DrawFrame(D, B);
    EXPECT_EQ(B.ReadPixel(32, 12), 0xFF808080u); // the flat body
    EXPECT_EQ(B.ReadPixel(1, 12), 0xFF808080u);  // outside the frame
    // The first column of the frame is ring: 128 under black at alpha 60.
    EXPECT_NEAR(int(B.ReadPixel(2, 12) & 255), 128 - 128 * 60 / 255, 2);
}
