#include "Units/gui/QuickWindowPaintBuffer.h"

#include <memory>
#include <vector>

#include "Units/gui/DIBRegions.h"
#include "Units/gui/DIBmp.h"

namespace {

// A bitmap with a store of its own that borrows the buffer's pixels while in use; the store's
// own 1 x 1 block is what it frees. Kept from paint to paint, as the temporary bitmaps are.
struct TWindowBufferDIB {
    TDIB DIB;
    TDIBSharedImage* Image =
        TDIBSharedImage::Make(1, 1, 32, PixelFormatFromCounts(8, 8, 8), TRGBQuads{}, true, false);
    TPoint Org;
    bool InUse = false;
    ~TWindowBufferDIB() { Image->Release(); }
};

std::vector<std::unique_ptr<TWindowBufferDIB>>& WindowBufferPool()
{
    static std::vector<std::unique_ptr<TWindowBufferDIB>> Pool;
    return Pool;
}

TWindowBufferDIB& FreeWindowBuffer()
{
    for (auto& B : WindowBufferPool())
        if (!B->InUse)
            return *B;
    return *WindowBufferPool().emplace_back(std::make_unique<TWindowBufferDIB>());
}

} // namespace

TDIB* AttachWindowBuffer(HWND Wnd, HDC DC, const TRect& Box)
{
    const TDCSurface* S = GetDCSurface(DC);
    if (!S || !S->Bits || S->BitCount != 32 || S->Stride != int64_t(S->Width) * 4 || IsEmpty(Box))
        return nullptr;
    // Intersecting with its own box answers whether the drawable part is that one rectangle.
    if (GetClipBox(DC) != Box || IntersectClipRect(DC, Box.Left, Box.Top, Box.Right, Box.Bottom) != SIMPLEREGION)
        return nullptr;
    // The DC's device pixel (0, 0) sits where the window lies in its top-level window's buffer.
    TRect Root;
    TPoint Screen, Org;
    if (!GetWindowRect(GetAncestorRoot(Wnd), Root) || !GetDCOrgEx(DC, Screen) || !GetWindowOrgEx(DC, Org))
        return nullptr;
    const TPoint Shift{Screen.X - Root.Left - Org.X, Screen.Y - Root.Top - Org.Y};
    const TRect InBuffer = MovedRect(Box, Shift.X, Shift.Y);
    if (InBuffer.Left < 0 || InBuffer.Top < 0 || InBuffer.Right > S->Width || InBuffer.Bottom > S->Height)
        return nullptr;
    TWindowBufferDIB& B = FreeWindowBuffer();
    B.Image->FPBits = S->Bits;
    B.Image->FWidth = S->Width;
    B.Image->FHeight = S->Height;
    B.Image->FWidthBytes = S->Stride;
    B.Image->FSize = int32_t(S->Stride * S->Height);
    // The bitmap takes the store's pixels and size only when it is attached anew.
    B.DIB.SetImage(&EmptyDIBImage());
    B.DIB.SetImage(B.Image);
    B.DIB.MoveOrg(Shift.X, Shift.Y, 1);
    B.DIB.MergeClipR(Box, 1);
    B.Org = Shift;
    B.InUse = true;
    return &B.DIB;
}

void ReleaseWindowBuffer(TDIB& DIB)
{
    for (auto& B : WindowBufferPool())
        if (&B->DIB == &DIB) {
            B->DIB.MoveOrg(-B->Org.X, -B->Org.Y, 1);
            B->InUse = false;
        }
}
