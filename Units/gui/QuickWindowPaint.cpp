/*
 * Paints windows and windowless controls through bitmaps so that half-done pictures do not show,
 * and keeps the repainted areas small. PaintQuickWindow finds the DC and the area, PaintWindowInto
 * picks the bitmap and then walks the window's paint list or, without one, the window and its
 * children; a list entry ends in PaintControlLayer, which adds its opacity. All share one DC and
 * one bitmap, so both origins are moved together and origins and clips are put back after a call.
 * The later functions invalidate, scroll or copy areas, translated into the coordinates of the
 * window that hosts the control.
 */
#include "Units/gui/QuickWindowPaint.h"

#include <algorithm>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickWindowPaintBuffer.h"
#include "platform/vcl/WinControl.h"
#include "Units/gui/DIBRegions.h"

namespace {

// This just marks the area; the painting comes with a later WM_PAINT. Child windows are left out.
constexpr UINT WindowPaintRedrawFlags = RDW_INVALIDATE | RDW_NOCHILDREN;

struct TSpareScratchRgns {
    std::vector<HRGN> Regions;
    // Runs when the thread ends and frees the regions waiting there.
    ~TSpareScratchRgns()
    {
        for (HRGN R : Regions)
            DeleteObject(R);
    }
};

// A region for a paint's own use (the update region, a saved clip). The thread keeps them
// from paint to paint, as it keeps temporary bitmaps; a paint inside a paint takes another.
class TPaintScratchRgn {
public:
    TPaintScratchRgn()
    {
        std::vector<HRGN>& Spare = SpareRgns().Regions;
        if (Spare.empty()) {
            FRgn = CreateRectRgn(0, 0, 0, 0);
        } else {
            // A reused region still holds its last content, so a user has to fill it before
            // reading it.
            FRgn = Spare.back();
            Spare.pop_back();
        }
    }
    // Handed back rather than deleted. A copied object would hand the same handle back twice and
    // two paints would share it, hence no copying.
    ~TPaintScratchRgn() { SpareRgns().Regions.push_back(FRgn); }
    TPaintScratchRgn(const TPaintScratchRgn&) = delete;
    TPaintScratchRgn& operator=(const TPaintScratchRgn&) = delete;
    HRGN Get() const { return FRgn; }

private:
    static TSpareScratchRgns& SpareRgns()
    {
        // One store for each thread, so taking and giving back need no lock.
        thread_local TSpareScratchRgns Spare;
        return Spare;
    }
    HRGN FRgn;
};

// The DC's clip region as it stands, restored when the scope ends.
class TWindowPaintClipKeeper {
public:
    // Only a result of 1 means that there was a clip region. With any other result FSaved may hold
    // leftovers, which FHad keeps from being used.
    explicit TWindowPaintClipKeeper(HDC DC) : FDC(DC) { FHad = GetClipRgn(DC, FSaved.Get()) == 1; }
    TWindowPaintClipKeeper(const TWindowPaintClipKeeper&) = delete;
    TWindowPaintClipKeeper& operator=(const TWindowPaintClipKeeper&) = delete;
    // Has to be called, and may be called repeatedly; the destructor does no more than give the
    // region back. Selecting null removes the clip, which is the state of a DC that had none.
    void Restore() const { SelectClipRgn(FDC, FHad ? FSaved.Get() : nullptr); }

private:
    HDC FDC;
    TPaintScratchRgn FSaved;
    bool FHad = false;
};

bool ClipBoxEmpty(HDC DC) { return IsEmpty(GetClipBox(DC)); }

// The control's own paint call at full opacity.
void PaintLayerOpaque(TControl& Control, uint32_t Flags, HDC DC, TDIB& DIB)
{
    // A child window goes through the whole window painting again, with this DC and bitmap. The
    // flag vouches for the cast, so an entry that carries it must be a TWinControl.
    if (Flags & peWindowedChild) {
        TWMPaintEx Message{DC, &DIB, 0};
        PaintQuickWindow(static_cast<TWinControl&>(Control), Message);
    } else if (Flags & pePostPaint) {
        // The state bit is set just around the call, so that the control can tell this pass from
        // its ordinary one.
        TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control);
        if (Canvas)
            Canvas->PaintState |= psPostPaint;
        Control.Paint();
        if (Canvas)
            Canvas->PaintState &= ~psPostPaint;
    } else {
        Control.Paint();
    }
}

