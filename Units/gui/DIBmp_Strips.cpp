/*
 * Treats one bitmap as a horizontal strip of equally large images and draws single images or parts
 * of it. FILCount describes the strip in either of two ways, and ILWidth and ILTotal turn it into
 * a width and a number, on which the rectangle methods build. The _FX methods blend with the
 * bitmap's alpha when DrawMode and the bit count allow it, and otherwise fall back to DrawPart.
 */
#include "Units/gui/DIBmp.h"

void TDIBmp::Assign(const TPersistent& Source)
{
    // A source of another type leaves the strip layout and DrawMode as they were.
    if (const auto* Strip = dynamic_cast<const TDIBmp*>(&Source)) {
        SetILCount(Strip->FILCount);
        DrawMode = Strip->DrawMode;
    }
    TDIB::Assign(Source);
}

void TDIBmp::SetILCount(int32_t Value)
{
    FILCount = Value;
    Changed();
}

// A positive FILCount is the number of images, a negative one their width negated. For a strip 64
// wide, 4 and -16 both mean four images of 16; 0 gives width 0 and total 0 without dividing.
int32_t TDIBmp::ILWidth() const { return FILCount <= 0 ? -FILCount : Width() / FILCount; }

int32_t TDIBmp::ILTotal() const { return FILCount < 0 ? Width() / -FILCount : FILCount; }

TRect TDIBmp::ILGetRectWH(int32_t ILIndex) const
{
    const int32_t w = ILWidth();
    // Right and Bottom hold width and height here, not edges. A negative index is a pixel offset
    // negated: -20 starts at 20, while 2 with width 16 starts at 32.
    return {ILIndex <= 0 ? -ILIndex : ILIndex * w, 0, w, Height()};
}

TRect TDIBmp::ILGetRect(int32_t ILIndex) const
{
    const TRect R = ILGetRectWH(ILIndex);
    return {R.Left, 0, R.Left + R.Right, R.Bottom};
}

void TDIBmp::ILDraw(TDIB& DestDIB, int32_t DestX, int32_t DestY, int32_t ILIndex) const
{
    DrawPart(DestDIB, DestX, DestY, ILGetRect(ILIndex));
}

void TDIBmp::DrawPart_FX(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect) const
{
    if (DrawMode != dmAlphaBlend || BitCount() != 32) {
        DrawPart(DestDIB, DestX, DestY, SourceRect);
        return;
    }
    // Both blends clip to the destination's clip rectangle themselves.
    if (DestDIB.BitCount() == 32)
        AlphaBlend_Alt(DestDIB, DestX, DestY, SourceRect, 256);
    else
        AlphaBlend(DestDIB, DestX, DestY, SourceRect, 255);
}

void TDIBmp::DrawPartWH_FX(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& XYWH) const
{
    DrawPart_FX(DestDIB, DestX, DestY, {XYWH.Left, XYWH.Top, XYWH.Left + XYWH.Right, XYWH.Top + XYWH.Bottom});
}

void TDIBmp::DrawPartWH_FX(HDC DestDC, int32_t DestX, int32_t DestY, const TRect& XYWH) const
{
    const TRect R{XYWH.Left, XYWH.Top, XYWH.Left + XYWH.Right, XYWH.Top + XYWH.Bottom};
    if (DrawMode == dmAlphaBlend && BitCount() == 32)
        AlphaBlend(DestDC, DestX, DestY, R, 255);
    else
        DrawPart(DestDC, DestX, DestY, R);
}

void TDIBmp::ILDraw_FX(TDIB& DestDIB, int32_t DestX, int32_t DestY, int32_t ILIndex) const
{
    DrawPart_FX(DestDIB, DestX, DestY, ILGetRect(ILIndex));
}

void TDIBmp::SetTransparentColor(uint32_t Value)
{
    const int32_t Count = PaletteCount();
    if (Count <= 0) {
        TransparentColorIndex = 0;
        return;
    }
    const uint32_t Entry = SwapRB(Value & 0xFFFFFF);
    // The last entry is the answer when nothing matches, so the search can stop before it. Of
    // equal entries the first wins.
    TransparentColorIndex = Count - 1;
    for (int32_t i = 0; i < Count - 1; ++i)
        if ((ColorTable()[size_t(i)] & 0xFFFFFF) == Entry) {
            TransparentColorIndex = i;
            break;
        }
}
