/*
 * Shows a layered top-level window in one of two ways that share its back buffer: a picture copied
 * in by UpdateLayeredWindowIndirect, or ordinary painting laid with the constant alpha of
 * SetLayeredWindowAttributes. The buffer's Attributes flag marks the second way, and uploads are
 * refused while it is set. Both change the buffer under the window table's lock and call
 * PresentTopLevel after their guard has released it.
 */
#include "platform/win/Layered.h"

#include "platform/win/DCRecords.h"
#include "platform/win/PaintRecords.h"

using namespace wincore;

namespace {

using TLock = std::lock_guard<std::recursive_mutex>;

bool IsLayeredTopLevel(const TWindow& W) { return (W.ExStyle & WS_EX_LAYERED) && !W.Parent && !W.MessageOnly; }

} // namespace

BOOL layered::UpdateLayeredWindowIndirect(HWND Wnd, const TUpdateLayeredWindowInfo* Info)
{
    if (!Info || (Info->dwFlags & ULW_COLORKEY))
        return false;
    // Without a source the picture stays; only the place and the blend change.
    const bool KeepPicture = !Info->hdcSrc;
    TRect Place;
    {
        TLock Guard(Table().Lock);
        const TWindow* W = Table().Record(Wnd);
        if (!W || !IsLayeredTopLevel(*W) || (W->Buffer && W->Buffer->Attributes) ||
            (KeepPicture && !(W->Buffer && W->Buffer->Uploaded)))
            return false;
        // The place is copied out because the guard ends before SetWindowPos; the record is looked
        // up again afterwards, as the window may be gone by then.
        Place = W->Rect;
    }
    const TPoint To = Info->pptDst ? *Info->pptDst : TPoint{Place.Left, Place.Top};
    const TSize Size = Info->psize ? *Info->psize : TSize{Place.Right - Place.Left, Place.Bottom - Place.Top};
    const bool Resized = Size.cx != Place.Right - Place.Left || Size.cy != Place.Bottom - Place.Top;
    const TRect Whole{0, 0, Size.cx, Size.cy};
    const TRect Dirty = Info->prcDirty && !KeepPicture ? *Info->prcDirty : Whole;
    // A rectangle inside the picture survives the intersection unchanged. In a 100 by 50 picture,
    // {10, 10, 120, 40} is cut to {10, 10, 100, 40}, differs and is refused.
    if (Size.cx <= 0 || Size.cy <= 0 || IntersectRects(Dirty, Whole) != Dirty || (KeepPicture && Resized))
        return false;
    if (To.X != Place.Left || To.Y != Place.Top || Resized)
        SetWindowPos(Wnd, nullptr, To.X, To.Y, Size.cx, Size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    {
        TLock Guard(Table().Lock);
        TWindow* W = Table().Record(Wnd);
        if (!W)
            return false;
        TBackBuffer& B = BufferOfLocked(Wnd, *W);
        const TBlendFunction Blend = Info->pblend ? *Info->pblend : TBlendFunction{};
        // The blend counts only with ULW_ALPHA and without ULW_OPAQUE; flags of 0 give alpha 255
        // and no per-pixel alpha.
        const bool Opaque = (Info->dwFlags & ULW_OPAQUE) || !(Info->dwFlags & ULW_ALPHA);
        const uint8_t Alpha = Opaque ? 255 : Blend.SourceConstantAlpha;
        const bool PerPixelAlpha = !Opaque && (Blend.AlphaFormat & AC_SRC_ALPHA);
        if (!KeepPicture) {
            PixelsChangingLocked(Wnd, *W, false);
            const TPoint From = Info->pptSrc ? *Info->pptSrc : TPoint{};
            // The DC draws straight into the buffer's pixels at 4 bytes each, so a width of 100
            // makes rows of 400 bytes.
            TDCSurface Surface{reinterpret_cast<uint8_t*>(B.Pixels.data()), B.Width, B.Height, int64_t(B.Width) * 4, 32};
            HDC Into = CreateSurfaceDC(Surface);
            // The copy below spans the whole picture; this clip holds it to the dirty part without
            // shifting the source point.
            SetDCClipBox(Into, Dirty);
            BitBlt(Into, 0, 0, Size.cx, Size.cy, Info->hdcSrc, From.X, From.Y, SRCCOPY);
            DeleteDC(Into);
            B.Dirty.Unite(Dirty);
        }
        // A new blend lays all the pixels over what is below anew, whatever part of them changed.
        if (Alpha != B.Alpha || PerPixelAlpha != B.PerPixelAlpha)
            B.Dirty.Unite(Whole);
        B.Uploaded = true;
        B.Alpha = Alpha;
        B.PerPixelAlpha = PerPixelAlpha;
    }
    PresentTopLevel(Wnd, true);
    return true;
}

BOOL UpdateLayeredWindow(HWND Wnd, HDC Dst, const TPoint* DstPoint, const TSize* Size, HDC Src,
                         const TPoint* SrcPoint, COLORREF Key, const TBlendFunction* Blend, DWORD Flags)
{
    // The closing nullptr is prcDirty, so the whole picture counts as changed.
    const TUpdateLayeredWindowInfo Info{80, Dst, DstPoint, Size, Src, SrcPoint, Key, Blend, Flags, nullptr};
    return layered::UpdateLayeredWindowIndirect(Wnd, &Info);
}

BOOL SetLayeredWindowAttributes(HWND Wnd, COLORREF, uint8_t Alpha, DWORD Flags)
{
    {
        TLock Guard(Table().Lock);
        TWindow* W = Table().Record(Wnd);
        if (!W || !IsLayeredTopLevel(*W) || (Flags & LWA_COLORKEY))
            return false;
        TBackBuffer& B = BufferOfLocked(Wnd, *W);
        B.Attributes = true;
        B.Uploaded = false;
        B.PerPixelAlpha = false;
        // Without LWA_ALPHA the Alpha argument is ignored and the window is opaque.
        B.Alpha = (Flags & LWA_ALPHA) ? Alpha : 255;
        // The alpha applies to all the pixels, so the whole buffer is dirty even if nothing was
        // painted.
        B.Dirty.SetRect({0, 0, B.Width, B.Height});
    }
    PresentTopLevel(Wnd, false);
    return true;
}
