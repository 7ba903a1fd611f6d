/*
 * Checks the shape side of the vector frames: corner geometry, content insets, popup ranges, hit
 * testing and the arrow glyph. The geometry tests build a description with ShapeDesc and compare
 * the returned numbers, either with a table a Python script writes or with values worked out by
 * hand. The drawing tests put a TRecordingAggFactory in place before the bitmap makes its canvas,
 * then compare the recorded calls by position. Where a test clears that record first, it does so
 * after the canvas exists, so that only the function under test is left in it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorFrames.h"
#include "Units/gui/tests/CsvNumbers.h"
#include "Units/gui/tests/RecordingAgg2D.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

namespace {

constexpr float FrameTiny = 1.0f / 65536;

// Gives all four corners the same style; tests that mix styles change single corners afterwards.
// Metrics is kept as a bare pointer, so the object it points to must outlive every use of the
// description.
TFrameDesc ShapeDesc(TRectA<float> R, TBtnCornerStyle Style, const TDispMetrics* Metrics = nullptr)
{
    TFrameDesc D;
    D.R = R;
    D.Corners.SetStyle(Style);
    D.Metrics = Metrics;
    return D;
}

} // namespace

// Every corner style on a few rectangles and densities against the corner table worked out by a
// script of its own.
TEST(VectorFrameShapes, CornerGeometryAndInsetsMatchTheTableScript)
{
    VN_REQUIRE_TOOLS("python3");
    vntest::TTempFolder Folder;
    const std::string Csv = Folder.Path("corners.csv");
    ASSERT_EQ(std::system(("python3 " + std::string(VN_TEST_DATA) + "/vector_frame_corners.py " + Csv).c_str()), 0);
    const auto Rows = ReadCsvNumbers(Csv);
    // Without a lower bound on the rows, an empty or cut-off table would let the loop below pass
    // without checking anything.
    ASSERT_GT(Rows.size(), 400u);
    // Overriding the global with its own value changes nothing now, but puts it back at the end of
    // the test whatever the SetPPI calls do to it.
    vntest::TScopedOverride<int32_t> Threshold(MoveThreshold, MoveThreshold);
    for (const auto& Row : Rows) {
        // Columns: 0-3 rectangle, 4 PPI, 5-8 corner styles, 9-12 expected path rectangle, 13-28
        // four numbers for each corner, 29-32 expected inset rectangle, which makes 33.
        ASSERT_EQ(Row.size(), 33u);
        TDispMetrics M;
        M.SetPPI(int32_t(Row[4]));
        TFrameDesc D = ShapeDesc({float(Row[0]), float(Row[1]), float(Row[2]), float(Row[3])}, BC_Square, &M);
        for (int c = 0; c < 4; ++c)
            D.Corners.SetStyle(c, TBtnCornerStyle(Row[size_t(5 + c)]));
        std::ostringstream What;
        What << "rect " << Row[0] << "," << Row[1] << "," << Row[2] << "," << Row[3] << " ppi " << Row[4]
             << " corners " << Row[5] << "," << Row[6] << "," << Row[7] << "," << Row[8];
        const TFrameSpecs S = GetFrameSpecs(D);
        const float Got[4] = {S.R.Left, S.R.Top, S.R.Right, S.R.Bottom};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Got[i], Row[size_t(9 + i)], 1e-4) << What.str() << " R[" << i << "]";
        for (size_t c = 0; c < 4; ++c) {
            // Each corner takes four columns: width, height, roundness, style. Corner 2 starts at
            // 13 + 8 = 21, so its style is in column 24.
            const size_t At = 13 + 4 * c;
            EXPECT_NEAR(S.Width[c], Row[At], 1e-4) << What.str() << " width " << c;
            EXPECT_NEAR(S.Height[c], Row[At + 1], 1e-4) << What.str() << " height " << c;
            EXPECT_NEAR(S.Roundness[c], Row[At + 2], 1e-6) << What.str() << " roundness " << c;
            EXPECT_EQ(int(S.Style[c]), int(Row[At + 3])) << What.str() << " style " << c;
        }
        // InsetForCorners rewrites D.R in place, so it has to run after GetFrameSpecs has read the
        // original rectangle.
        InsetForCorners(D);
        const float Inset[4] = {D.R.Left, D.R.Top, D.R.Right, D.R.Bottom};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Inset[i], Row[size_t(29 + i)], 1e-4) << What.str() << " inset " << i;
    }
}

TEST(VectorFrameShapes, FullRoundingOfAFortyByTwentyFrame)
{
    // The corners come out 10 by 10, half the height of 20 and not half the width of 40. The inset
    // of 2.5 is a quarter of that corner, with FrameTiny moving each edge slightly further in.
    TFrameDesc D = ShapeDesc({0, 0, 40, 20}, BC_Rounded_Full);
    const TFrameSpecs S = GetFrameSpecs(D);
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(S.Width[c], 10);
        EXPECT_EQ(S.Height[c], 10);
        EXPECT_EQ(S.Style[c], FC_Rounded);
    }
    InsetForCorners(D);
    EXPECT_FLOAT_EQ(D.R.Left, 2.5f + FrameTiny);
    EXPECT_FLOAT_EQ(D.R.Top, 2.5f + FrameTiny);
    EXPECT_FLOAT_EQ(D.R.Right, 40 - 2.5f - FrameTiny);
    EXPECT_FLOAT_EQ(D.R.Bottom, 20 - 2.5f - FrameTiny);
}

TEST(VectorFrameShapes, ArrowNotchOnTheRightMovesThePathsRightEdgeIn)
{
    TFrameDesc D = ShapeDesc({0, 0, 40, 20}, BC_Square);
    D.Corners.SetStyle(FrameTopRight, BC_Arrow_In_H);
    D.Corners.SetStyle(FrameBottomRight, BC_Arrow_In_H);
    const TFrameSpecs S = GetFrameSpecs(D);
    // round(0.3709171875 x 10) - 0.15
    EXPECT_FLOAT_EQ(S.R.Right, 40 - (4 - 0.15f));
    // The 3.85 by which the right edge moves in comes back as a negative width, which marks a
    // corner that cuts inwards. The left corners stay square, so the left edge stays at 0.
    EXPECT_FLOAT_EQ(S.Width[FrameTopRight], -3.85f);
    EXPECT_EQ(S.Style[FrameTopRight], FC_ArrowH2);
    EXPECT_EQ(S.R.Left, 0);
}

// FillFrameShape has no scaling context: a style that needs one is drawn at design size.
TEST(VectorFrameShapes, FillFrameShapeDrawsAtDesignSizeWithScaledColour)
{
    vntest::TScopedOverride<int32_t> Threshold(MoveThreshold, MoveThreshold);
    TDispMetrics Wide;
    Wide.SetPPI(192);
    vntest::TScopedOverride<TDispMetrics*> Unscaled(UnscaledDispMetrics, nullptr);
    // Declared after Wide, so the global lets go of the pointer before Wide is destroyed. Scaling
    // by these 192 PPI metrics would move the first corner away from 3.5.
    vntest::TScopedOverride<TDispMetrics*> Main(MainDispMetrics, &Wide);
    TRecordingAggFactory Recording;
    TDIB B(64, 32, 32, true);
    B.Agg2D();
    TRecordingAgg2D::Last->Calls.clear();
    TBtnCorners Corners;
    Corners.SetStyle(BC_Rounded_Medium);
    FillFrameShape(B, {0, 0, 60, 20}, Corners, 0x80204060, 128);
    const auto& Calls = TRecordingAgg2D::Last->Calls;
    ASSERT_GE(Calls.size(), 3u);
    // The first corner runs from (0, 3.5): 3.5 design pixels.
    EXPECT_EQ(Calls[1], (TAggCall{"moveTo", {0, 3.5}}));
    // Strength 128 halves all four channels, and red and blue change places: alpha 0x80 becomes
    // 0x40, and the low byte 0x60 ends up as 0x30 above 0x20 and 0x10.
    EXPECT_EQ(Calls[Calls.size() - 2], (TAggCall{"fillColor", {double(0x40302010)}}));
    EXPECT_EQ(Calls.back(), (TAggCall{"drawPath", {0}}));
}

TEST(VectorFrameShapes, PopupStretchKeepsClearOfTheCorners)
{
    struct {
        TBtnCornerStyle Style;
        int32_t Side;
        float Start, Stop;
    } const Cases[] = {
        {BC_Rounded_Medium, 1, 3.5f, 16.5f}, // the right side, between the corners' heights
        {BC_Rounded_Medium, 2, 3.5f, 56.5f}, // the bottom, between their widths
        {BC_Bean, 1, 0, 20},                 // bean corners leave the side free
        {BC_Arrow_Out_H, 2, 0.85f * 8, 60 - 0.85f * 8},
    };
    for (const auto& Case : Cases) {
        const TFrameDesc D = ShapeDesc({0, 0, 60, 20}, Case.Style);
        // No case expects -1, so an output that is never written fails the comparison.
        float Start = -1, Stop = -1;
        GetFramePopupMetrics(D, Case.Side, Start, Stop);
        EXPECT_FLOAT_EQ(Start, Case.Start) << int(Case.Style) << " side " << Case.Side;
        EXPECT_FLOAT_EQ(Stop, Case.Stop) << int(Case.Style) << " side " << Case.Side;
    }
}

TEST(VectorFrameShapes, HitTestAsksThePathsFill)
{
    TRecordingAggFactory Recording;
    TDIB B(64, 32, 32, true);
    // The point must reach the canvas unchanged, and as the last call, because the path has to be
    // built before it can be asked.
    FrameHitTest(ShapeDesc({0, 0, 60, 20}, BC_Square), B, 7, 9);
    EXPECT_EQ(TRecordingAgg2D::Last->Calls.back(), (TAggCall{"HitTestPath", {7, 9, 0}}));
}

// Pointing down (no turn): the base corners, the tip and the base's middle control, then the
// fill or the stroke.
TEST(VectorFrameShapes, ArrowShapePointsAndPaint)
{
    struct {
        float Size, Tip;
        uint32_t Flags;
        // For size 9, flag 2 keeps the exact half 4.5, while the other cases use 5. The offset is
        // minus half of that, which centres the arrow's height on the middle point.
        double m, o; // half size and base offset
        std::vector<TAggCall> Paint;
    } const Cases[] = {
        {9, 0.5f, 0, 5, -2.5, {{"fillColor", {double(0xFF112233)}}, {"lineJoin", {1}}, {"drawPath", {0}}}},
        {9, 0.5f, 2, 4.5, -2.25, {{"fillColor", {double(0xFF112233)}}, {"lineJoin", {1}}, {"drawPath", {0}}}},
        {9, 1.5f, 1 | 4, 5, -2.5, {{"lineWidth", {1.5}}, {"drawPath", {1}}}},
    };
    for (const auto& Case : Cases) {
        TRecordingAggFactory Recording;
        TDIB B(32, 32, 32, true);
        B.Agg2D();
        TRecordingAgg2D::Last->Calls.clear();
        DrawArrowShape(B, 10, 12, Case.Size, 1, Case.Tip, float(3 * std::numbers::pi / 2), 0xFF112233, Case.Flags);
        const auto& Calls = TRecordingAgg2D::Last->Calls;
        // Six path calls, the paint calls and one closing lineJoin; the fixed indexes below rely
        // on this count.
        ASSERT_EQ(Calls.size(), 6 + Case.Paint.size() + 1) << Case.Flags;
        // The first case has its base at 12.5 - 2.5 = 10 and its tip at 10 + 5 = 15, equally far
        // from the centre at 12.5.
        const double cx = 10.5, cy = 12.5, r = Case.m, TipY = cy + Case.o + Case.m;
        // A failed ASSERT in here leaves only the lambda, not the test; it keeps the loop from
        // reading past the recorded arguments.
        const auto Near = [&](const TAggCall& C, std::vector<double> Want) {
            ASSERT_EQ(C.Args.size(), Want.size()) << C.Op;
            for (size_t i = 0; i < Want.size(); ++i)
                EXPECT_NEAR(C.Args[i], Want[i], 1e-5) << C.Op << " " << i << " flags " << Case.Flags;
        };
        Near(Calls[1], {cx - r, cy + Case.o});
        // Both control points coincide 0.12 half sizes beside the tip, 0.6 pixels in the first
        // case, so the side runs nearly straight and rounds off only at the end.
        Near(Calls[2], {cx - 0.12 * r, TipY, cx - 0.12 * r, TipY, cx, TipY});
        Near(Calls[3], {cx + 0.12 * r, TipY, cx + 0.12 * r, TipY, cx + r, cy + Case.o});
        Near(Calls[4], {cx, cy + Case.o + Case.m * Case.Tip, cx - r, cy + Case.o});
        EXPECT_EQ(Calls[5].Op, "closePolygon");
        EXPECT_EQ(std::vector<TAggCall>(Calls.begin() + 6, Calls.end() - 1), Case.Paint) << Case.Flags;
        EXPECT_EQ(Calls.back(), (TAggCall{"lineJoin", {1}}));
    }
}

// The tip lies on the side the angle names: 0 right, pi/2 up, pi left, 3pi/2 down.
TEST(VectorFrameShapes, ArrowShapeTipFollowsTheAngle)
{
    const double Pi = std::numbers::pi;
    struct {
        // Unit direction in bitmap coordinates, where y grows downwards, so up is -1. The last two
        // angles lie outside 0 to below 2 pi and must give the same tip as 0 and 3 pi/2.
        double Angle, dx, dy;
    } const Cases[] = {{0, 1, 0}, {Pi / 2, 0, -1}, {Pi, -1, 0}, {3 * Pi / 2, 0, 1}, {2 * Pi, 1, 0}, {-Pi / 2, 0, 1}};
    for (const auto& Case : Cases) {
        TRecordingAggFactory Recording;
        TDIB B(32, 32, 32, true);
        B.Agg2D();
        TRecordingAgg2D::Last->Calls.clear();
        DrawArrowShape(B, 10, 12, 9, 1, 0.5f, float(Case.Angle), 0xFF112233, 2);
        const auto& Tip = TRecordingAgg2D::Last->Calls[2]; // the first curve ends on the tip
        ASSERT_EQ(Tip.Args.size(), 6u);
        // Arguments 4 and 5 are the curve's end point. Flag 2 with size 9 puts the tip 4.5 - 2.25
        // = 2.25 from the centre, so angle 0 ends at x = 12.75.
        EXPECT_NEAR(Tip.Args[4] - 10.5, Case.dx * 2.25, 1e-4) << Case.Angle;
        EXPECT_NEAR(Tip.Args[5] - 12.5, Case.dy * 2.25, 1e-4) << Case.Angle;
    }
}