// Paints once for each rectangle of the DC's clip region (or system region) that meets DIB's
// clip, each within it; once when the DC has no such region.
void PaintLayerFragments(TControl& Control, uint32_t Flags, HDC DC, TDIB& DIB, bool UseSystemRegion)
{
    // The region is a copy that belongs to this function and is deleted at its end.
    HRGN Clip = GetClipRegion(DC, {0, 0}, UseSystemRegion);
    if (!Clip) {
        PaintControlLayer(Control, Flags, DC, DIB);
        return;
    }
    TRect Saved;
    DIB.SaveClipR(Saved);
    // Each part is merged with the saved clip and not with the one before: the parts do not
    // overlap, so narrowing step by step would leave nothing after the first.
    for (const TRect& Part : GetRegionRects(Clip))
        if (DIB.MergeClipR(Part, Saved, 1))
            PaintControlLayer(Control, Flags, DC, DIB);
    DIB.RestoreClipR(Saved, 1);
    DeleteObject(Clip);
}

// Whether the entry, of quick style Style, paints once for each rectangle of its DC's clip
// region. A window's own entry too: a vector form repaints only its frame's strips while the
// frame changes alone. The style first: most entries are not fragmented, and need no cast.
bool PaintsByFragments(TControl& Control, TQuickControlStyle Style, uint32_t Flags)
{
    return (Style & csFragmented) && (!dynamic_cast<TWinControl*>(&Control) || (Flags & peOwner));
}

// One entry with its canvas pointed at the bitmap (and the DC) for the call.
void PaintListEntry(TControl& Control, uint32_t Flags, HDC DC, TDIB& DIB)
{
    TQuickControlCanvasEx* Quick = QuickCanvasOf(Control);
    TCanvas* Canvas = Control.Canvas();
    const TQuickControlStyle Style = Quick ? Quick->QuickControlStyle : 0;
    if (Quick)
        Quick->FDIB = &DIB;
    // With csNoDC the canvas gets no DC, and the control can draw into the bitmap alone.
    if (Canvas && !(Style & csNoDC))
        Canvas->Handle = DC;
    if (PaintsByFragments(Control, Style, Flags))
        PaintLayerFragments(Control, Flags, DC, DIB, false);
    else
        PaintControlLayer(Control, Flags, DC, DIB);
    // The bitmap and the DC are lent for this call; a pointer left behind could outlast a
    // temporary bitmap.
    if (Quick)
        Quick->FDIB = nullptr;
    if (Canvas)
        Canvas->Handle = nullptr;
}

void PaintWindowEntries(TQuickPaintList& List, HDC DC, TDIB& DIB, const TRect& C,
                        const TWindowPaintClipKeeper& Clip)
{
    TPoint O;
    GetWindowOrgEx(DC, O);
    // Borrows the list's vector to save an allocation. As it is moved out, a paint of the same
    // list from inside an entry works on its own vector instead of overwriting this one.
    std::vector<uint32_t> Order = std::move(List.SpareOrder);
    List.EntriesMeeting(C, Order);
    for (const uint32_t I : Order) {
        // Copied, and its index checked, because a control's paint may rebuild the list.
        if (I >= List.Entries.size())
            continue;
        const TQuickPaintEntry E = List.Entries[I];
        // Makes 0, 0 the entry's own corner. With O.X = 10 and the entry at 30 the origin becomes
        // -20, so its left edge lands on device pixel 20, which is 30 - 10.
        SetWindowOrgEx(DC, O.X - E.P.X, O.Y - E.P.Y, nullptr);
        if (E.Rgn) {
            const TPaintScratchRgn Part;
            // A copy, because moving the list's own region would spoil it for the next paint. Clip
            // regions are in device units, so the window position is reduced by the DC's origin.
            CombineRgn(Part.Get(), E.Rgn, nullptr, RGN_COPY);
            OffsetRgn(Part.Get(), -O.X, -O.Y);
            ExtSelectClipRgn(DC, Part.Get(), RGN_AND);
        } else {
            // Unlike a region, this call takes logical units, which now count from the entry's
            // corner.
            const TRect R = MovedRect(E.R, -E.P.X, -E.P.Y);
            IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
        }
        // Read after the origin has moved, so the box is in the entry's coordinates, and the
        // bitmap has to be moved too before it is merged there.
        const TRect Box = GetClipBox(DC);
        if (!IsEmpty(Box)) {
            DIB.MoveOrg(E.P.X, E.P.Y, 1);
            TRect Saved;
            DIB.SaveClipR(Saved);
            if (DIB.MergeClipR(Box, 1))
                PaintListEntry(*E.Control, E.Flags, DC, DIB);
            DIB.RestoreClipR(Saved, 1);
            DIB.MoveOrg(-E.P.X, -E.P.Y, 1);
        }
        // The clip can only be narrowed, so the next entry needs the full one back.
        Clip.Restore();
    }
    List.SpareOrder = std::move(Order);
    SetWindowOrgEx(DC, O.X, O.Y, nullptr);
}

