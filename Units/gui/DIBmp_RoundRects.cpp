/*
 * Draws rectangles with rounded corners, filled, outlined or outlined with a vertical gradient.
 * Straight parts are plain rectangles; each corner is a d x d square drawn by InCorner with the
 * clip narrowed to it, so a whole circle can be drawn and just the quarter inside the square
 * shows. Alpha counts in 256ths and is divided by 256 for the circle calls.
 */
#include <algorithm>

#include "Units/gui/DIBmp.h"

namespace {

enum TRoundCorner { rcTopLeft, rcTopRight, rcBottomLeft, rcBottomRight };

// Limits the radius to half the shorter side, so corner squares cannot overlap: a 100 x 31
// rectangle allows at most 15. The sides must not be negative, because clamp needs an upper bound
// of at least 0.
int32_t LimitedRadius(const TRect& R, int32_t d)
{
    return std::clamp(d, 0, std::min(R.Right - R.Left, R.Bottom - R.Top) / 2);
}

// The corner's d x d square.
TRect CornerSquare(const TRect& R, int32_t d, TRoundCorner Corner)
{
    const int32_t X = Corner == rcTopLeft || Corner == rcBottomLeft ? R.Left : R.Right - d;
    const int32_t Y = Corner == rcTopLeft || Corner == rcTopRight ? R.Top : R.Bottom - d;
    return {X, Y, X + d, Y + d};
}

// The centre of the corner's disc or ring (right and bottom exclusive).
void CornerCentre(const TRect& R, int32_t d, TRoundCorner Corner, float& x, float& y)
{
    // Keeps both sides symmetric: for columns 0 to 99 and d = 10 the centres are 10 and 89, each
    // 10 away from its outermost column.
    x = float(Corner == rcTopLeft || Corner == rcBottomLeft ? R.Left + d : R.Right - d - 1);
    y = float(Corner == rcTopLeft || Corner == rcTopRight ? R.Top + d : R.Bottom - d - 1);
}

// Draws one corner with the clip narrowed to its square.
template <class TDraw> void InCorner(TDIB& DIB, const TRect& R, int32_t d, TRoundCorner Corner, TDraw Draw)
{
    TRect Saved;
    DIB.SaveClipR(Saved);
    const TRect Square = CornerSquare(R, d, Corner);
    if (DIB.MergeClipR(Square, 0)) {
        float x, y;
        CornerCentre(R, d, Corner, x, y);
        Draw(Square, x, y);
    }
    // Runs even when nothing was drawn, so the next corner starts from the caller's clip and not
    // from the narrowed one.
    DIB.RestoreClipR(Saved, 0);
}

// A ring of the outline's corners, a disc when w reaches the radius.
void CornerRing(TDIB& DIB, float x, float y, int32_t d, int32_t w, uint32_t Color, int32_t Alpha)
{
    // With d = 10 and w = 1 the ring lies between radius 10 and 11. From w = d + 1 on the inner
    // radius is 0.
    DIB.DrawCircle_A(x, y, std::max(float(d + 1 - w), 0.0f), float(d + 1), Color, float(Alpha) / 256);
}

} // namespace

void TDIB::FillRoundedRect_A(const TRect& R, int32_t d, uint32_t Color, int32_t Alpha, bool BorderTL, bool BorderTR,
                             bool BorderBL, bool BorderBR)
{
    d = LimitedRadius(R, d);
    // The three bands and the four corner squares do not overlap, so a translucent colour is
    // blended once per pixel. For 100 x 60 and d = 10 the middle band covers rows 10 to 49 in full
    // width, and the other two cover columns 10 to 89.
    FillRect({R.Left, R.Top + d, R.Right, R.Bottom - d}, Color, Alpha);
    FillRect({R.Left + d, R.Top, R.Right - d, R.Top + d}, Color, Alpha);
    FillRect({R.Left + d, R.Bottom - d, R.Right - d, R.Bottom}, Color, Alpha);
    if (d == 0)
        return;
    // Indexed by TRoundCorner, so the order must match that enum.
    const bool Rounded[4] = {BorderTL, BorderTR, BorderBL, BorderBR};
    for (TRoundCorner Corner : {rcTopLeft, rcTopRight, rcBottomLeft, rcBottomRight})
        InCorner(*this, R, d, Corner, [&](const TRect& Square, float x, float y) {
            if (Rounded[Corner])
                DrawCircle_A(x, y, 0, float(d + 1), Color, float(Alpha) / 256);
            else
                FillRect(Square, Color, Alpha);
        });
}

