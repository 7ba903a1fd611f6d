/*
 * Lends paint code a bitmap whose pixels are the surface a DC already draws on. AttachWindowBuffer
 * turns down surfaces that don't fit, then sets up an idle entry of a static pool;
 * ReleaseWindowBuffer finds that entry by its address and makes it idle again. Nested paints get
 * separate entries.
 */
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
    // The vector may move its pointers when it grows, but the heap objects stay put, so bitmaps
    // already handed out remain valid.
    return *WindowBufferPool().emplace_back(std::make_unique<TWindowBufferDIB>());
}

} // namespace

TDIB* AttachWindowBuffer(HDC DC, const TRect& Box)
{
    const TDCSurface* S = GetDCSurface(DC);
    if (!S || !S->Bits || S->BitCount != 32 || S->Stride != int64_t(S->Width) * 4 || IsEmpty(Box))
        return nullptr;
    TRect Drawable;
    if (!GetDrawableRect(DC, Drawable) || Drawable != Box)
        return nullptr;
    const TPoint Shift = GetSurfaceOrigin(DC);
    // With Shift (10, 20), a Box of (0, 0, 100, 50) covers (10, 20, 110, 70) of the buffer.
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
