/*
 * Paints a panel in its own colour with an optional sunken edge one pixel wide. The bevel setting
 * drives both the painting and the area left for aligned children, so changing it needs a new
 * layout as well as a repaint.
 */
#include "platform/vcl/Panel.h"

#include "platform/vcl/Graphics.h"

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    ControlStyle |= csAcceptsControls | csOpaque;
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TPanelBevel Value)
{
    if (Value == FBevelOuter)
        return;
    FBevelOuter = Value;
    Realign();
    Invalidate();
}

void TPanel::AlignControls(TControl* AControl, TRect& Rect)
{
    // Takes the bevel's pixel off each side before the base class lays out: a client area of 185
    // by 41 leaves 1, 1, 184, 40.
    if (FBevelOuter == bvLowered)
        Rect = {Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
    TCustomControl::AlignControls(AControl, Rect);
}

void TPanel::Paint()
{
    TRect R = GetClientRect();
    Canvas()->Brush.Color = Color();
    Canvas()->FillRect(R);
    if (FBevelOuter != bvLowered)
        return;
    // Shadow above and left, light below and right.
    Canvas()->Pen.Color = clBtnShadow;
    Canvas()->MoveTo(R.Left, R.Bottom - 1);
    Canvas()->LineTo(R.Left, R.Top);
    Canvas()->LineTo(R.Right, R.Top);
    Canvas()->Pen.Color = clBtnHighlight;
    // Right and Bottom lie just outside the client area, so the last visible column and row are
    // one less.
    Canvas()->MoveTo(R.Right - 1, R.Top + 1);
    Canvas()->LineTo(R.Right - 1, R.Bottom - 1);
    Canvas()->LineTo(R.Left, R.Bottom - 1);
}
