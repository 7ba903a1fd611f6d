/*
 * Works out which part of each control in a window is visible, so that covered parts can be left
 * out. BuildPaintList walks from front to back with a region of what is still uncovered;
 * AddControl records a control's share of it and removes the control's opaque part for those
 * behind. The lists live in the controls' canvases until InvalidatePaintList marks the paint
 * host's list stale, and are rebuilt when next asked for. A list uses its own window's
 * coordinates, so regions are shifted on the way into a child and back.
 */
#include "Units/gui/PaintLists.h"

#include <typeinfo>

#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/WinControl.h"
#include "Units/gui/DIBRegions.h"

namespace {

TRect PaintListOutsideRect(TControl& Control)
{
    TRect R;
    Control.GetRect_Outside(R);
    return R;
}

TDispMetrics& PaintListUnscaledMetrics()
{
    // Static, so that a canvas made while UnscaledDispMetrics is still null can keep pointing at
    // it.
    static TDispMetrics Unscaled;
    return UnscaledDispMetrics ? *UnscaledDispMetrics : Unscaled;
}

} // namespace

void TQuickPaintList::Reset()
{
    // The list owns these regions. DeleteObject merely fails on a null handle, so entries without
    // a region need no test. Valid and LockRefCount are left alone: a rebuild does not lift a
    // lock.
    for (TQuickPaintEntry& E : Entries)
        DeleteObject(E.Rgn);
    Entries.clear();
    FIndex.Clear();
    DeleteObject(BaseClipRgn);
    BaseClipRgn = nullptr;
}

// P is the control's origin in the list's window and R its bounds there. Rgn comes in as the
// uncovered area and may go out smaller; TempRgn is scratch space whose content is lost.
void TQuickPaintList::AddControl(TControl& Control, TPoint P, const TRect& R, HRGN Rgn, HRGN TempRgn, uint32_t Flags)
{
    if (IsEmpty(R) || !RectInRegion(Rgn, R))
        return;
    SetRectRgn(TempRgn, R.Left, R.Top, R.Right, R.Bottom);
    const int32_t Kind = CombineRgn(TempRgn, TempRgn, Rgn, RGN_AND);
    if (Kind == NULLREGION || Kind == RGN_ERROR)
        return;
    TQuickPaintEntry E{&Control, P, {}, nullptr, Flags};
    // The entry's R is the box round the visible part, and a region is kept when that box is not
    // exact. If R is 0..100 wide and 0..40 is covered, 40..100 remains and needs no region; if
    // 40..60 is covered, the box stays 0..100 and Rgn holds the two pieces.
    GetRgnBox(TempRgn, E.R);
    if (Kind != SIMPLEREGION) {
        E.Rgn = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(E.Rgn, TempRgn, nullptr, RGN_COPY);
    }
    Entries.push_back(E);
    FIndex.Clear();
    // A windowed child's opaque part is taken out when BuildPaintList visits the child. Doing it
    // here would hand that visit a region already emptied.
    if (Flags & (peWindowedChild | peNoHide))
        return;
    TRect Opaque;
    Control.GetRect_Opacity(Opaque);
    // Limited to R, so that a control hides nothing outside its clipped bounds.
    Opaque = Intersection(MovedRect(Opaque, P.X, P.Y), R);
    if (IsEmpty(Opaque))
        return;
    SetRectRgn(TempRgn, Opaque.Left, Opaque.Top, Opaque.Right, Opaque.Bottom);
    CombineRgn(Rgn, Rgn, TempRgn, RGN_DIFF);
}