// Without a list: the window under its opaque windowless children, then each child over it.
void PaintWindowAndChildren(TWinControl& Control, HDC DC, TDIB* DIB, const TRect& C,
                            const TWindowPaintClipKeeper& Clip)
{
    std::vector<TControl*> Children;
    for (int32_t I = 0; I < Control.ControlCount(); ++I) {
        TControl* Child = Control.Controls(I);
        // Child windows get their own WM_PAINT.
        if (dynamic_cast<TWinControl*>(Child) || !Child->Visible() || !RectsMeet(Child->BoundsRect(), C))
            continue;
        Children.push_back(Child);
        const TControlStyle Style = Child->ControlStyle;
        // An opaque child covers its area completely, so the window need not paint there. Without
        // a bitmap that also saves the screen from showing the background for a moment, which is
        // why more children are left out in that case.
        if ((Style & csOpaque) || (!DIB && (Style & csQuickTransparent))) {
            const TRect B = Child->BoundsRect();
            ExcludeClipRect(DC, B.Left, B.Top, B.Right, B.Bottom);
        }
    }
    if (!ClipBoxEmpty(DC))
        Control.PaintWindowOn(DC);
    // Brings the excluded areas back, as the children are about to paint in them.
    Clip.Restore();
    TPoint O;
    GetWindowOrgEx(DC, O);
    // In the order of Controls, so a later child paints over an earlier one.
    for (TControl* Child : Children) {
        SetWindowOrgEx(DC, O.X - Child->Left(), O.Y - Child->Top(), nullptr);
        IntersectClipRect(DC, 0, 0, Child->Width(), Child->Height());
        if (!ClipBoxEmpty(DC)) {
            if (DIB)
                DIB->MoveOrg(Child->Left(), Child->Top(), 1);
            // The child gets the DC and the bitmap in its message; a null bitmap tells it to find
            // its own.
            Child->Perform(WM_PAINT, WPARAM(DC), LPARAM(DIB));
            if (DIB)
                DIB->MoveOrg(-Child->Left(), -Child->Top(), 1);
        }
        Clip.Restore();
    }
    SetWindowOrgEx(DC, O.X, O.Y, nullptr);
}

// The update region of the window, into Rgn.
HRGN CopyUpdateRegion(HWND Wnd, HRGN Rgn)
{
    // With false the background is not erased, and the region stays invalid.
    GetUpdateRgn(Wnd, Rgn, false);
    return Rgn;
}

void PaintWindowInto(TWinControl& Control, TQuickControlCanvasEx& Canvas, HDC DC, TRect C, HRGN U, TDIB* Given,
                     bool Buffered, bool OwnDC);

// Rects, the update region's, painted one by one give what one paint through the region gives:
// the list's entries that meet more than one of them paint once a rectangle anyway.
bool PaintsAlikeByRects(TQuickPaintList& List, const std::vector<TRect>& Rects)
{
    // Met collects the entries found so far. Finding one again means that it would be painted once
    // for each rectangle: harmless for a form's own fragmented entry that meets the top and the
    // bottom strip, but a plain control reaching into both would be painted twice where now it
    // paints once.
    std::vector<uint32_t> Met, Found;
    for (const TRect& R : Rects) {
        List.EntriesMeeting(R, Found);
        for (const uint32_t I : Found) {
            const TQuickPaintEntry& E = List.Entries[I];
            if (std::find(Met.begin(), Met.end(), I) == Met.end())
                Met.push_back(I);
            else if (!PaintsByFragments(*E.Control, GetQuickControlStyle(*E.Control), E.Flags))
                return false;
        }
    }
    return true;
}

