#pragma once
// Window painting of vector controls: a window paints itself and its children through its
// paint list into one temporary bitmap and copies that to the screen once; windowless
// controls paint through their own bitmap or straight on the DC. Invalidations of a child are
// clipped to its visible part, and scrolling skips what is to be repainted anyway.
#include "Units/gui/PaintLists.h"
#include "platform/vcl/ControlMessages.h"

class TDIB;
class TWinControl;

// WM_PAINT as controls pass it on: DC and DIB are set when a host paints the control into
// its bitmap; a WM_PAINT of the system has neither. In a TMessage: WParam DC, LParam DIB.
struct TWMPaintEx {
    HDC DC = nullptr;
    TDIB* DIB = nullptr;
    LRESULT Result = 0;
    static TWMPaintEx From(const TMessage& Message)
    {
        return {reinterpret_cast<HDC>(Message.WParam), reinterpret_cast<TDIB*>(Message.LParam), 0};
    }
};

void PaintQuickWindow(TWinControl& Control, TWMPaintEx& Message);
// One paint-list entry into the bitmap (and DC) its canvas is given, at the control's paint
// alpha.
void PaintControlLayer(TControl& Control, uint32_t Flags, HDC DC, TDIB& DIB);
// WM_PAINT of a windowless vector control.
void PaintQuickGraphicControl(TControl& Control, const TWMPaintEx& Message);

void RedrawControlArea(TControl& Control);
// R in the parent's coordinates.
void InvalidateChildRect(TWinControl& Parent, TControl& Child, TRect R);
void ClipRectToVisible(TControl& Control, TRect& R);

enum TQuickScrollFlag : uint8_t { qsOnlyIfNecessary = 1, qsInvalidate = 2, qsNoClip = 4, qsDelayed = 8 };
using TQuickScrollFlags = uint8_t;
// R in the control's coordinates.
void ScrollPaintArea(TControl& Control, TRect R, int32_t DX, int32_t DY, TQuickScrollFlags Flags);

// The control's whole paint host into DIB, placed so that the control's origin lands at (X, Y).
void PaintControlIntoDIB(TControl& Control, TDIB& DIB, int32_t X, int32_t Y);

// The DC's clip region, or with UseSystemRegion its system region, as a new region (the
// caller's) in coordinates where the logical point Origin is (0, 0); nullptr when the DC has
// no such region. The rectangles of a region come from the core's GetRegionRects.
HRGN GetClipRegion(HDC DC, TPoint Origin, bool UseSystemRegion);
