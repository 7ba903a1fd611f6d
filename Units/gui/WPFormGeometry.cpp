/*
 * Computes window rectangles and hit zones from plain numbers, keeping no state between calls.
 * ClipMoveRect is the entry for a proposed rectangle and runs limits, snapping and steps in that
 * order. The MoveSide number tells each stage which edges follow the mouse; the opposite edges
 * stay put. Sizes in TWPSizeLimits are client sizes, so the border sums are added wherever a
 * window size is needed.
 */
#include "Units/gui/WPFormGeometry.h"

#include <algorithm>

#include "Units/base/AllTools_Geometry.h"
#include "platform/win/MouseInput.h"

namespace {

int32_t MinWidthOf(const TWPSizeLimits& L) { return L.MinMax.Left; }
int32_t MinHeightOf(const TWPSizeLimits& L) { return L.MinMax.Top; }
int32_t MaxWidthOf(const TWPSizeLimits& L) { return L.MinMax.Right; }
int32_t MaxHeightOf(const TWPSizeLimits& L) { return L.MinMax.Bottom; }
int32_t BorderWidthOf(const TWPSizeLimits& L) { return L.NCBorder.Left + L.NCBorder.Right; }
int32_t BorderHeightOf(const TWPSizeLimits& L) { return L.NCBorder.Top + L.NCBorder.Bottom; }

} // namespace

int32_t CheckExtent(int32_t V, int32_t Min, int32_t Max, int32_t Step)
{
    // With Min 100 and Step 5, 107 loses 2 and becomes 105. Below Min the remainder is negative or
    // 0, and the clamp lifts the value to Min. Max may lie between two steps and is returned as it
    // is.
    V -= (V - Min) % EffectiveStep(Step);
    return std::min(std::max(V, Min), Max);
}

LRESULT WPBorderHitTest(int32_t X, int32_t Y, int32_t W, int32_t H, const TWPSizeLimits& L)
{
    const TRect& NC = L.NCBorder;
    const bool FixedHeight = MinHeightOf(L) == MaxHeightOf(L);
    LRESULT Result = HTCLIENT;
    if (FixedHeight)
        Result = HTCLIENT;
    else if (Y < NC.Top)
        Result = HTTOP;
    else if (Y >= H - NC.Bottom)
        Result = HTBOTTOM;
    if (MinWidthOf(L) == MaxWidthOf(L))
        return Result;
    // The Windows codes are consecutive: HTTOP is 12, its left corner 13 and its right corner 14;
    // HTBOTTOM follows with 15, 16 and 17. Adding 1 or 2 therefore picks the corner.
    if (Result == HTTOP || Result == HTBOTTOM) {
        // NC.Left cancels out in the left test, so that corner reaches min(W / 3, 13) pixels from
        // the window's edge, however thin the border is.
        const int32_t K = std::min(W / 3, 13) - NC.Left;
        if (X < NC.Left + K)
            Result += 1;
        else if (X >= W - NC.Right - K)
            Result += 2;
        return Result;
    }
    if (X < NC.Left)
        Result = HTLEFT;
    else if (X >= W - NC.Right)
        Result = HTRIGHT;
    const int32_t K = std::min(H / 3, 13) - NC.Top;
    if (Result == HTCLIENT || FixedHeight)
        return Result;
    // HTLEFT is 10 and HTRIGHT 11, so adding 3 gives the top corners 13 and 14, and adding 6 the
    // bottom corners 16 and 17.
    if (Y < NC.Top + K)
        Result += 3;
    else if (Y >= H - NC.Bottom - K)
        Result += 6;
    return Result;
}

void ClampWindowSize(int32_t& W, int32_t& H, const TWPSizeLimits& L)
{
    if (MinWidthOf(L) == MaxWidthOf(L) && MinHeightOf(L) == MaxHeightOf(L))
        return;
    // The lower bound is the caption size, not the minimum, so that a window can stay small enough
    // for ApplySizeSteps to collapse it. The maximum is applied last and wins over the caption
    // size.
    W = std::min(BorderWidthOf(L) + MaxWidthOf(L), std::max(W, BorderWidthOf(L) + L.CaptionSize.X));
    H = std::min(BorderHeightOf(L) + MaxHeightOf(L), std::max(H, BorderHeightOf(L) + L.CaptionSize.Y));
}

bool IsLeftSide(int32_t S) { return S == 1 || S == 4 || S == 7; }
bool IsTopSide(int32_t S) { return S == 3 || S == 4 || S == 5; }
bool IsRightSide(int32_t S) { return S == 2 || S == 5 || S == 8; }
bool IsBottomSide(int32_t S) { return S == 6 || S == 7 || S == 8; }

void ApplySizeLimits(int32_t MoveSide, TRect& R, const TWPSizeLimits& L)
{
    int32_t W = R.Right - R.Left, H = R.Bottom - R.Top;
    ClampWindowSize(W, H, L);
    // A drag of the top or bottom alone takes the else branch and corrects the width at the right
    // edge.
    if (IsLeftSide(MoveSide))
        R.Left = R.Right - W;
    else
        R.Right = R.Left + W;
    if (IsTopSide(MoveSide))
        R.Top = R.Bottom - H;
    else
        R.Bottom = R.Top + H;
}