// A window that paints itself once a rectangle, its update region a few rectangles (a form's
// frame strips), paints each of them straight into the back buffer: a bitmap of their bounds,
// copied back through the region, would cost a window-sized copy's worth of memory traffic for
// a few thin strips. False when it does not apply.
bool PaintRectByRect(TWinControl& Control, TQuickControlCanvasEx& Canvas, HDC DC, HRGN U)
{
    constexpr size_t MaxRects = 8;
    if (!(Canvas.QuickControlStyle & csFragmented) || !Canvas.HasPaintList() || (Control.ControlState & csPaintCopy))
        return false;
    const std::vector<TRect> Rects = GetRegionRects(U);
    // A single rectangle gains nothing here, as the bitmap of the bounds is that rectangle.
    if (Rects.size() < 2 || Rects.size() > MaxRects || !PaintsAlikeByRects(Canvas.PaintList(), Rects))
        return false;
    for (const TRect& R : Rects) {
        const TWindowPaintClipKeeper Kept(DC);
        IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
        // Passing no region keeps this from coming back here, as PaintWindowInto tries the
        // rectangles just when it has one. A rectangle that gets no back buffer still gets a
        // temporary bitmap of its own small size.
        PaintWindowInto(Control, Canvas, DC, R, nullptr, nullptr, true, true);
        // Otherwise the next rectangle would be cut with this one and come out empty.
        Kept.Restore();
    }
    return true;
}

// OwnDC: the window's own paint DC, whose back buffer may be painted straight into.
void PaintWindowInto(TWinControl& Control, TQuickControlCanvasEx& Canvas, HDC DC, TRect C, HRGN U, TDIB* Given,
                     bool Buffered, bool OwnDC)
{
    TDIB* DIB = Given;
    TDIB* Temp = nullptr;
    TDIB* Direct = nullptr;
    HDC PaintDC = DC;
    if (!DIB && Buffered) {
        // Before the list is looked at, since its base region is used next and has to match the
        // controls as they are now.
        EnsurePaintListValid(Control);
        if (HRGN Base = Canvas.HasPaintList() ? Canvas.PaintList().BaseClipRgn : nullptr) {
            ExtSelectClipRgn(DC, Base, RGN_AND);
            C = Intersection(C, GetClipBox(DC));
            // U becomes the clip of the temporary bitmap below, so it needs the same limit as DC.
            if (U)
                CombineRgn(U, U, Base, RGN_AND);
            if (IsEmpty(C))
                return;
        }
        if (OwnDC) {
            DIB = Direct = AttachWindowBuffer(DC, C);
            // Tried before a bitmap of the bounds is made, and just when there is no back buffer
            // for the whole area.
            if (!DIB && U && PaintRectByRect(Control, Canvas, DC, U))
                return;
        }
    }
    if (!DIB && Buffered) {
        Temp = GetTempDIB(C.Right - C.Left, C.Bottom - C.Top, false);
        PaintDC = Temp->CanvasDC();
        if (U) {
            // The bitmap's first pixel stands for C's corner, so the region moves along with it.
            OffsetRgn(U, -C.Left, -C.Top);
            // The DC takes a copy, and U still belongs to the caller.
            SelectClipRgn(PaintDC, U);
        }
        // Lets everything below go on in window coordinates: with C starting at 40, 20 the point
        // 40, 20 is the bitmap's first pixel. The DC and the bitmap object keep separate origins,
        // so both are set.
        SetWindowOrgEx(PaintDC, C.Left, C.Top, nullptr);
        Temp->MoveOrg(-C.Left, -C.Top, 1);
        DIB = Temp;
    }
    Canvas.FDIB = DIB;
    {
        // Made after the clip of the bitmap's DC has been set, since this is the state each entry
        // or child returns to.
        TWindowPaintClipKeeper Clip(PaintDC);
        // The list needs a bitmap, and there is one: PaintQuickWindow counts a window that has a
        // list as buffered.
        if (!Canvas.HasPaintList() || (Control.ControlState & csPaintCopy))
            PaintWindowAndChildren(Control, PaintDC, DIB, C, Clip);
        else
            PaintWindowEntries(Canvas.PaintList(), PaintDC, *DIB, C, Clip);
    }
    if (Temp) {
        // The bitmap goes back to be used again, so its origin and clip must be neutral. The copy
        // also reads from 0, 0 and depends on the origin being reset first.
        Temp->MoveOrg(C.Left, C.Top, 1);
        SetWindowOrgEx(PaintDC, 0, 0, nullptr);
        SelectClipRgn(PaintDC, nullptr);
        BitBlt(DC, C.Left, C.Top, C.Right - C.Left, C.Bottom - C.Top, PaintDC, 0, 0, SRCCOPY);
        Temp->ReleaseTempDIB();
    }
    if (Direct)
        ReleaseWindowBuffer(*Direct);
    Canvas.FDIB = nullptr;
}