// Narrows R, in the list's coordinates, to the part of Control that is visible. A control without
// an entry has nothing to show, and R comes back empty.
TInvalidateMerge TQuickPaintList::MergeInvalidateRect(TControl& Control, TRect& R) const
{
    const int32_t Found = FIndex.IndexOf(Entries, Control);
    if (Found < 0) {
        R = {};
        return {};
    }
    const TQuickPaintEntry& E = Entries[size_t(Found)];
    R = Intersection(R, E.R);
    if (IsEmpty(R))
        return {};
    if (!E.Rgn)
        return {TInvalidateMerge::imRect};
    // For a simple or empty result R says it all and Part is freed; with imRegion the handle
    // passes to the caller along with the result.
    HRGN Part = CreateRectRgnIndirect(R);
    const int32_t Kind = CombineRgn(Part, Part, E.Rgn, RGN_AND);
    GetRgnBox(Part, R);
    if (Kind == SIMPLEREGION || Kind == NULLREGION) {
        DeleteObject(Part);
        return {Kind == SIMPLEREGION ? TInvalidateMerge::imRect : TInvalidateMerge::imNothing};
    }
    return {TInvalidateMerge::imRegion, Part};
}

TQuickControlCanvasEx::TQuickControlCanvasEx(TControl& AControl)
    : TControlCanvas(AControl), DispMetrics(&PaintListUnscaledMetrics())
{
}

TQuickControlCanvasEx::~TQuickControlCanvasEx() = default;

TQuickPaintList& TQuickControlCanvasEx::PaintList()
{
    // Asking for the list creates it, which is why EnsurePaintListValid and IsPaintListUsable try
    // HasPaintList first.
    if (!FPaintList)
        FPaintList = std::make_unique<TQuickPaintList>();
    return *FPaintList;
}

TQuickControlCanvasEx* QuickCanvasOf(const TControl& Control)
{
    // The class is final, so its exact type answers what a dynamic_cast would, at a fraction
    // of the cost: every paint and invalidation asks this several times.
    TCanvas* Canvas = Control.Canvas();
    return Canvas && typeid(*Canvas) == typeid(TQuickControlCanvasEx) ? static_cast<TQuickControlCanvasEx*>(Canvas)
                                                                        : nullptr;
}

TQuickControlStyle GetQuickControlStyle(const TControl& Control)
{
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control);
    return Canvas ? Canvas->QuickControlStyle : 0;
}

bool IsPaintHost(const TControl& Control)
{
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control);
    return Canvas && (Canvas->QuickControlStyle & csPaintParent);
}

bool IsQuickPaintedWindow(const TControl& Control)
{
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control);
    return Canvas && !(Canvas->QuickControlStyle & csPaintParent) && dynamic_cast<const TWinControl*>(&Control);
}

// Offset is added to, not set, so the caller must initialise it. A control at (5, 5) on a panel at
// (10, 20) in the host adds (15, 25); the host's own position does not count. Without a host the
// answer is Control itself and Offset is unchanged.
TControl* GetPaintHost(TControl& Control, TPoint* Offset)
{
    TPoint Moved{};
    for (TControl* C = &Control; C; C = C->Parent()) {
        if (IsPaintHost(*C)) {
            if (Offset) {
                Offset->X += Moved.X;
                Offset->Y += Moved.Y;
            }
            return C;
        }
        Moved.X += C->Left();
        Moved.Y += C->Top();
    }
    return &Control;
}

TWinControl* GetPaintHost(TWinControl& Control, TPoint* Offset)
{
    // The downcast holds because parents are windowed controls and the fallback is Control itself.
    return static_cast<TWinControl*>(GetPaintHost(static_cast<TControl&>(Control), Offset));
}

TWinControl* GetPaintHostOfControl(TControl& Control, TPoint* Offset)
{
    // The search starts at the parent, so a control that is a host itself is passed over.
    if (!Control.Parent())
        return nullptr;
    if (Offset) {
        Offset->X += Control.Left();
        Offset->Y += Control.Top();
    }
    return GetPaintHost(*Control.Parent(), Offset);
}

void ResetChildPaintLists(TControl& Control)
{
    auto* Window = dynamic_cast<TWinControl*>(&Control);
    if (!Window)
        return;
    for (int32_t I = 0; I < Window->ControlCount(); ++I) {
        TControl* Child = Window->Controls(I);
        if (!IsQuickPaintedWindow(*Child))
            continue;
        TQuickPaintList& List = QuickCanvasOf(*Child)->PaintList();
        // Empty but valid: there is nothing to paint under a hidden window, and a stale mark would
        // only cause a rebuild.
        List.Reset();
        List.Valid = 1;
    }
}