void TDIB::DrawRoundedRect_A(const TRect& R, int32_t d, int32_t w, uint32_t Color, int32_t Alpha, bool BorderTL,
                             bool BorderTR, bool BorderBL, bool BorderBR)
{
    const int32_t Side = std::min(R.Right - R.Left, R.Bottom - R.Top);
    if (Side <= 0)
        return;
    // At one pixel thick, opposite edges would fall on the same pixels and blend them twice.
    if (Side == 1) {
        FillRect(R, Color, Alpha);
        return;
    }
    d = LimitedRadius(R, d);
    // The side strips start below the larger of radius and width, and the top and bottom strips
    // are as thick as the smaller. With d = 4 and w = 10 the sides start at row 10, the top strip
    // fills rows 0 to 3 between the corners, and the full-width strip below fills rows 4 to 9.
    const int32_t a = std::max(d, w), b = std::min(d, w);
    const int32_t L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    FillRect({L, T + a, std::min(Rt, L + w), B - a}, Color, Alpha);
    FillRect({std::max(L, Rt - w), T + a, Rt, B - a}, Color, Alpha);
    FillRect({L + d, T, Rt - d, std::min(B, T + b)}, Color, Alpha);
    FillRect({L + d, std::max(T, B - b), Rt - d, B}, Color, Alpha);
    if (d < w) {
        // Full-width strips under the corners close the inner corners.
        FillRect({L, T + b, Rt, std::min(B, T + w)}, Color, Alpha);
        FillRect({L, std::max(T, B - w), Rt, B - b}, Color, Alpha);
    }
    if (d == 0)
        return;
    const bool Rounded[4] = {BorderTL, BorderTR, BorderBL, BorderBR};
    for (TRoundCorner Corner : {rcTopLeft, rcTopRight, rcBottomLeft, rcBottomRight})
        InCorner(*this, R, d, Corner, [&](const TRect& Square, float x, float y) {
            if (Rounded[Corner]) {
                CornerRing(*this, x, y, d, w, Color, Alpha);
                return;
            }
            // Two strips w thick along the corner square's outer edges.
            const bool Top = Corner == rcTopLeft || Corner == rcTopRight;
            const bool Left = Corner == rcTopLeft || Corner == rcBottomLeft;
            // When w is larger than d the strips reach beyond the square, and the clip set by
            // InCorner cuts them off.
            const int32_t y0 = Top ? Square.Top : Square.Bottom - w, x0 = Left ? Square.Left : Square.Right - w;
            FillRect({Square.Left, y0, Square.Right, y0 + w}, Color, Alpha);
            FillRect({x0, Square.Top, x0 + w, Square.Bottom}, Color, Alpha);
        });
}

// The gradient runs along the sides between the corner squares. The top edge with its corners is
// plain Color1 and the bottom edge with its corners plain Color2.
void TDIB::DrawRoundedRectVGrad_A(const TRect& R, int32_t d, int32_t w, uint32_t Color1, uint32_t Color2,
                                  int32_t Alpha)
{
    if (std::min(R.Right - R.Left, R.Bottom - R.Top) <= 0)
        return;
    d = LimitedRadius(R, d);
    const int32_t L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    FillRectVGrad({L, T + d, std::min(Rt, L + w), B - d}, Color1, Color2, Alpha, FRVG_Alt);
    FillRectVGrad({std::max(L, Rt - w), T + d, Rt, B - d}, Color1, Color2, Alpha, FRVG_Alt);
    FillRect({L + d, T, Rt - d, std::min(B, T + w)}, Color1, Alpha);
    FillRect({L + d, std::max(T, B - w), Rt - d, B}, Color2, Alpha);
    if (d == 0)
        return;
    for (TRoundCorner Corner : {rcTopLeft, rcTopRight, rcBottomLeft, rcBottomRight})
        InCorner(*this, R, d, Corner, [&](const TRect&, float x, float y) {
            const bool Top = Corner == rcTopLeft || Corner == rcTopRight;
            CornerRing(*this, x, y, d, w, Top ? Color1 : Color2, Alpha);
        });
}
