#include "Units/gui/QuickWindowPaintBuffer.h"

#include <memory>
#include <vector>

#include "Units/gui/DIBRegions.h"
#include "Units/gui/DIBmp.h"

namespace {

// A bitmap that borrows the buffer's pixels while in use; kept from paint to paint, as the
// temporary bitmaps are.
struct TWindowBufferDIB {
    TDIB DIB;
    TPoint Org;
    bool InUse = false;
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
    B.DIB.BorrowPixels(S->Bits, S->Width, S->Height, S->Stride);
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