// ClipRgn, Rgn and R are in Control's coordinates, and Rgn is used up as controls are added.
void BuildPaintList(TControl& Control, HRGN ClipRgn, HRGN Rgn, const TRect& R)
{
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control);
    if (Control.Destroying() || !Canvas)
        return;
    TQuickPaintList& List = Canvas->PaintList();
    List.Reset();
    List.Valid = 1;
    if (!Control.Visible()) {
        ResetChildPaintLists(Control);
        return;
    }
    const TQuickControlStyle Style = Canvas->QuickControlStyle;
    // The paint host at the top of the build makes the clip region and its list owns it. Nested
    // calls get the same handle and must not free it.
    if (!ClipRgn && (Style & csPaintParent)) {
        ClipRgn = Control.GetRgn_BaseClip();
        List.BaseClipRgn = ClipRgn;
    }
    HRGN TempRgn = CreateRectRgn(0, 0, 0, 0);
    // Children are clipped to the window's own rectangle, while the control's own entries may
    // reach out as far as R.
    const TRect R2 = Intersection({0, 0, Control.Width(), Control.Height()}, R);
    // Added ahead of the children, so it counts as lying in front of them; the control's ordinary
    // entry follows at the end.
    if (Style & csPostPaint)
        List.AddControl(Control, {0, 0}, Intersection(PaintListOutsideRect(Control), R), Rgn, TempRgn,
                        pePostPaintEntry);
    auto* Window = dynamic_cast<TWinControl*>(&Control);
    const int32_t Count = Window ? Window->ControlCount() : 0;
    // Windowed children from the top of the z-order down, then the windowless ones.
    for (int32_t I = Count - 1; I >= 0; --I) {
        auto* Child = dynamic_cast<TWinControl*>(Window->Controls(I));
        if (!Child)
            continue;
        const TPoint P{Child->Left(), Child->Top()};
        const TRect CR = Intersection(MovedRect(PaintListOutsideRect(*Child), P.X, P.Y), R2);
        if (IsQuickPaintedWindow(*Child)) {
            // A hidden child gets no entry but is still visited below, which empties its old list.
            if (Child->HandleAllocated() && Child->Visible())
                List.AddControl(*Child, P, CR, Rgn, TempRgn, peWindowedChild);
            // A translucent child's opaque parts must not hide what lies below it.
            HRGN ChildRgn = Rgn;
            if (Child->FPaintAlpha <= 255) {
                ChildRgn = CreateRectRgn(0, 0, 0, 0);
                CombineRgn(ChildRgn, Rgn, nullptr, RGN_COPY);
            }
            // For a child at (10, 20) the regions move by (-10, -20), which puts its corner at 0,
            // 0. ClipRgn and a shared Rgn must move back afterwards, or the next siblings would be
            // tested in the wrong place; a copy is just deleted.
            OffsetRgn(ChildRgn, -P.X, -P.Y);
            if (ClipRgn)
                OffsetRgn(ClipRgn, -P.X, -P.Y);
            BuildPaintList(*Child, ClipRgn, ChildRgn, MovedRect(R2, -P.X, -P.Y));
            if (ClipRgn)
                OffsetRgn(ClipRgn, P.X, P.Y);
            if (ChildRgn != Rgn)
                DeleteObject(ChildRgn);
            else
                OffsetRgn(Rgn, P.X, P.Y);
        } else if (Child->Visible() && ClipRgn) {
            // A window without a list in this build, such as another paint host: its whole bounds
            // count as covered and leave the clip region as well.
            const TRect Covered = Intersection(Child->BoundsRect(), R2);
            SetRectRgn(TempRgn, Covered.Left, Covered.Top, Covered.Right, Covered.Bottom);
            CombineRgn(Rgn, Rgn, TempRgn, RGN_DIFF);
            CombineRgn(ClipRgn, ClipRgn, TempRgn, RGN_DIFF);
        }
    }
    // Windowless children come second because windowed siblings lie above them whatever their
    // index.
    for (int32_t I = Count - 1; I >= 0; --I) {
        TControl* Child = Window->Controls(I);
        if (dynamic_cast<TWinControl*>(Child) || !Child->Visible() || (GetQuickControlStyle(*Child) & csNoPaint))
            continue;
        const TPoint P{Child->Left(), Child->Top()};
        List.AddControl(*Child, P, Intersection(MovedRect(PaintListOutsideRect(*Child), P.X, P.Y), R2), Rgn,
                        TempRgn, 0);
    }
    // The control itself comes last, as the background of what its children left. In a nested call
    // its opaque part leaves the shared region too, and so hides what the parent has behind this
    // window.
    if (!(Style & csNoPaint))
        List.AddControl(Control, {0, 0}, Intersection(PaintListOutsideRect(Control), R), Rgn, TempRgn, peOwner);
    // True just in the call that made the clip region. One equal to R cuts nothing off and is
    // dropped; otherwise the list keeps it until Reset.
    if (ClipRgn && ClipRgn == List.BaseClipRgn) {
        SetRectRgn(TempRgn, R.Left, R.Top, R.Right, R.Bottom);
        if (EqualRgn(ClipRgn, TempRgn)) {
            DeleteObject(ClipRgn);
            List.BaseClipRgn = nullptr;
        }
    }
    DeleteObject(TempRgn);
}