// The window a control's area is drawn in, and the control's offset there.
TWinControl* WindowPaintTarget(TControl& Control, TPoint& Offset)
{
    TControl* Host = GetPaintHost(Control, &Offset);
    // A windowless control has no window to draw in, so when it is named as its own host the
    // search goes on from the control.
    if (Host == &Control && !dynamic_cast<TWinControl*>(&Control))
        Host = GetPaintHostOfControl(Control, &Offset);
    auto* Window = dynamic_cast<TWinControl*>(Host);
    // Null also when the window has no handle yet; callers then do nothing.
    return Window && Window->HandleAllocated() ? Window : nullptr;
}

} // namespace

// Handles three kinds of call. With a DC and a bitmap it paints into both within the bitmap's
// clip. With a DC alone it paints the DC's clip box. With neither it answers a WM_PAINT and has to
// begin and end the paint itself, or mark the window valid, because the system would otherwise
// keep sending the message.
void PaintQuickWindow(TWinControl& Control, TWMPaintEx& Message)
{
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control);
    if (!Canvas || !Control.HandleAllocated())
        return;
    const HWND Wnd = Control.Handle();
    const bool Buffered = (Canvas->QuickControlStyle & csNoFlicker) || Canvas->HasPaintList();
    HDC DC = Message.DC;
    TRect C;
    TPaintScratchRgn Update;
    HRGN U = nullptr;
    TPaintStruct Paint;
    if (DC && Message.DIB) {
        C = Message.DIB->ClipR();
    } else if (DC) {
        if (Buffered)
            U = CopyUpdateRegion(Wnd, Update.Get());
        C = GetClipBox(DC);
    } else {
        // Its host paints it; the core's child windows are rectangles of the host's buffer.
        if (!(Canvas->QuickControlStyle & csPaintParent) && GetPaintHost(Control, nullptr) != &Control) {
            ValidateRect(Wnd, nullptr);
            return;
        }
        // Before BeginPaint, which empties the update region.
        if (Buffered)
            U = CopyUpdateRegion(Wnd, Update.Get());
        DC = BeginPaint(Wnd, Paint);
        // A failed BeginPaint leaves an empty area, so nothing is painted and EndPaint is not
        // called.
        C = DC ? GetClipBox(DC) : TRect{};
    }
    // A window being destroyed paints nothing but still passes through EndPaint.
    if (DC && !IsEmpty(C) && !Control.Destroying()) {
        if (Message.DC && !Message.DIB) {
            // This DC is the caller's, and PaintWindowInto may narrow its clip to the list's base
            // region. The window's own DC ends with EndPaint and needs no such care.
            TWindowPaintClipKeeper Kept(DC);
            PaintWindowInto(Control, *Canvas, DC, C, U, nullptr, Buffered, false);
            Kept.Restore();
        } else {
            PaintWindowInto(Control, *Canvas, DC, C, U, Message.DIB, Buffered, !Message.DC);
        }
    }
    if (!Message.DC && DC)
        EndPaint(Wnd, Paint);
}

void PaintControlLayer(TControl& Control, uint32_t Flags, HDC DC, TDIB& DIB)
{
    const int32_t Alpha = Control.FPaintAlpha;
    // 256 and more is full opacity, and 1 to 255 go through a layer. The owner's entry ignores the
    // value, since there is nothing of the window beneath it to blend with.
    if (Alpha > 255 || (Flags & peOwner)) {
        PaintLayerOpaque(Control, Flags, DC, DIB);
        return;
    }
    if (Alpha <= 0)
        return;
    // The layer is as large as the clip, not the control, so a small update costs little.
    const TRect K = DIB.ClipR();
    TDIB* Layer = GetTempDIB(K.Right - K.Left, K.Bottom - K.Top, false);
    Layer->MoveOrg(-K.Left, -K.Top, 1);
    // The layer starts as a copy of what is already there, so pixels the control leaves alone
    // blend with themselves and do not change. A pixel of 100 painted over with 200 at opacity 64
    // becomes 100 + 100 * 64 / 256 = 125.
    DIB.DrawPart(*Layer, K.Left, K.Top, K);
    HDC LayerDC = Layer->CanvasDC();
    SetWindowOrgEx(LayerDC, K.Left, K.Top, nullptr);
    TQuickControlCanvasEx* Quick = QuickCanvasOf(Control);
    TCanvas* Canvas = Control.Canvas();
    // The caller has already pointed the canvas at its own bitmap and DC; these are put back for
    // whatever it does next.
    TDIB* OldDIB = Quick ? Quick->FDIB : nullptr;
    HDC OldDC = Canvas ? Canvas->Handle : nullptr;
    if (Quick)
        Quick->FDIB = Layer;
    // A canvas without a DC stays without one, which keeps csNoDC in force inside the layer.
    if (Canvas && OldDC)
        Canvas->Handle = LayerDC;
    PaintLayerOpaque(Control, Flags, LayerDC, *Layer);
    if (Quick)
        Quick->FDIB = OldDIB;
    if (Canvas)
        Canvas->Handle = OldDC;
    // A negative opacity is the cross-fade: B + (T - B) x alpha / 256, rounded down.
    Layer->AlphaBlend_Alt(DIB, K.Left, K.Top, K, -Alpha);
    // Origins back to 0 before the bitmap is given up for other uses.
    SetWindowOrgEx(LayerDC, 0, 0, nullptr);
    Layer->MoveOrg(K.Left, K.Top, 1);
    Layer->ReleaseTempDIB();
}

