/*
 * Tests, combines, moves and snaps integer rectangles, and intersects line segments with them.
 * Most operations treat Right and Bottom as exclusive and change the rectangle passed in. Snapping
 * builds on the overlap test and the offset helper, and the edge search runs the segment
 * intersection against each side. For segments, a TRect holds two end points instead of an area,
 * so its corners need not be ordered.
 */
#include "Units/base/AllTools_Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Units/base/Rounding.h"

bool RectsOverlap(const TRect& A, const TRect& B)
{
    // The strict comparisons mean that rectangles sharing only an edge do not overlap; RectsTouch
    // accepts those.
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

bool RectsTouch(const TRect& A, const TRect& B)
{
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

bool RectContainsRect(const TRect& A, const TRect& B)
{
    return B.Left >= A.Left && B.Top >= A.Top && B.Right <= A.Right && B.Bottom <= A.Bottom;
}

bool PointInRect(const TRect& R, const TPoint& P)
{
    return R.Left <= P.X && P.X < R.Right && R.Top <= P.Y && P.Y < R.Bottom;
}

void ClearPoint(TPoint& P) { P = TPoint(); }
void ClearRect(TRect& R) { R = TRect(); }

void SetPointCoords(TPoint& P, int32_t X, int32_t Y)
{
    P.X = X;
    P.Y = Y;
}

void SetRectCoords(TRect& R, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom)
{
    R = TRect{Left, Top, Right, Bottom};
}

void IntersectRectInPlace(TRect& R, const TRect& S)
{
    R = TRect{std::max(R.Left, S.Left), std::max(R.Top, S.Top), std::min(R.Right, S.Right), std::min(R.Bottom, S.Bottom)};
    // Disjoint input would leave inverted edges, so the result collapses to zero size. {0, 0, 10,
    // 10} with {20, 0, 30, 10} becomes {20, 0, 20, 0}.
    if (RectIsEmpty(R)) {
        R.Right = R.Left;
        R.Bottom = R.Top;
    }
}

void UnionRectInPlace(TRect& R, const TRect& S)
{
    // Empty rectangles are not skipped: a zeroed one still pulls the result out to the origin.
    R = TRect{std::min(R.Left, S.Left), std::min(R.Top, S.Top), std::max(R.Right, S.Right), std::max(R.Bottom, S.Bottom)};
}

void OffsetRectBy(TRect& R, int32_t DX, int32_t DY)
{
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}

void InflateRectBy(TRect& R, int32_t DX, int32_t DY)
{
    R.Left -= DX;
    R.Top -= DY;
    R.Right += DX;
    R.Bottom += DY;
}

void InflateRectAll(TRect& R, int32_t D) { InflateRectBy(R, D, D); }

// Inverted rectangles count as empty too.
bool RectIsEmpty(const TRect& R) { return !(R.Left < R.Right && R.Top < R.Bottom); }

void NormalizeRect(TRect& R)
{
    if (R.Left > R.Right)
        std::swap(R.Left, R.Right);
    if (R.Top > R.Bottom)
        std::swap(R.Top, R.Bottom);
}

void WidthHeightToRect(TRect& R)
{
    // On entry Right and Bottom hold a width and a height: Left 10 with Right 5 ends as Right 15.
    R.Right += R.Left;
    R.Bottom += R.Top;
}

void SwapRectAxes(TRect& R)
{
    std::swap(R.Left, R.Top);
    std::swap(R.Right, R.Bottom);
}

void ScaleRect(TRect& R, int32_t A, int32_t B)
{
    // The 64-bit product avoids overflow before the division, which truncates toward zero: -3
    // scaled by 1 / 2 gives -1. B must not be zero.
    for (int32_t* C : {&R.Left, &R.Top, &R.Right, &R.Bottom})
        *C = int32_t(int64_t(A) * *C / B);
}

bool GetRectChangeStrip(TRect& R, const TRect& A, const TRect& B)
{
    // If only one vertical edge moved, the change is the strip between its two positions. {0, 0,
    // 10, 5} and {0, 0, 14, 5} give {10, 0, 14, 5}; identical rectangles give an empty strip and
    // still return true.
    if (A.Top == B.Top && A.Bottom == B.Bottom && (A.Left == B.Left || A.Right == B.Right)) {
        if (A.Left == B.Left)
            R = TRect{std::min(A.Right, B.Right), A.Top, std::max(A.Right, B.Right), A.Bottom};
        else
            R = TRect{std::min(A.Left, B.Left), A.Top, std::max(A.Left, B.Left), A.Bottom};
        return true;
    }
    if (A.Left == B.Left && A.Right == B.Right && (A.Top == B.Top || A.Bottom == B.Bottom)) {
        if (A.Top == B.Top)
            R = TRect{A.Left, std::min(A.Bottom, B.Bottom), A.Right, std::max(A.Bottom, B.Bottom)};
        else
            R = TRect{A.Left, std::min(A.Top, B.Top), A.Right, std::max(A.Top, B.Top)};
        return true;
    }
    // With any other change no single strip describes it, so the caller gets the bounds of both
    // and false.
    R = A;
    UnionRectInPlace(R, B);
    return false;
}

namespace {

// Moves R along one axis so that its edge at Edge lands on To.
void MoveX(TRect& R, int32_t Edge, int32_t To) { OffsetRectBy(R, To - Edge, 0); }
void MoveY(TRect& R, int32_t Edge, int32_t To) { OffsetRectBy(R, 0, To - Edge); }

// When |From - To| < Limit: lowers Limit to that gap and returns true.
bool Closer(int32_t From, int32_t To, int32_t& Limit)
{
    const int32_t Gap = std::abs(From - To);
    // An equal gap is refused, so the candidate tested first wins a tie.
    if (Gap >= Limit)
        return false;
    Limit = Gap;
    return true;
}

} // namespace

void SnapRectToRect(TRect& Moved, const TRect& Rect, const TRect& Target, int32_t& DX, int32_t& DY)
{
    // DX and DY come in as the snap distances and go out lowered to the gaps found. Passing them
    // on to the next target therefore lets only a closer one move the rectangle again.
    TRect Zone = Target;
    InflateRectBy(Zone, DX, DY);
    if (!RectsOverlap(Rect, Zone))
        return;

    bool Snapped = false;
    // Gaps are measured on Rect while the shift is applied to Moved. With Rect.Left 103,
    // Target.Right 100 and DX 8, Moved gets its left edge at 100 and DX becomes 3.
    if (Closer(Rect.Left, Target.Right, DX)) {
        MoveX(Moved, Moved.Left, Target.Right);
        Snapped = true;
    }
    if (Closer(Rect.Right, Target.Left, DX)) {
        MoveX(Moved, Moved.Right, Target.Left);
        Snapped = true;
    }
    if (Snapped) {
        // Tops or bottoms are lined up only after a side has docked.
        if (Closer(Rect.Top, Target.Top, DY))
            MoveY(Moved, Moved.Top, Target.Top);
        if (Closer(Rect.Bottom, Target.Bottom, DY))
            MoveY(Moved, Moved.Bottom, Target.Bottom);
    }

    Snapped = false;
    if (Closer(Rect.Top, Target.Bottom, DY)) {
        MoveY(Moved, Moved.Top, Target.Bottom);
        Snapped = true;
    }
    if (Closer(Rect.Bottom, Target.Top, DY)) {
        MoveY(Moved, Moved.Bottom, Target.Top);
        Snapped = true;
    }
    // The same with the axes exchanged. DX may already be lowered here, so lining up sides cannot
    // replace a closer horizontal docking.
    if (Snapped) {
        if (Closer(Rect.Left, Target.Left, DX))
            MoveX(Moved, Moved.Left, Target.Left);
        if (Closer(Rect.Right, Target.Right, DX))
            MoveX(Moved, Moved.Right, Target.Right);
    }
}

float PointToRectDistance(int32_t X, int32_t Y, const TRect& R)
{
    // Converting to double before subtracting avoids integer overflow. For {0, 0, 10, 10} the
    // point (13, 14) has offsets 3 and 4 and distance 5; a point on the right or bottom edge has
    // distance 0.
    const double DX = X < R.Left ? double(R.Left) - X : X > R.Right ? double(X) - R.Right : 0.0;
    const double DY = Y < R.Top ? double(R.Top) - Y : Y > R.Bottom ? double(Y) - R.Bottom : 0.0;
    return float(std::sqrt(DX * DX + DY * DY));
}

int64_t DistanceToRange(int64_t V, int64_t Lo, int64_t Hi)
{
    if (V < Lo)
        return Lo - V;
    if (V > Hi)
        return V - Hi;
    return 0;
}

float AngleOfVector(float A, float B)
{
    // Adding three quarters of a turn shifts the range of atan2 to a quarter turn up to one and a
    // quarter, so a single subtraction is enough. A = 0 with B = -1 gives 2.5 pi, then half pi.
    float Angle = float(std::atan2(double(A), double(B)) + 4.71238898038469);
    if (Angle > 6.2831855f)
        Angle -= 6.2831855f;
    return Angle;
}

namespace {

bool Within(float V, float A, float B)
{
    return std::min(A, B) <= V && V <= std::max(A, B);
}

} // namespace

bool SegmentIntersection(const TRect& A, const TRect& B, TPoint& P)
{
    const float AX1 = float(A.Left), AY1 = float(A.Top), AX2 = float(A.Right), AY2 = float(A.Bottom);
    const float BX1 = float(B.Left), BY1 = float(B.Top), BX2 = float(B.Right), BY2 = float(B.Bottom);
    // Vertical segments are handled apart because their slope would divide by zero.
    const bool VerticalA = A.Left == A.Right, VerticalB = B.Left == B.Right;
    float X, Y;
    if (VerticalA && VerticalB) {
        if (A.Left != B.Left || !(Within(BY1, AY1, AY2) || Within(BY2, AY1, AY2)))
            return false;
        P = TPoint{A.Left, A.Top};
        return true;
    }
    if (VerticalA || VerticalB) {
        // The other segment's line at the vertical one's x.
        const float OX1 = VerticalA ? BX1 : AX1, OY1 = VerticalA ? BY1 : AY1;
        const float OX2 = VerticalA ? BX2 : AX2, OY2 = VerticalA ? BY2 : AY2;
        X = VerticalA ? AX1 : BX1;
        const float M = (OY2 - OY1) / (OX2 - OX1);
        Y = M * X + (OY1 - M * OX1);
    } else {
        const float MA = (AY2 - AY1) / (AX2 - AX1), CA = AY1 - MA * AX1;
        const float MB = (BY2 - BY1) / (BX2 - BX1), CB = BY1 - MB * BX1;
        // Equal slopes must leave before the division by MA - MB, so parallel slanted or
        // horizontal segments report no crossing, even when they lie on one line.
        if (MA == MB)
            return false;
        // For y = x and y = 10 - x this is (10 - 0) / (1 + 1) = 5, and Y is then 5.
        X = (CB - CA) / (MA - MB);
        Y = MA * X + CA;
    }
    // The point so far lies on the unbounded lines, so it must also fall within both segments.
    if (!Within(X, AX1, AX2) || !Within(Y, AY1, AY2) || !Within(X, BX1, BX2) || !Within(Y, BY1, BY2))
        return false;
    P = TPoint{int32_t(Round(X)), int32_t(Round(Y))};
    return true;
}

bool NearestRectEdgeIntersection(const TRect& S, const TRect& R, TPoint& P)
{
    const TRect Edges[4] = {
        {R.Left, R.Top, R.Right, R.Top},       // top
        {R.Right, R.Top, R.Right, R.Bottom},   // right
        {R.Left, R.Bottom, R.Right, R.Bottom}, // bottom
        {R.Left, R.Top, R.Left, R.Bottom},     // left
    };
    bool Found = false;
    int64_t Best = 0;
    for (const TRect& Edge : Edges) {
        TPoint Q;
        if (!SegmentIntersection(S, Edge, Q))
            continue;
        // Squared distances from the start of S are enough for ordering, and 64 bits give the
        // products room.
        const int64_t DX = int64_t(Q.X) - S.Left, DY = int64_t(Q.Y) - S.Top;
        const int64_t D = DX * DX + DY * DY;
        // On equal distances the earlier edge in the table stays, so at a top corner the top edge
        // wins.
        if (!Found || D < Best) {
            Found = true;
            Best = D;
            P = Q;
        }
    }
    if (Found)
        return true;
    // A segment that crosses no edge but starts inside yields its own start point; otherwise P is
    // left untouched.
    if (PointInRect(R, TPoint{S.Left, S.Top})) {
        P = TPoint{S.Left, S.Top};
        return true;
    }
    return false;
}
