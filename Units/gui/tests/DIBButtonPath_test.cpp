/*
 * Checks the outline CreateButtonPath draws for a frame by letting it run on a canvas that records
 * calls instead of painting. The tests build a TFrameSpecs through ButtonSpecs, hand it to
 * ButtonPathCalls and compare the returned commands, in order, with coordinates worked out in the
 * test. The recorder is reached through the static TRecordingAgg2D::Last, so the bitmap's canvas
 * has to exist before Last is used. Most comparisons are exact, with no tolerance on the
 * coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Units/gui/DIBmp.h"
#include "Units/gui/FrameSpecs.h"
#include "Units/gui/tests/RecordingAgg2D.h"

namespace {

// The path CreateButtonPath leaves on a recording canvas.
std::vector<TAggCall> ButtonPathCalls(const TFrameSpecs& Frame)
{
    TRecordingAggFactory Recording;
    TDIB B(8, 8, 32, true);
    // Asking for the canvas first makes Last refer to it, and clearing its calls drops whatever
    // its setup recorded, so the result begins with CreateButtonPath's own first command.
    B.Agg2D();
    TRecordingAgg2D::Last->Calls.clear();
    B.CreateButtonPath(Frame);
    // Returned as a copy, because the bitmap and the factory go out of scope here.
    return TRecordingAgg2D::Last->Calls;
}

TFrameSpecs ButtonSpecs(float L, float T, float R, float B)
{
    TFrameSpecs S;
    S.Width = {5, 6, 7, 8}; // Reset must clear these
    S.Style = {FC_Pad, FC_Pad, FC_Pad, FC_Pad};
    S.Reset();
    // Set after Reset, so the rectangle holds whatever Reset does to it.
    S.R = {L, T, R, B};
    return S;
}

TAggCall ButtonCurve(double c1x, double c1y, double c2x, double c2y, double x, double y)
{
    return {"cubicCurveTo", {c1x, c1y, c2x, c2y, x, y}};
}

// The end point of a path command.
void ButtonEndPoint(const TAggCall& C, double& x, double& y)
{
    // Works for moveTo and lineTo with two arguments and for cubicCurveTo with six. resetPath and
    // closePolygon carry none, so size() - 2 would wrap around; callers must leave those commands
    // out.
    x = C.Args[C.Args.size() - 2];
    y = C.Args[C.Args.size() - 1];
}

} // namespace

TEST(DIBButtonPath, ResetSpecsGiveTheFourPointRectangle)
{
    // The four coordinates are exact in binary, so the floats put into the specs equal these
    // double literals.
    const std::vector<TAggCall> Expected = {{"resetPath", {}},        {"moveTo", {1.5, 2.5}},
                                            {"lineTo", {30.25, 2.5}}, {"lineTo", {30.25, 20.75}},
                                            {"lineTo", {1.5, 20.75}}, {"closePolygon", {}}};
    EXPECT_EQ(ButtonPathCalls(ButtonSpecs(1.5f, 2.5f, 30.25f, 20.75f)), Expected);
}

TEST(DIBButtonPath, RoundedCornersThatMeetEmitNoZeroLengthLine)
{
    TFrameSpecs S = ButtonSpecs(0, 0, 40.1f, 20);
    S.Style = {FC_Rounded, FC_Rounded, FC_Rounded, FC_Rounded};
    // The first two widths and the last two each add up to the full 40.1, and two heights to 20,
    // apart from float rounding. No straight part is left between the corners, only rounding
    // residue that must not turn into a line.
    S.Width = {13.37f, 40.1f - 13.37f, 20.05f, 20.05f};
    S.Height = {10, 10, 10, 10};
    const auto Calls = ButtonPathCalls(S);
    EXPECT_TRUE(Calls.size() == 7 && Calls[0].Op == "resetPath" && Calls[1].Op == "moveTo") << Calls.size();
    double x = 0, y = 0;
    for (const TAggCall& C : Calls) {
        if (C.Op == "lineTo") {
            double nx, ny;
            ButtonEndPoint(C, nx, ny);
            EXPECT_FALSE(std::fabs(nx - x) <= 1.0 / 65536 && std::fabs(ny - y) <= 1.0 / 65536);
        }
        if (C.Op == "lineTo" || C.Op == "moveTo" || C.Op == "cubicCurveTo")
            ButtonEndPoint(C, x, y);
    }
    // Every corner is one quarter-circle cubic, its control points K x extent from the vertex.
    const double q = 1 - 4 * (std::sqrt(2.0) - 1) / 3;
    // q is about 0.4477, so the curve from (0, 10) to (13.37, 0) has its control points near (0,
    // 4.477) and (5.986, 0).
    EXPECT_EQ(Calls[2], ButtonCurve(0, 10 * q, 13.37f * q, 0, 13.37f, 0));
    size_t Curves = 0;
    for (const TAggCall& C : Calls)
        Curves += C.Op == "cubicCurveTo";
    EXPECT_EQ(Curves, 4u);
}

TEST(DIBButtonPath, ArrowAndPadCornersFollowTheShapeTable)
{
    struct {
        TFrameCornerStyle Style;
        double k[6];
    } const Table[] = {
        {FC_ArrowH, {1, 0.5, 0, 0, 1, 0.5}},  {FC_ArrowV, {0.5, 1, 0, 0, 0.5, 1}}, {FC_ArrowH2, {0, 1, 0, -1, 0, 1}},
        {FC_ArrowV2, {1, 0, -1, 0, 1, 0}},    {FC_ArrowH3, {0, 0, 1, -1, 0, 0}},   {FC_ArrowV3, {0, 0, -1, 1, 0, 0}},
        {FC_ArrowH4, {1, 0.5, 0, 0, 1, 0.5}}, {FC_ArrowV4, {0.5, 1, 0, 0, 0.5, 1}}, {FC_ArrowH5, {1, 0, 0, 0, 1, 0}},
        {FC_ArrowV5, {0, 1, 0, 0, 0, 1}},     {FC_Pad, {1, 1, 0, 0, 1, 1}},        {FC_Pad2, {1, 1, 0, 0, 0, 0}},
    };
    for (const auto& Row : Table) {
        // The style on the top-left corner (drawn from E to H) and the top-right one (H to E).
        TFrameSpecs S = ButtonSpecs(10, 20, 110, 80);
        // Both top corners get the same style and size, which lets the two expected halves share
        // their y values; the bottom corners stay as Reset left them.
        S.Style[FrameTopLeft] = S.Style[FrameTopRight] = Row.Style;
        S.Width[FrameTopLeft] = S.Width[FrameTopRight] = 30;
        S.Height[FrameTopLeft] = S.Height[FrameTopRight] = 20;
        S.Roundness[FrameTopLeft] = S.Roundness[FrameTopRight] = 0.5f;
        const double s = 10; // min(30, 20) x 0.5
        const auto* k = Row.k;
        // Top left: V (10, 20), H (40, 20), E (10, 40), outward (-1, -1).
        const double x6 = 40 - s * k[0], y7 = 40 - s * k[1], x10 = 10 - s * k[2], y11 = 20 - s * k[3];
        // For FC_ArrowH this gives x6 = 30, y7 = 35, x10 = 10, y11 = 20, x12 = 30 and y13 = 35,
        // and the two curves join at (20, 27.5).
        const double x12 = 40 - s * k[4], y13 = 40 - s * k[5];
        const double mx = (x10 + x6) / 2, my = (y11 + y7) / 2;
        // Top right: V (110, 20), H (80, 20), E (110, 40), outward (+1, -1).
        const double X6 = 80 + s * k[0], X10 = 110 + s * k[2], X12 = 80 + s * k[4];
        const double Mx = (X10 + X6) / 2;
        std::vector<TAggCall> Expected = {{"resetPath", {}}, {"moveTo", {10, 40}}};
        Expected.push_back(ButtonCurve(x10, y13, x10, y7, mx, my));
        if (!(mx == 40 && my == 20))
            Expected.push_back(ButtonCurve(x6, y11, x12, y11, 40, 20));
        Expected.push_back({"lineTo", {80, 20}});
        if (!(Mx == 80 && my == 20))
            Expected.push_back(ButtonCurve(X12, y11, X6, y11, Mx, my));
        // The top-right corner is walked from H to E, so its halves come in the opposite order and
        // the control points inside each curve are swapped.
        Expected.push_back(ButtonCurve(X10, y7, X10, y13, 110, 40));
        Expected.push_back({"lineTo", {110, 80}});
        Expected.push_back({"lineTo", {10, 80}});
        Expected.push_back({"closePolygon", {}});
        // Every expected coordinate is a multiple of 0.5, so exact comparison is not disturbed by
        // rounding. The style number tells which row failed.
        EXPECT_EQ(ButtonPathCalls(S), Expected) << int(Row.Style);
    }
}

TEST(DIBButtonPath, HorizontalArrowsMeetInAPointAtMidHeight)
{
    TFrameSpecs S = ButtonSpecs(0, 0, 40, 30);
    S.Style[FrameTopLeft] = S.Style[FrameBottomLeft] = FC_ArrowH;
    S.Width[FrameTopLeft] = S.Width[FrameBottomLeft] = 8;
    S.Height[FrameTopLeft] = 15;
    S.Height[FrameBottomLeft] = 15.000001f; // meets the other within 2^-16: closed exactly
    S.Roundness[FrameTopLeft] = S.Roundness[FrameBottomLeft] = 0;
    const auto Calls = ButtonPathCalls(S);
    ASSERT_GE(Calls.size(), 4u);
    EXPECT_EQ(Calls[1], (TAggCall{"moveTo", {0, 15}}));
    double x, y;
    // The last call closes the polygon, so the one before it holds the final point. Without the
    // snap its y would be 30 - 15.000001, not exactly 15.
    ButtonEndPoint(Calls[Calls.size() - 2], x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 15);
    // Every other point of the outline lies right of the tip: the left edge is the tip alone.
    for (size_t i = 2; i + 2 < Calls.size(); ++i) {
        ButtonEndPoint(Calls[i], x, y);
        EXPECT_GT(x, 0) << i;
    }
}