void PaintQuickGraphicControl(TControl& Control, const TWMPaintEx& Message)
{
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control);
    if (!Message.DC || Control.Destroying() || !Canvas)
        return;
    const TQuickControlStyle Style = Canvas->QuickControlStyle;
    // Without csNoFlicker the control draws straight into what the message brought, and the bitmap
    // may be null.
    if (!(Style & csNoFlicker)) {
        Canvas->Handle = Message.DC;
        Canvas->FDIB = Message.DIB;
        Control.Paint();
        Canvas->Handle = nullptr;
        Canvas->FDIB = nullptr;
        return;
    }
    const TRect Own{0, 0, Control.Width(), Control.Height()};
    TRect C = Own;
    TDIB* Target = Message.DIB;
    TDIB* Temp = nullptr;
    HDC TargetDC = Message.DC;
    if (!Target) {
        // Without a host's bitmap just the visible part is buffered, and nothing is allocated when
        // none of the control shows.
        C = Intersection(GetClipBox(Message.DC), Own);
        if (IsEmpty(C))
            return;
        Temp = Target = GetTempDIB(C.Right - C.Left, C.Bottom - C.Top, false);
        TargetDC = Temp->CanvasDC();
        TWinControl* Parent = Control.Parent();
        if ((Style & csTransparent) && Parent) {
            // What lies behind comes from the parent's own picture.
            const int32_t X = C.Left + Control.Left(), Y = C.Top + Control.Top();
            // The parent paints in its own coordinates: for a control at 50 whose visible part
            // starts at 10, X is 60, so the parent's pixel 60 becomes the bitmap's first.
            SetWindowOrgEx(TargetDC, X, Y, nullptr);
            TQuickControlCanvasEx* ParentCanvas = QuickCanvasOf(*Parent);
            Temp->MoveOrg(-X, -Y, 1);
            // The parent's quick drawing follows this pointer, so it is turned to the bitmap for
            // the call and cleared after it.
            if (ParentCanvas)
                ParentCanvas->FDIB = Temp;
            Parent->PaintWindowOn(TargetDC);
            if (ParentCanvas)
                ParentCanvas->FDIB = nullptr;
            Temp->MoveOrg(X, Y, 1);
            SetWindowOrgEx(TargetDC, 0, 0, nullptr);
        }
    }
    // An offset and not a fixed origin, because the DC of the message may already have one. With
    // the host's bitmap C starts at 0, 0 and nothing moves.
    OffsetWindowOrgEx(TargetDC, C.Left, C.Top, nullptr);
    Target->MoveOrg(-C.Left, -C.Top, 1);
    TRect Saved;
    Target->SaveClipR(Saved);
    if (Target->MergeClipR(C, 1)) {
        Canvas->FDIB = Target;
        Canvas->Handle = (Style & csNoDC) ? nullptr : TargetDC;
        // Without a bitmap of its host, the invalid area is what the window's DC is for.
        if (Style & csFragmented)
            PaintLayerFragments(Control, peOwner, Message.DC, *Target, !Message.DIB);
        else
            Control.Paint();
        Canvas->FDIB = nullptr;
        Canvas->Handle = nullptr;
    }
    // Undone in reverse order, and also when the merged clip was empty.
    Target->RestoreClipR(Saved, 1);
    Target->MoveOrg(C.Left, C.Top, 1);
    OffsetWindowOrgEx(TargetDC, -C.Left, -C.Top, nullptr);
    if (Temp) {
        BitBlt(Message.DC, C.Left, C.Top, C.Right - C.Left, C.Bottom - C.Top, TargetDC, 0, 0, SRCCOPY);
        Temp->ReleaseTempDIB();
    }
}