void RebuildPaintList(TControl& Control)
{
    auto* Window = dynamic_cast<TWinControl*>(&Control);
    if (!Window || !Window->HandleAllocated())
        return;
    // The whole outside rectangle starts as uncovered, and the null clip region makes this control
    // the top of the build. Without a window handle nothing is built and Valid keeps its value.
    const TRect R = PaintListOutsideRect(Control);
    HRGN Rgn = CreateRectRgnIndirect(R);
    BuildPaintList(Control, nullptr, Rgn, R);
    DeleteObject(Rgn);
}

void EnsurePaintListValid(TControl& Control)
{
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control);
    if (Canvas && Canvas->HasPaintList() && !Canvas->PaintList().Valid)
        RebuildPaintList(Control);
}

bool IsPaintListUsable(TControl& Control)
{
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control);
    // A lock answers false before Valid is looked at, so no rebuild happens while it is held.
    if (!Canvas || !Canvas->HasPaintList() || Canvas->PaintList().LockRefCount > 0)
        return false;
    if (!Canvas->PaintList().Valid)
        RebuildPaintList(Control);
    return true;
}

void InvalidatePaintList(TControl& Control)
{
    // The host's list is marked, not the control's own, since building the host visits the
    // quick-painted windows inside it as well.
    if (TQuickControlCanvasEx* Canvas = QuickCanvasOf(*GetPaintHost(Control, nullptr)))
        Canvas->PaintList().Valid = 0;
}

void InvalidateParentPaintList(TControl& Control)
{
    if (Control.Parent())
        InvalidatePaintList(*Control.Parent());
}

void DisableAlignAndPaint(TControl& Control)
{
    // Calls nest by count and need a matching EnableAlignAndPaint. The control must stay under the
    // same host in between, because each call looks the host up afresh.
    if (TQuickControlCanvasEx* Canvas = QuickCanvasOf(*GetPaintHost(Control, nullptr)))
        ++Canvas->PaintList().LockRefCount;
    if (auto* Window = dynamic_cast<TWinControl*>(&Control))
        Window->DisableAlign();
}

void EnableAlignAndPaint(TControl& Control)
{
    // Alignment comes back first, while the lock still makes IsPaintListUsable answer false, so
    // controls moved by it cause no rebuild there. The test for a positive count keeps an
    // unmatched call from driving it below 0.
    if (auto* Window = dynamic_cast<TWinControl*>(&Control))
        Window->EnableAlign();
    if (TQuickControlCanvasEx* Canvas = QuickCanvasOf(*GetPaintHost(Control, nullptr));
        Canvas && Canvas->PaintList().LockRefCount > 0)
        --Canvas->PaintList().LockRefCount;
}
