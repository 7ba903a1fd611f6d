/*
 * Implements the region calls on heap objects behind HRGN, each wrapping a TPixelRegion that does
 * the geometry. The creating calls hand a new object to the caller, who keeps it until
 * DeleteObject. CombineRgn, OffsetRgn and GetRgnBox answer with KindOf of the resulting region,
 * and a null handle yields RGN_ERROR, false or an empty list.
 */
#include "platform/win/Regions.h"

#include "platform/win/RegionHandles.h"

using namespace wincore;

namespace wincore {

int32_t KindOf(const TPixelRegion& R)
{
    return R.Empty() ? NULLREGION : R.RectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN NewRegion(TPixelRegion R) { return new HRGN__(std::move(R)); }

} // namespace wincore

bool DeleteObject(HRGN Rgn)
{
    // Deleting null does nothing, so a null handle only turns the result to false.
    delete Rgn;
    return Rgn != nullptr;
}

HRGN CreateRectRgn(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom)
{
    return CreateRectRgnIndirect({Left, Top, Right, Bottom});
}

HRGN CreateRectRgnIndirect(const TRect& R) { return new HRGN__(R); }

HRGN ExtCreateRegion(std::span<const TRect> Rects)
{
    TPixelRegion R;
    for (const TRect& Part : Rects)
        R.Unite(Part);
    return NewRegion(std::move(R));
}

bool SetRectRgn(HRGN Rgn, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom)
{
    if (!Rgn)
        return false;
    Rgn->Pixels.SetRect({Left, Top, Right, Bottom});
    return true;
}

int32_t CombineRgn(HRGN Dest, HRGN A, HRGN B, int32_t Mode)
{
    // B may be null for RGN_COPY alone. The range check admits 1 to 5, so the switch below needs
    // no default.
    if (!Dest || !A || (Mode != RGN_COPY && !B) || Mode < RGN_AND || Mode > RGN_COPY)
        return RGN_ERROR;
    // In place when Dest is A, the common case; else on a copy of A, as B may be Dest.
    TPixelRegion Copy;
    if (Dest != A)
        Copy = A->Pixels;
    TPixelRegion& R = Dest == A ? Dest->Pixels : Copy;
    // RGN_COPY needs no case: either Copy already holds A's pixels, or Dest is A and stays as it
    // is.
    switch (Mode) {
    case RGN_AND: R.Intersect(B->Pixels); break;
    case RGN_OR: R.Unite(B->Pixels); break;
    case RGN_XOR: R.Xor(B->Pixels); break;
    case RGN_DIFF: R.Subtract(B->Pixels); break;
    }
    if (Dest != A)
        Dest->Pixels = std::move(Copy);
    return KindOf(Dest->Pixels);
}

int32_t OffsetRgn(HRGN Rgn, int32_t DX, int32_t DY)
{
    if (!Rgn)
        return RGN_ERROR;
    Rgn->Pixels.Offset(DX, DY);
    return KindOf(Rgn->Pixels);
}

int32_t GetRgnBox(HRGN Rgn, TRect& Box)
{
    if (!Rgn)
        return RGN_ERROR;
    Box = Rgn->Pixels.Box();
    return KindOf(Rgn->Pixels);
}

// Compares pixels, not handles; two null handles do not count as equal.
bool EqualRgn(HRGN A, HRGN B) { return A && B && A->Pixels == B->Pixels; }

bool PtInRegion(HRGN Rgn, int32_t X, int32_t Y) { return Rgn && Rgn->Pixels.Contains({X, Y}); }

bool RectInRegion(HRGN Rgn, const TRect& R) { return Rgn && Rgn->Pixels.Meets(R); }

std::vector<TRect> GetRegionRects(HRGN Rgn) { return Rgn ? Rgn->Pixels.Rects() : std::vector<TRect>{}; }
