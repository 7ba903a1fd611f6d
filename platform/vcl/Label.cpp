/*
 * Draws a caption without a window of its own and repaints when alignment or transparency really
 * changes. The csOpaque style is kept opposite to FTransparent, as it says whether Paint covers
 * the whole area.
 */
#include "platform/vcl/Label.h"

#include "platform/vcl/CanvasText.h"
#include "platform/vcl/Graphics.h"

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 65, 17);
    // Matches FTransparent, which starts false.
    ControlStyle |= csOpaque;
    SetParentColor(true);
}

void TLabel::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    Invalidate();
}

void TLabel::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    if (Value)
        ControlStyle &= ~TControlStyle(csOpaque);
    else
        ControlStyle |= csOpaque;
    Invalidate();
}

void TLabel::Paint()
{
    const TRect R = GetClientRect();
    if (!FTransparent) {
        Canvas()->Brush.Color = Color();
        Canvas()->FillRect(R);
    }
    Canvas()->Font() = Font();
    // The grey goes into the canvas's font after the assignment, so the label's own font keeps its
    // colour for when it is enabled again.
    if (!Enabled())
        Canvas()->Font().Color = uint32_t(clGrayText);
    CanvasTextRect(*Canvas(), R, Caption(), FAlignment);
}