// Returns a new region that the caller must delete, or null when the DC has none. The result is in
// the DC's logical units, moved further by -Origin.
HRGN GetClipRegion(HDC DC, TPoint Origin, bool UseSystemRegion)
{
    HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
    // Both calls give 1 just when they filled the region; 0 means there is none and -1 an error.
    if ((UseSystemRegion ? GetRandomRgn(DC, Rgn, SYSRGN) : GetClipRgn(DC, Rgn)) != 1) {
        DeleteObject(Rgn);
        return nullptr;
    }
    // Origin in device units: a DC maps logical points by its window origin alone.
    TPoint Org;
    GetWindowOrgEx(DC, Org);
    // For a control at 30, 5 the window origin is -30, -5, so Shift is 30, 5 and the region moves
    // by -30, -5: device pixel 30 becomes the control's 0.
    TPoint Shift{Origin.X - Org.X, Origin.Y - Org.Y};
    // The system region comes in screen coordinates, so the DC's place on the screen has to go as
    // well.
    if (UseSystemRegion) {
        TPoint Screen;
        GetDCOrgEx(DC, Screen);
        Shift = {Shift.X + Screen.X, Shift.Y + Screen.Y};
    }
    OffsetRgn(Rgn, -Shift.X, -Shift.Y);
    return Rgn;
}

void RedrawControlArea(TControl& Control)
{
    TPoint Offset{};
    TWinControl* Host = GetPaintHostOfControl(Control, &Offset);
    if (!Host || !Host->HandleAllocated() || !Host->Visible())
        return;
    TRect R;
    Control.GetRect_Outside(R);
    R = MovedRect(R, Offset.X, Offset.Y);
    RedrawWindow(Host->Handle(), &R, nullptr, WindowPaintRedrawFlags);
}

// R is in the parent's coordinates. With a usable paint list the area is first reduced to what
// really shows of the child; otherwise the whole rectangle is invalidated.
void InvalidateChildRect(TWinControl& Parent, TControl& Child, TRect R)
{
    TPoint Offset{};
    TWinControl* Host = GetPaintHost(Parent, &Offset);
    if (!Host->HandleAllocated() || !Host->Visible())
        return;
    TQuickControlCanvasEx* ParentCanvas = QuickCanvasOf(Parent);
    if (!(Host->ControlState & csPaintCopy) && ParentCanvas && ParentCanvas->HasPaintList() &&
        IsPaintListUsable(*Host)) {
        TInvalidateMerge Merge = ParentCanvas->PaintList().MergeInvalidateRect(Child, R);
        // None of it is visible, so no paint is needed.
        if (Merge.Kind == TInvalidateMerge::imNothing)
            return;
        if (Merge.Kind == TInvalidateMerge::imRegion) {
            OffsetRgn(Merge.Rgn, Offset.X, Offset.Y);
            RedrawWindow(Host->Handle(), nullptr, Merge.Rgn, WindowPaintRedrawFlags);
            // RedrawWindow only reads the region, so it is still ours to delete.
            DeleteObject(Merge.Rgn);
            return;
        }
    }
    R = MovedRect(R, Offset.X, Offset.Y);
    RedrawWindow(Host->Handle(), &R, nullptr, WindowPaintRedrawFlags);
}

// R comes and goes in the control's coordinates; in between it is moved to the parent's, which the
// list works in. Without a usable list it stays as it is.
void ClipRectToVisible(TControl& Control, TRect& R)
{
    TWinControl* Parent = Control.Parent();
    if (!Parent || !IsPaintListUsable(*Parent))
        return;
    R = MovedRect(R, Control.Left(), Control.Top());
    TInvalidateMerge Merge = QuickCanvasOf(*Parent)->PaintList().MergeInvalidateRect(Control, R);
    // Just the narrowed rectangle is wanted here, so a region that came with it is dropped.
    DeleteObject(Merge.Rgn);
    R = MovedRect(R, -Control.Left(), -Control.Top());
}

