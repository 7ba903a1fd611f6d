/*
 * Hands all painting to the OnPaint callback and keeps account of the width reserved around the
 * box. A new border style or scale leads to UpdateBorderSize, which stores the width in
 * BorderSize; GetRect_Outside then reports the bounds grown by it on each side.
 */
#include "Units/controls/CommonQuickControls_PaintBox.h"

#include "Units/base/AllTools_Geometry.h"
#include "Units/gui/PaintLists.h"
#include "Units/gui/QuickDispMetrics.h"

TQuickPaintBox::TQuickPaintBox(TComponent* AOwner) : TQuickGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 64, 64);
    ControlStyle |= csOpaque;
    SetNoFlicker(true);
    SetTransparent(false);
}

void TQuickPaintBox::SetBorderStyle(TQuickBorderStyle Value)
{
    FBorderStyle = Value;
    UpdateBorderSize();
}

void TQuickPaintBox::ChangeScale(int32_t M, int32_t D)
{
    TQuickGraphicControl::ChangeScale(M, D);
    UpdateBorderSize();
}

int32_t TQuickPaintBox::ScaledBorderWidth() const
{
    // Without metrics the factor is 1, so the width of the style is used unscaled.
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    return BorderStyleWidths[FBorderStyle] * (Metrics ? Metrics->HalfPixelSizeRI : 1);
}

void TQuickPaintBox::UpdateBorderSize()
{
    const int32_t W = ScaledBorderWidth();
    if (W == BorderSize)
        return;
    // Invalidated once with the old width in force and once with the new, so that shrinking and
    // growing both repaint.
    Invalidate();
    BorderSize = W;
    InvalidateParentPaintList(*this);
    Invalidate();
}

void TQuickPaintBox::GetRect_Outside(TRect& R)
{
    R = {-BorderSize, -BorderSize, Width() + BorderSize, Height() + BorderSize};
}

void TQuickPaintBox::GetRect_Opacity(TRect& R)
{
    if ((ControlStyle & csOpaque) && FPaintAlpha >= 256 && Width() > 0 && Height() > 0) {
        const int32_t W = ScaledBorderWidth();
        R = {-W, -W, Width() + W, Height() + W};
    } else {
        TQuickGraphicControl::GetRect_Opacity(R);
    }
}

void TQuickPaintBox::Paint()
{
    if (OnPaint)
        OnPaint(*this);
}