void SnapMoveRect(int32_t MoveSide, TRect& MoveRect, std::span<const TRect> Others, const TRect& A,
                  const TWPSizeLimits& L, int32_t SnapBuffer)
{
    TRect S = MoveRect;
    // In a resize the edges that are not dragged go far away, so they cannot catch a snap; a move
    // keeps all four.
    if (MoveSide != 0) {
        if (!IsLeftSide(MoveSide))
            S.Left = -SnapFarAway;
        if (!IsTopSide(MoveSide))
            S.Top = -SnapFarAway;
        if (!IsRightSide(MoveSide))
            S.Right = SnapFarAway;
        if (!IsBottomSide(MoveSide))
            S.Bottom = SnapFarAway;
    }
    // O stays the unsnapped rectangle for every call, while the same S, DX and DY are handed on
    // from one call to the next.
    const TRect O = S;
    int32_t DX = SnapBuffer, DY = SnapBuffer;
    for (const TRect& Other : Others)
        SnapRectToRect(S, O, Other, DX, DY);
    // The bands lie outside the area, in the order left, top, right, bottom, so its edges can be
    // treated like the edges of neighbouring windows.
    const TRect Bands[4] = {{-SnapFarAway, A.Top, A.Left, A.Bottom},
                            {A.Left, -SnapFarAway, A.Right, A.Top},
                            {A.Right, A.Top, SnapFarAway, A.Bottom},
                            {A.Left, A.Bottom, A.Right, SnapFarAway}};
    for (const TRect& Band : Bands)
        SnapRectToRect(S, O, Band, DX, DY);

    if (MoveSide == 0) {
        MoveRect = S;
        return;
    }
    // With a step above 1 the snapped edge is dropped, as ApplySizeSteps decides that size.
    if (L.SizingSnap.X <= 1) {
        if (IsLeftSide(MoveSide))
            MoveRect.Left = S.Left;
        if (IsRightSide(MoveSide))
            MoveRect.Right = S.Right;
    }
    if (L.SizingSnap.Y <= 1) {
        if (IsTopSide(MoveSide))
            MoveRect.Top = S.Top;
        if (IsBottomSide(MoveSide))
            MoveRect.Bottom = S.Bottom;
    }
}

void ApplySizeSteps(int32_t MoveSide, TRect& R, const TWPSizeLimits& L)
{
    const int32_t StepX = EffectiveStep(L.SizingSnap.X), StepY = EffectiveStep(L.SizingSnap.Y);
    const int32_t A = R.Bottom - R.Top;
    int32_t C = BorderHeightOf(L);
    int32_t E = C + L.CaptionSize.Y;
    bool Collapsed = true;
    // With no border, caption height 20, minimum 100 and step 10, the limit is 20 + 40 = 60.
    // Height 59 collapses to 20; height 60 gives a negative F and opens to 100; height 127 gives F
    // = 32, cut to 30, and ends at 130.
    if (A >= E + (MinHeightOf(L) - L.CaptionSize.Y) / 2) {
        Collapsed = false;
        C += MinHeightOf(L);
        int32_t F = A + StepY / 2 - C;
        F -= F % StepY;
        E = F < 0 ? C : C + F;
    }
    // A drag of the left or right edge keeps the height, yet that height still decides below
    // whether the width collapses.
    if (MoveSide != 1 && MoveSide != 2) {
        if (IsBottomSide(MoveSide))
            R.Bottom = R.Top + E;
        else
            R.Top = R.Bottom - E;
    }

    int32_t W = BorderWidthOf(L) + L.CaptionSize.X;
    if (!Collapsed) {
        W = BorderWidthOf(L) + MinWidthOf(L);
        int32_t G = (R.Right - R.Left) + StepX / 2 - W;
        G -= G % StepX;
        W += std::max(G, 0);
    }
    if (IsLeftSide(MoveSide))
        R.Left = R.Right - W;
    else
        R.Right = R.Left + W;
}

void ClipTopLevelPos(int32_t& X, int32_t& Y, int32_t W, const TRect& V)
{
    // With V.Left at 0 and a width of 200, X may go down to -168, which leaves 32 pixels in view.
    // The right limit is applied last and wins if the two conflict.
    X = std::min(V.Right - 32, std::max(X, V.Left - W + 32));
    Y = std::min(V.Bottom - 16, std::max(Y, V.Top - 16));
}

void ClipChildPos(int32_t& X, int32_t& Y, int32_t W, const TRect& P)
{
    // Child positions count from the parent's client origin, so P.Left and P.Top are not needed.
    X = std::min(P.Right - 32, std::max(X, 32 - W));
    Y = std::min(P.Bottom - 16, std::max(Y, -16));
}

void ClipMoveRect(int32_t MoveSide, TRect& MoveRect, const TWPSizeLimits& L, const TSnapTargets* Snap)
{
    if (MoveSide != 0)
        ApplySizeLimits(MoveSide, MoveRect, L);
    if (Snap)
        SnapMoveRect(MoveSide, MoveRect, Snap->Others, Snap->Area, L, Snap->SnapBuffer);
    // Steps come last, so that a size changed by snapping still ends on a step or collapses.
    if (MoveSide != 0)
        ApplySizeSteps(MoveSide, MoveRect, L);
}
