/*
 * Checks rectangle, point, snapping, distance and segment helpers on small integer coordinates
 * that can be followed by hand. Rectangles are half-open in the overlap and point tests: Right and
 * Bottom lie just outside. The same TRect also serves as a line segment in the intersection tests.
 * Helpers that change their argument are run on a copy of the start value, and snapping is run on
 * several targets in turn because its results build on each other.
 */
#include "Units/base/AllTools_Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Makes the failure messages of this file show a rectangle as its four coordinates.
static std::ostream& operator<<(std::ostream& O, const TRect& R)
{
    return O << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

TEST(Geometry, RectTests)
{
    const TRect A{0, 0, 10, 10};
    struct Case { TRect B; bool Overlap, Touch, Contains; };
    // Overlap needs a shared area, Touch is content with a shared edge, and a rectangle contains
    // itself.
    const Case Cases[] = {
        {{5, 5, 15, 15}, true, true, false},
        {{10, 0, 20, 10}, false, true, false}, // sharing an edge
        {{11, 0, 20, 10}, false, false, false},
        {{0, 0, 10, 10}, true, true, true},
        {{2, 2, 3, 3}, true, true, true},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(RectsOverlap(A, C.B), C.Overlap) << C.B;
        EXPECT_EQ(RectsTouch(A, C.B), C.Touch) << C.B;
        EXPECT_EQ(RectContainsRect(A, C.B), C.Contains) << C.B;
    }
    EXPECT_TRUE(PointInRect(A, TPoint{0, 9}));
    // Right is outside although Left, tested above, is inside.
    EXPECT_FALSE(PointInRect(A, TPoint{10, 5}));
    EXPECT_FALSE(PointInRect(A, TPoint{5, -1}));
    EXPECT_TRUE(RectIsEmpty(TRect{5, 0, 5, 10}));
    EXPECT_FALSE(RectIsEmpty(A));
}

TEST(Geometry, InPlaceOperations)
{
    // A lambda without captures converts to this plain function pointer, so each row carries its
    // own constants.
    struct Case { const char* Name; void (*Op)(TRect&); TRect Start, Result; };
    // A disjoint intersection does not come out inverted: Left becomes 20, and Right, at 10, is
    // raised to it, leaving an empty rectangle. ScaleRect truncates toward zero, -3 x 3 / 2 = -4
    // and 1 x 3 / 2 = 1, and needs a wide intermediate, as 1000000000 x 3 exceeds 32 bits.
    // SetRectCoords stores crossed coordinates as given.
    const Case Cases[] = {
        {"intersect disjoint", [](TRect& R) { IntersectRectInPlace(R, TRect{20, 20, 30, 30}); }, {0, 0, 10, 10}, {20, 20, 20, 20}},
        {"intersect", [](TRect& R) { IntersectRectInPlace(R, TRect{5, -5, 30, 8}); }, {0, 0, 10, 10}, {5, 0, 10, 8}},
        {"union", [](TRect& R) { UnionRectInPlace(R, TRect{-5, 2, 3, 20}); }, {0, 0, 10, 10}, {-5, 0, 10, 20}},
        {"offset", [](TRect& R) { OffsetRectBy(R, 3, -2); }, {0, 0, 10, 10}, {3, -2, 13, 8}},
        {"inflate", [](TRect& R) { InflateRectBy(R, 2, -1); }, {0, 0, 10, 10}, {-2, 1, 12, 9}},
        {"inflate all", [](TRect& R) { InflateRectAll(R, 1); }, {0, 0, 10, 10}, {-1, -1, 11, 11}},
        {"normalize", [](TRect& R) { NormalizeRect(R); }, {10, 0, 0, 10}, {0, 0, 10, 10}},
        {"width and height", [](TRect& R) { WidthHeightToRect(R); }, {5, 6, 10, 20}, {5, 6, 15, 26}},
        {"swap axes", [](TRect& R) { SwapRectAxes(R); }, {1, 2, 3, 4}, {2, 1, 4, 3}},
        {"scale", [](TRect& R) { ScaleRect(R, 3, 2); }, {-3, 1, 10, 1000000000}, {-4, 1, 15, 1500000000}},
        {"clear", [](TRect& R) { ClearRect(R); }, {1, 2, 3, 4}, {0, 0, 0, 0}},
        {"set", [](TRect& R) { SetRectCoords(R, 4, 3, 2, 1); }, {1, 2, 3, 4}, {4, 3, 2, 1}},
    };
    for (const Case& C : Cases) {
        TRect R = C.Start;
        C.Op(R);
        EXPECT_EQ(R, C.Result) << C.Name;
    }
    TPoint P{4, 5};
    ClearPoint(P);
    EXPECT_EQ(P.X + P.Y, 0);
    SetPointCoords(P, -1, 7);
    EXPECT_EQ(P.X, -1);
    EXPECT_EQ(P.Y, 7);
}

TEST(Geometry, ChangeStrip)
{
    struct Case { TRect A, B; bool Strip; TRect R; };
    // When a single edge differs, R is the strip gained or lost, and the result is true. Otherwise
    // the result is false and R covers both rectangles.
    const Case Cases[] = {
        {{0, 0, 10, 5}, {0, 0, 14, 5}, true, {10, 0, 14, 5}},  // grows right
        {{3, 0, 10, 5}, {0, 0, 10, 5}, true, {0, 0, 3, 5}},    // grows left
        {{0, 0, 10, 5}, {0, 0, 10, 2}, true, {0, 2, 10, 5}},   // shrinks at the bottom
        {{0, 4, 10, 9}, {0, 1, 10, 9}, true, {0, 1, 10, 4}},   // grows at the top
        {{0, 0, 10, 5}, {2, 1, 12, 6}, false, {0, 0, 12, 6}},  // moved: the union
    };
    for (const Case& C : Cases) {
        TRect R;
        EXPECT_EQ(GetRectChangeStrip(R, C.A, C.B), C.Strip) << C.A << " " << C.B;
        EXPECT_EQ(R, C.R) << C.A << " " << C.B;
    }
}

TEST(Geometry, SnapToTheNearestTarget)
{
    // A window just right of a target, nearly level with it: its left edge meets the target's
    // right edge and the tops align.
    const TRect Window{105, 12, 205, 112};
    const TRect Near{0, 10, 100, 110}, Far{0, 10, 99, 110};
    TRect Moved = Window;
    // DX and DY go in as the reach and come out as the distance found, so a later target wins only
    // by being nearer.
    int32_t DX = 8, DY = 8;
    SnapRectToRect(Moved, Window, Far, DX, DY);
    EXPECT_EQ(Moved, (TRect{99, 10, 199, 110}));
    EXPECT_EQ(DX, 6);
    // Distances are taken from Window, not from Moved: 105 to 100 is 5, which beats the 6 of Far.
    // Measured from Moved, already at 99, it would be 1.
    SnapRectToRect(Moved, Window, Near, DX, DY);
    EXPECT_EQ(Moved, (TRect{100, 10, 200, 110}));
    EXPECT_EQ(DX, 5);
    EXPECT_EQ(DY, 2);

    // Out of reach: nothing changes.
    TRect Untouched = Window;
    // The tops are 2 apart, within the reach of 3, but the side edges are 5 apart, and the
    // vertical match alone moves nothing.
    int32_t EX = 3, EY = 3;
    SnapRectToRect(Untouched, Window, Near, EX, EY);
    EXPECT_EQ(Untouched, Window);
    EXPECT_EQ(EX, 3);

    // Below a target: the top meets its bottom, the left edges align.
    const TRect Under{3, 104, 50, 150};
    TRect M2 = Under;
    int32_t FX = 6, FY = 6;
    SnapRectToRect(M2, Under, TRect{0, 0, 80, 100}, FX, FY);
    // Both axes shift the whole rectangle, by 3 and by 4, so its size stays 47 x 46.
    EXPECT_EQ(M2, (TRect{0, 100, 47, 146}));
    EXPECT_EQ(FY, 4);
    EXPECT_EQ(FX, 3);
}

TEST(Geometry, DistancesAndAngles)
{
    const TRect R{0, 0, 10, 10};
    // The far corner has distance 0, although PointInRect counts Right and Bottom as outside.
    EXPECT_EQ(PointToRectDistance(10, 10, R), 0.0f);
    EXPECT_EQ(PointToRectDistance(5, -4, R), 4.0f);
    // 3 to the right and 4 below: the straight distance is 5.
    EXPECT_EQ(PointToRectDistance(13, 14, R), 5.0f);
    EXPECT_EQ(DistanceToRange(-3, 0, 10), 3);
    EXPECT_EQ(DistanceToRange(12, 0, 10), 2);
    EXPECT_EQ(DistanceToRange(5, 0, 10), 0);

    const float Pi = 3.14159265f;
    struct Case { float A, B, Angle; };
    // The angle starts at positive A and grows toward negative B. Exactly along positive A it is
    // the full turn, not 0.
    for (const Case& C : {Case{0, 1, 1.5f * Pi}, Case{1, 0, 6.2831855f}, Case{1, -0.01f, 0.01f}, Case{0, -1, 0.5f * Pi}, Case{-1, 0, Pi}})
        EXPECT_NEAR(AngleOfVector(C.A, C.B), C.Angle, 1e-5f) << C.A << ", " << C.B;
    // Steps round nearly the whole circle to check that no direction leaves the range from 0 to 2
    // pi.
    for (float T = -3.1f; T < 3.2f; T += 0.1f) {
        const float Angle = AngleOfVector(std::sin(T), std::cos(T));
        EXPECT_GE(Angle, 0.0f);
        EXPECT_LE(Angle, 6.2831855f);
    }
}

TEST(Geometry, Segments)
{
    // Each rectangle is a segment from (Left, Top) to (Right, Bottom), so its coordinates may run
    // backwards.
    struct Case { TRect A, B; bool Meet; TPoint P; };
    const Case Cases[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 0}, true, {5, 5}},
        {{0, 0, 10, 10}, {0, 2, 10, 12}, false, {}},   // parallel
        {{0, 0, 10, 10}, {20, 0, 30, 5}, false, {}},   // lines meet outside the segments
        {{5, 0, 5, 10}, {0, 4, 10, 4}, true, {5, 4}},  // one vertical
        {{0, 4, 10, 4}, {5, 10, 5, 0}, true, {5, 4}},  // the other vertical, reversed
        {{5, 0, 5, 10}, {5, 8, 5, 20}, true, {5, 0}},  // both vertical, overlapping: A's first point
        {{5, 0, 5, 10}, {6, 0, 6, 10}, false, {}},
        {{0, 0, 3, 1}, {0, 1, 3, 0}, true, {2, 0}},    // (1.5, 0.5) rounds half to even
    };
    for (const Case& C : Cases) {
        // The point is compared only when the segments meet; rows without a meeting leave P open.
        TPoint P{-99, -99};
        EXPECT_EQ(SegmentIntersection(C.A, C.B, P), C.Meet) << C.A << " " << C.B;
        if (C.Meet) {
            EXPECT_EQ(P.X, C.P.X) << C.A << " " << C.B;
            EXPECT_EQ(P.Y, C.P.Y) << C.A << " " << C.B;
        }
    }

    const TRect Box{10, 10, 20, 20};
    TPoint P;
    // Of several crossings, the one nearest the segment's first point is reported: 10 here, and 20
    // when the segment is reversed.
    ASSERT_TRUE(NearestRectEdgeIntersection(TRect{0, 15, 30, 15}, Box, P)); // crosses left and right
    EXPECT_EQ(P.X, 10);
    EXPECT_EQ(P.Y, 15);
    ASSERT_TRUE(NearestRectEdgeIntersection(TRect{30, 15, 0, 15}, Box, P));
    EXPECT_EQ(P.X, 20);
    // A segment wholly inside still succeeds and yields its own first point.
    ASSERT_TRUE(NearestRectEdgeIntersection(TRect{12, 12, 14, 14}, Box, P)); // inside, no crossing
    EXPECT_EQ(P.X, 12);
    EXPECT_FALSE(NearestRectEdgeIntersection(TRect{0, 0, 5, 5}, Box, P));
}
