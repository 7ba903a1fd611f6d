#include "Units/gui/QuickWindowPaintBuffer.h"

#include "Units/gui/DIBRegions.h"
#include "Units/gui/DIBmp.h"

bool AttachWindowBuffer(TDIB& DIB, HWND Wnd, HDC DC, const TRect& Box)
{
    const TDCSurface* S = GetDCSurface(DC);
    if (!S || !S->Bits || S->BitCount != 32 || S->Stride != int64_t(S->Width) * 4 || IsEmpty(Box))
        return false;
    // Intersecting with its own box answers whether the drawable part is that one rectangle.
    if (GetClipBox(DC) != Box || IntersectClipRect(DC, Box.Left, Box.Top, Box.Right, Box.Bottom) != SIMPLEREGION)
        return false;
    // The DC's device pixel (0, 0) sits where the window lies in its top-level window's buffer.
    TRect Root;
    TPoint Screen, Org;
    if (!GetWindowRect(GetAncestorRoot(Wnd), Root) || !GetDCOrgEx(DC, Screen) || !GetWindowOrgEx(DC, Org))
        return false;
    const int32_t DX = Screen.X - Root.Left - Org.X, DY = Screen.Y - Root.Top - Org.Y;
    const TRect InBuffer = MovedRect(Box, DX, DY);
    if (InBuffer.Left < 0 || InBuffer.Top < 0 || InBuffer.Right > S->Width || InBuffer.Bottom > S->Height)
        return false;
    TDIBSharedImage* Image = TDIBSharedImage::Make(1, 1, 32, PixelFormatFromCounts(8, 8, 8), TRGBQuads{}, true, false);
    // The store borrows the buffer's pixels; its own 1 x 1 block is what it frees.
    Image->FPBits = S->Bits;
    Image->FWidth = S->Width;
    Image->FHeight = S->Height;
    Image->FWidthBytes = S->Stride;
    Image->FSize = int32_t(S->Stride * S->Height);
    DIB.SetImage(Image);
    Image->Release();
    DIB.MoveOrg(DX, DY, 1);
    DIB.MergeClipR(Box, 1);
    return true;
}