// Moves the pixels of R by DX, DY and has the uncovered rest repainted. A part still waiting to be
// painted shows old pixels, and those move too, so with qsOnlyIfNecessary its invalid area has to
// travel along.
void ScrollPaintArea(TControl& Control, TRect R, int32_t DX, int32_t DY, TQuickScrollFlags Flags)
{
    TWinControl* Own = Control.ParentWindowed();
    if (!Own || !Own->HandleAllocated() || (DX == 0 && DY == 0) || !Control.Visible() ||
        !IsWindowVisible(Own->Handle()))
        return;
    TPoint Offset{};
    TWinControl* Host = WindowPaintTarget(Control, Offset);
    if (!Host)
        return;
    if (!(Flags & qsNoClip))
        ClipRectToVisible(Control, R);
    const TRect F = MovedRect(R, Offset.X, Offset.Y);
    const HWND Wnd = Host->Handle();
    HRGN MovedUpdate = nullptr;
    if ((Flags & qsOnlyIfNecessary) && !(Flags & qsInvalidate)) {
        HRGN U = CopyUpdateRegion(Wnd, CreateRectRgn(0, 0, 0, 0));
        HRGN Left = CreateRectRgnIndirect(F);
        // Nothing of the rectangle lies outside the update region, so moving its pixels would be
        // wasted work.
        const bool AllInvalid = CombineRgn(Left, Left, U, RGN_DIFF) == NULLREGION;
        DeleteObject(Left);
        if (AllInvalid) {
            DeleteObject(U);
            return; // all of it is to be repainted anyway
        }
        // Rows 40 to 50 waiting for paint are found at 30 to 40 after a scroll by -10. What leaves
        // the area is cut off.
        OffsetRgn(U, DX, DY);
        HRGN Area = CreateRectRgnIndirect(F);
        CombineRgn(U, U, Area, RGN_AND);
        DeleteObject(Area);
        MovedUpdate = U;
        // Takes the old place out of the update region; the moved part is added again after the
        // scroll.
        ValidateRect(Wnd, &F);
    }
    if (Flags & qsInvalidate) {
        InvalidateRect(Wnd, &F, false);
    } else if (MovedUpdate) {
        HRGN Uncovered = CreateRectRgn(0, 0, 0, 0);
        // Without flags the uncovered area is just reported, so that it can be joined with the
        // moved part and both be invalidated in one call.
        ScrollWindowEx(Wnd, DX, DY, &F, &F, Uncovered, nullptr, 0);
        CombineRgn(Uncovered, Uncovered, MovedUpdate, RGN_OR);
        InvalidateRgn(Wnd, Uncovered, false);
        DeleteObject(Uncovered);
        DeleteObject(MovedUpdate);
    } else {
        // The plain case leaves it to the system to invalidate what the scroll uncovers.
        ScrollWindowEx(Wnd, DX, DY, &F, &F, nullptr, nullptr, SW_INVALIDATE);
    }
}

// Puts the control's top left corner at X, Y of the bitmap by painting its host there. Whatever of
// the host lies within the bitmap's clip is painted, so a caller who wants the control alone has
// to set that clip.
void PaintControlIntoDIB(TControl& Control, TDIB& DIB, int32_t X, int32_t Y)
{
    TPoint Offset{};
    TWinControl* Host = WindowPaintTarget(Control, Offset);
    if (!Host || !QuickCanvasOf(*Host))
        return;
    HDC DC = DIB.GetCanvas().Handle;
    // Where the host's corner falls: a control at 30 in its host, wanted at 0, puts the host at
    // -30.
    const int32_t DX = X - Offset.X, DY = Y - Offset.Y;
    TPoint OldOrg;
    SetWindowOrgEx(DC, -DX, -DY, &OldOrg);
    DIB.MoveOrg(DX, DY, 1);
    TRect Saved;
    DIB.SaveClipR(Saved);
    // Keeps the host from painting beyond its own bounds when the bitmap is larger.
    if (DIB.MergeClipR(TRect{0, 0, Host->Width(), Host->Height()}, 1)) {
        EnsurePaintListValid(*Host);
        TWMPaintEx Message{DC, &DIB, 0};
        PaintQuickWindow(*Host, Message);
    }
    // The bitmap and its DC belong to the caller and go back with the clip and origins they came
    // with.
    DIB.RestoreClipR(Saved, 1);
    DIB.MoveOrg(-DX, -DY, 1);
    SetWindowOrgEx(DC, OldOrg.X, OldOrg.Y, nullptr);
}
