/*
 * Tracks which parts of windows need painting, hands out DCs that draw into the top-level window's
 * back buffer, and shows changed pixels through the backend. Redraw changes update regions and
 * wakes the owning queues; TakePaintMessage later answers with WM_PAINT or, once no window of the
 * queue needs painting, presents the dirty buffers. BeginPaint turns the update region into a DC's
 * clip and adds the drawable area to the buffer's Dirty region, which TakePresentationLocked
 * empties. Window records are used under the table lock, while messages and presents go out after
 * its scope ends.
 */
#include "platform/win/Painting.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "platform/win/DCRecords.h"
#include "platform/win/NativeChildWindows.h"
#include "platform/win/PaintRecords.h"
#include "platform/win/RegionHandles.h"

using namespace wincore;

namespace {

using TLock = std::lock_guard<std::recursive_mutex>;

HWND GLockedWindow = nullptr; // LockWindowUpdate's window; table lock

int32_t WidthOf(const TRect& R) { return R.Right - R.Left; }
int32_t HeightOf(const TRect& R) { return R.Bottom - R.Top; }
TRect WholeOf(const TWindow& W) { return {0, 0, WidthOf(W.Rect), HeightOf(W.Rect)}; }
// Rect and Client share one coordinate space, the parent's client area, so their difference is the
// frame's width at the left and top.
TPoint ClientOffset(const TWindow& W) { return {W.Client.Left - W.Rect.Left, W.Client.Top - W.Rect.Top}; }
// The client area in the window's own coordinates, the space in which Update, Shape and
// PassThrough are kept. A Rect starting at 10, 10 with a Client starting at 14, 30 gives a corner
// of 4, 20.
TRect ClientInWindow(const TWindow& W)
{
    const TPoint C = ClientOffset(W);
    return {C.X, C.Y, C.X + WidthOf(W.Client), C.Y + HeightOf(W.Client)};
}

const TWindow* RecordLocked(HWND Wnd) { return Table().Record(Wnd); }

// The screen position of the window's top-left corner; table lock held.
TPoint ScreenTopLeftLocked(const TWindow& W)
{
    // Each ancestor adds its client origin. A child at 5, 5 in a top-level window whose client
    // area starts at 104, 130 stands at 109, 135.
    TPoint P{W.Rect.Left, W.Rect.Top};
    for (const TWindow* A = RecordLocked(W.Parent); A; A = RecordLocked(A->Parent)) {
        P.X += A->Client.Left;
        P.Y += A->Client.Top;
    }
    return P;
}

// The top-level window whose back buffer Wnd draws on, nullptr for a message-only one.
TWindow* RootRecordLocked(HWND Wnd, HWND* RootWnd = nullptr)
{
    const HWND Top = RootOfLocked(Wnd);
    TWindow* Root = Table().Record(Top);
    if (RootWnd)
        *RootWnd = Top;
    // RootWnd has been filled in by now, even where the result is nullptr.
    return Root && !Root->MessageOnly ? Root : nullptr;
}

// The window's top-left corner in its top-level window's back buffer.
TPoint InRootLocked(const TWindow& W, const TWindow& Root)
{
    const TPoint S = ScreenTopLeftLocked(W);
    return {S.X - Root.Rect.Left, S.Y - Root.Rect.Top};
}

// The window and its ancestors are visible and, with Drawn, none of them holds its painting.
bool ShownLocked(HWND Wnd, bool Drawn = false)
{
    const TWindow* W = RecordLocked(Wnd);
    if (!W)
        return false;
    // One hidden ancestor hides the whole subtree although the child keeps its own WS_VISIBLE, so
    // the style of Wnd alone would not answer this.
    for (; W; W = RecordLocked(W->Parent))
        if (!(W->Style & WS_VISIBLE) || (Drawn && W->RedrawOff))
            return false;
    return true;
}

// LockWindowUpdate or WM_SETREDRAW holds what the top-level window shows.
bool PresentsHeldLocked(HWND Root, const TWindow& W)
{
    // LockWindowUpdate may name a child; comparing the roots makes it hold the presents of the
    // whole top-level window.
    return W.RedrawOff || (GLockedWindow && RootOfLocked(GLockedWindow) == Root);
}

// What of the window W at Pos in its top-level window's back buffer (its client area, or
// Whole) can be seen there: inside its ancestors' client areas and shapes, without the
// siblings above it where WS_CLIPSIBLINGS says so, without its children when ClipChildren.
TPixelRegion VisibleInRootLocked(HWND Wnd, const TWindow* W, TPoint Pos, bool Whole, bool ClipChildren,
                                 bool ClipSiblings)
{
    if (!ShownLocked(Wnd))
        return {};
    TPixelRegion V(MovedRect(Whole ? WholeOf(*W) : ClientInWindow(*W), Pos.X, Pos.Y));
    if (W->Shaped)
        V.Intersect(W->Shape.Moved(Pos.X, Pos.Y));
    HWND Cur = Wnd;
    bool Siblings = ClipSiblings;
    // Up the tree, each parent's client area starts where its child's rectangle is placed.
    TPoint CPos = Pos;
    // CPos is C's corner in the buffer. Taking off C's Rect gives the start of the parent's client
    // area, and taking off the parent's client offset gives the parent's own corner. With C at 9,
    // 35 and its Rect starting at 5, 5, the parent's client area starts at 4, 30; a client offset
    // of 4, 30 puts the parent at 0, 0.
    for (const TWindow* C = W; C->Parent; C = RecordLocked(Cur)) {
        const TWindow& P = *RecordLocked(C->Parent);
        const TPoint PClient{CPos.X - C->Rect.Left, CPos.Y - C->Rect.Top};
        const TPoint PPos{PClient.X - ClientOffset(P).X, PClient.Y - ClientOffset(P).Y};
        // Children are listed from the top down, so the siblings met before Cur are the ones above
        // it, and the walk stops at Cur.
        if (Siblings)
            for (HWND S : P.Children) {
                if (S == Cur)
                    break;
                const TWindow& SW = *RecordLocked(S);
                if (SW.Style & WS_VISIBLE)
                    V.Subtract(MovedRect(SW.Rect, PClient.X, PClient.Y));
            }
        V.Intersect(MovedRect(ClientInWindow(P), PPos.X, PPos.Y));
        if (P.Shaped)
            V.Intersect(P.Shape.Moved(PPos.X, PPos.Y));
        Cur = C->Parent;
        CPos = PPos;
        // The caller's ClipSiblings covers the first level; from here up each ancestor's own style
        // decides.
        Siblings = (P.Style & WS_CLIPSIBLINGS) != 0;
    }
    // Child rectangles are relative to the client area, so they are placed from the client corner
    // even when Whole is set.
    if (ClipChildren) {
        const TPoint Client{Pos.X + ClientOffset(*W).X, Pos.Y + ClientOffset(*W).Y};
        for (HWND Child : W->Children) {
            const TWindow& CW = *RecordLocked(Child);
            if (CW.Style & WS_VISIBLE)
                V.Subtract(MovedRect(CW.Rect, Client.X, Client.Y));
        }
    }
    return V;
}

TDCSurface SurfaceOf(TBackBuffer& B)
{
    // The surface refers to the buffer's own pixels, not a copy, so what is drawn through it is
    // what the next present shows. The stride is in bytes: a width of 100 gives 400, widened
    // before the multiplication so that it cannot overflow 32 bits.
    TDCSurface S;
    S.Bits = reinterpret_cast<uint8_t*>(B.Pixels.data());
    S.Width = B.Width;
    S.Height = B.Height;
    S.Stride = int64_t(B.Width) * 4;
    S.BitCount = 32;
    return S;
}

// Raises flags and leaves those already up alone; TakePaintMessage lowers them. Here the queue's
// lock is taken outside the scopes that hold the table lock, so the two are not nested.
void MarkQueue(TThreadQueue& Q, bool Paints, bool Presents)
{
    std::lock_guard<std::mutex> Guard(Q.Wait.Lock);
    Q.PaintsWaiting |= Paints;
    Q.PresentsWaiting |= Presents;
    Q.NewSinceWait |= Paints;
    WindowBackend().Wake(Q.Wait);
}

// The queues of the windows an update reached, each once: most trees belong to one thread.
class TTouchedQueues {
public:
    void Add(const std::shared_ptr<TThreadQueue>& Q)
    {
        // While FFirst is empty a real queue matches neither member and falls through to be
        // stored.
        if (Q == FFirst || std::find(FMore.begin(), FMore.end(), Q) != FMore.end())
            return;
        if (!FFirst)
            FFirst = Q;
        else
            FMore.push_back(Q);
    }
    void Mark(bool Paints, bool Presents) const
    {
        if (FFirst)
            MarkQueue(*FFirst, Paints, Presents);
        for (const auto& Q : FMore)
            MarkQueue(*Q, Paints, Presents);
    }

private:
    // The first queue has a place of its own, so an update that stays within one thread's windows
    // allocates nothing.
    std::shared_ptr<TThreadQueue> FFirst;
    std::vector<std::shared_ptr<TThreadQueue>> FMore;
};

// A DC over the window's part of its back buffer, its system region the visible part; the
// caller may narrow that region and then calls Refresh. Table lock held. ForPaint: a
// BeginPaint DC, whose drawing is shown once the thread's paints are done. RootOut gets the
// top-level window drawn on.
HDC MakeDCLocked(HWND Wnd, DWORD Flags, bool ForPaint = false, TWindow** RootOut = nullptr)
{
    const TWindow* W = RecordLocked(Wnd);
    HWND RootWnd = nullptr;
    TWindow* Root = W ? RootRecordLocked(Wnd, &RootWnd) : nullptr;
    // Written before the early return, so the caller also learns that there is nothing to draw on.
    if (RootOut)
        *RootOut = Root;
    HDC DC = new HDC__;
    DC->Window = Wnd;
    // A missing or message-only window still gets a DC, without a surface; it has to be released
    // like any other.
    if (!Root)
        return DC;
    TBackBuffer& B = BufferOfLocked(RootWnd, *Root);
    PixelsChangingLocked(RootWnd, *Root, ForPaint);
    const bool Whole = Flags & DCX_WINDOW;
    const bool UseStyle = Flags & DCX_USESTYLE;
    // The DCX flags ask for clipping outright; DCX_USESTYLE adds whatever the window's style asks
    // for.
    const bool ClipChildren = (Flags & DCX_CLIPCHILDREN) || (UseStyle && (W->Style & WS_CLIPCHILDREN));
    const bool ClipSiblings = (Flags & DCX_CLIPSIBLINGS) || (UseStyle && (W->Style & WS_CLIPSIBLINGS));
    const TPoint Pos = InRootLocked(*W, *Root);
    DC->Surface = SurfaceOf(B);
    // Device is the DC's origin in the buffer, the window corner for DCX_WINDOW and the client
    // corner otherwise, and Screen is the same point on the screen. System is worked out in buffer
    // coordinates and then shifted, so that the origin becomes 0, 0.
    DC->Device = Whole ? Pos : TPoint{Pos.X + ClientOffset(*W).X, Pos.Y + ClientOffset(*W).Y};
    DC->Screen = {DC->Device.X + Root->Rect.Left, DC->Device.Y + Root->Rect.Top};
    DC->System = VisibleInRootLocked(Wnd, W, Pos, Whole, ClipChildren, ClipSiblings);
    DC->System.Offset(-DC->Device.X, -DC->Device.Y);
    return DC;
}

// The invalid part of the client area in client coordinates; table lock held.
TPixelRegion ClientUpdateLocked(const TWindow& W)
{
    // Works on a copy: the window's Update stays as it is, and a caller that takes the region must
    // subtract it as well.
    TPixelRegion U = W.Update;
    U.Intersect(ClientInWindow(W));
    U.Offset(-ClientOffset(W).X, -ClientOffset(W).Y);
    return U;
}

bool NeedsPaintLocked(HWND Wnd, const TWindow& W)
{
    // InternalPaint asks for WM_PAINT even when no pixel is invalid. A hidden window, or one with
    // redraw off, keeps its Update and qualifies again once it is shown or switched on.
    return (!W.Update.Empty() || W.InternalPaint) && ShownLocked(Wnd, true);
}

// Changes the update regions of the window and, as Flags say, its children; Area in the
// window's coordinates. Table lock held.
void ChangeUpdateLocked(HWND Wnd, const TPixelRegion& Area, UINT Flags, bool First, TTouchedQueues& Touched)
{
    TWindow* W = Table().Record(Wnd);
    // Leaving here skips the children too, which cannot be seen without this window.
    if (!W || W->MessageOnly || !(W->Style & WS_VISIBLE))
        return;
    if (Flags & RDW_INVALIDATE) {
        TPixelRegion Invalid = Area;
        // First marks the window the caller named, whose frame becomes invalid only with
        // RDW_FRAME. Children reached through the recursion are cut to their whole rectangle,
        // frame included.
        Invalid.Intersect((First && !(Flags & RDW_FRAME)) ? ClientInWindow(*W) : WholeOf(*W));
        if (W->Shaped)
            Invalid.Intersect(W->Shape);
        // An erase is noted only when this call made something invalid; otherwise the next
        // BeginPaint would erase for an area that lies outside the window.
        if ((Flags & RDW_ERASE) && !Invalid.Empty())
            W->EraseWaiting = true;
        if (W->Update.Empty())
            W->Update = std::move(Invalid);
        else
            W->Update.Unite(Invalid);
    }
    if (Flags & RDW_INTERNALPAINT)
        W->InternalPaint = true;
    if (Flags & RDW_VALIDATE) {
        TPixelRegion Valid = Area;
        Valid.Intersect((First && (Flags & RDW_NOFRAME)) ? ClientInWindow(*W) : WholeOf(*W));
        W->Update.Subtract(Valid);
        // With nothing left to paint, no background is left to erase either.
        if ((Flags & RDW_NOERASE) || W->Update.Empty())
            W->EraseWaiting = false;
    }
    if (Flags & RDW_NOINTERNALPAINT)
        W->InternalPaint = false;
    Touched.Add(W->Queue);
    // RDW_ALLCHILDREN outranks the rest. Without it children are taken along unless RDW_NOCHILDREN
    // is set or the window clips its children, in which case its painting does not cover them.
    const bool Children = (Flags & RDW_ALLCHILDREN) || (!(Flags & RDW_NOCHILDREN) && !(W->Style & WS_CLIPCHILDREN));
    if (!Children || W->Children.empty())
        return;
    TPixelRegion InClient = Area;
    InClient.Intersect(ClientInWindow(*W));
    const TPoint C = ClientOffset(*W);
    for (HWND Child : std::vector<HWND>(W->Children)) {
        const TWindow* CW = RecordLocked(Child);
        // Area goes from this window's coordinates to the child's. With a client offset of 4, 30
        // and a child at 10, 20, the point 20, 60 becomes 6, 10.
        ChangeUpdateLocked(Child, InClient.Moved(-C.X - CW->Rect.Left, -C.Y - CW->Rect.Top), Flags, false, Touched);
    }
}

// Windows under Wnd (Wnd first) in breadth order, parents before children.
std::vector<HWND> TreeOrderLocked(const std::vector<HWND>& Start)
{
    std::vector<HWND> Order = Start;
    // The list grows while it is walked, which is why this goes by index: an insert may reallocate
    // and would invalidate iterators. Children land behind everything already queued, which gives
    // the breadth order.
    for (size_t I = 0; I < Order.size(); ++I)
        if (const TWindow* W = RecordLocked(Order[I]))
            Order.insert(Order.end(), W->Children.begin(), W->Children.end());
    return Order;
}

// What the top-level window has to show, taken from its back buffer; false for nothing.
// Table lock held.
bool TakePresentationLocked(HWND Root, bool Upload, TPresentation& P)
{
    TWindow* W = Table().Record(Root);
    // While presents are held Dirty is left alone, so changes pile up and are shown together once
    // the hold ends.
    if (!W || !W->Buffer || W->Parent || W->MessageOnly || PresentsHeldLocked(Root, *W))
        return false;
    // Brings the buffer to the window's present size first; after a resize that makes the whole of
    // it dirty.
    TBackBuffer& B = BufferOfLocked(Root, *W);
    if (B.Dirty.Empty())
        return false;
    // Painted changes are dropped here, not kept, so that a later upload does not carry them along
    // as its own.
    if (B.Uploaded && !Upload) {
        B.Dirty.Clear();
        return false;
    }
    // The presentation is used after the table lock is released, so it carries the buffer itself
    // beside the raw pointer into its pixels.
    P.PixelsOwner = W->Buffer;
    P.Pixels = B.Pixels.data();
    P.Width = B.Width;
    P.Height = B.Height;
    P.Dirty = B.Dirty.Rects();
    P.Alpha = B.Alpha;
    P.PerPixelAlpha = B.PerPixelAlpha;
    P.Shaped = W->Shaped;
    if (W->Shaped)
        P.Shape = W->Shape.Rects();
    B.Dirty.Clear();
    return true;
}

// Shows what the top-level window of Wnd has painted.
void PresentRootOf(HWND Wnd)
{
    TPresentation P;
    HWND Root;
    {
        TLock Guard(Table().Lock);
        // Message handlers may have run before this call, and the window may be gone by now.
        if (!Table().Record(Wnd))
            return;
        Root = RootOfLocked(Wnd);
        if (!TakePresentationLocked(Root, false, P))
            return;
    }
    // Outside the lock's scope, so other threads can use the window table while the backend shows
    // the pixels.
    WindowBackend().PresentWindow(Root, P);
    PlaceNativeChildren(Root);
}

// Where WM_PAINT for the window goes when it needs painting, else nowhere; table lock held.
TSendTarget PaintTargetLocked(HWND Wnd)
{
    const TWindow* W = RecordLocked(Wnd);
    return W && NeedsPaintLocked(Wnd, *W) ? SendTargetLocked(Table(), Wnd) : TSendTarget{};
}

void SendPaint(const TSendTarget& Target, HWND Wnd)
{
    // An empty target is PaintTargetLocked's answer for a window that needs nothing.
    if (Target.Proc || Target.Window)
        SendTo(Target, Wnd, WM_PAINT, 0, 0);
}

// WM_PAINT now for the window, and its children when asked, parents first, where they need
// it; then the top-level window shows it. False for no window.
bool PaintNow(HWND Wnd, bool Children)
{
    std::vector<HWND> Order;
    TSendTarget Alone; // a window without children to paint is looked at once
    {
        TLock Guard(Table().Lock);
        const TWindow* W = RecordLocked(Wnd);
        if (!W)
            return false;
        if (Children && !W->Children.empty())
            Order = TreeOrderLocked({Wnd});
        else
            Alone = PaintTargetLocked(Wnd);
    }
    if (Order.empty())
        SendPaint(Alone, Wnd);
    // Each target is looked up just before its message, as the WM_PAINT handlers run so far may
    // have destroyed, hidden or already painted the windows that follow.
    for (HWND Each : Order) {
        TSendTarget Target;
        {
            TLock Guard(Table().Lock);
            Target = PaintTargetLocked(Each);
        }
        SendPaint(Target, Each);
    }
    // Also reached when no window needed WM_PAINT, so that pixels drawn earlier and still dirty
    // are shown now.
    PresentRootOf(Wnd);
    return true;
}

// The invalid part of the window's frame, taken out of its update region, in screen
// coordinates; nullptr when the frame is valid. Table lock held.
HRGN TakeFrameUpdateLocked(TWindow& W)
{
    // Equal rectangles mean the window has no frame.
    if (W.Client == W.Rect)
        return nullptr;
    TPixelRegion Nc = W.Update;
    Nc.Subtract(ClientInWindow(W));
    if (Nc.Empty())
        return nullptr;
    // Taken out before the caller sends WM_NCPAINT, so the same frame part is not asked for twice.
    // The region handle made below belongs to the caller, who deletes it.
    W.Update.Subtract(Nc);
    const TPoint S = ScreenTopLeftLocked(W);
    Nc.Offset(S.X, S.Y);
    return NewRegion(std::move(Nc));
}

// Adds what a DC may have drawn to its top-level window's changed pixels; table lock held.
std::shared_ptr<TThreadQueue> MarkDrawnLocked(TWindow* Root, const HDC__& DC)
{
    if (!Root || !Root->Buffer)
        return nullptr;
    // What counts is the area the DC could draw on, not what was really drawn. The returned queue
    // doubles as the sign that there is a buffer to show.
    Root->Buffer->Dirty.Unite(DC.Drawable);
    return Root->Queue;
}

bool Redraw(HWND Wnd, const TRect* R, const TPixelRegion* Rgn, UINT Flags)
{
    TTouchedQueues Touched;
    {
        TLock Guard(Table().Lock);
        const TWindow* W = RecordLocked(Wnd);
        if (!W || W->MessageOnly)
            return false;
        const TPoint C = ClientOffset(*W);
        // A region outranks a rectangle. Both come in client coordinates and are shifted to the
        // window's; with neither, the area is the whole window, which ChangeUpdateLocked may still
        // cut to the client area.
        TPixelRegion Area = Rgn ? Rgn->Moved(C.X, C.Y) : R ? TPixelRegion(MovedRect(*R, C.X, C.Y)) : TPixelRegion(WholeOf(*W));
        // For a window that is not shown nothing changes, yet the call succeeds.
        if (ShownLocked(Wnd))
            ChangeUpdateLocked(Wnd, Area, Flags, true, Touched);
    }
    Touched.Mark(true, false);
    // RDW_ERASENOW takes the same way as RDW_UPDATENOW: a full WM_PAINT, not just an erase.
    if (Flags & (RDW_UPDATENOW | RDW_ERASENOW))
        PaintNow(Wnd, !(Flags & RDW_NOCHILDREN));
    return true;
}

// Copies the pixels of Area (surface coordinates) from DX, DY away, whatever overlaps.
void MovePixels(TBackBuffer& B, const TPixelRegion& Area, int32_t DX, int32_t DY)
{
    // Area is where the pixels go. Moved back by DX, DY its box must lie inside the buffer;
    // ScrollWindowEx gets there by starting from visible pixels.
    const TRect Box = Area.Box();
    if (IsEmptyRect(Box))
        return;
    if (DX == 0) {
        // Rows in place, in the order that reads each source row before it is written over.
        const std::vector<TRect> Rects = Area.Rects();
        for (int32_t i = 0; i < HeightOf(Box); ++i) {
            // With DY = 2 the rows go from the bottom up: row 9 is read from row 7 before row 7 is
            // filled from row 5. With DY = -2 they go from the top down for the same reason.
            const int32_t Y = DY > 0 ? Box.Bottom - 1 - i : Box.Top + i;
            for (const TRect& R : Rects)
                if (Y >= R.Top && Y < R.Bottom)
                    std::memmove(&B.Pixels[size_t(Y) * B.Width + R.Left], &B.Pixels[size_t(Y - DY) * B.Width + R.Left],
                                 size_t(WidthOf(R)) * 4);
        }
        return;
    }
    // A sideways move can overlap within a row and across rectangles, so the source box is copied
    // out first and no write can spoil a later read.
    const TRect From = MovedRect(Box, -DX, -DY);
    const int32_t W = WidthOf(Box);
    std::vector<uint32_t> Copy(size_t(W) * size_t(HeightOf(Box)));
    for (int32_t Y = From.Top; Y < From.Bottom; ++Y)
        std::memcpy(&Copy[size_t(Y - From.Top) * W], &B.Pixels[size_t(Y) * B.Width + From.Left], size_t(W) * 4);
    // Gaps between the rectangles were copied with the box but are not written.
    for (const TRect& R : Area.Rects())
        for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
            std::memcpy(&B.Pixels[size_t(Y) * B.Width + R.Left], &Copy[size_t(Y - Box.Top) * W + (R.Left - Box.Left)],
                        size_t(WidthOf(R)) * 4);
}

std::vector<TRect> InputShapeLocked(const TWindow& W)
{
    // The result is the part that takes input, so an empty list means none of the window does, not
    // that it is unrestricted.
    if (W.ExStyle & WS_EX_TRANSPARENT)
        return {};
    TPixelRegion Shape(WholeOf(W));
    if (W.Shaped)
        Shape.Intersect(W.Shape);
    Shape.Subtract(W.PassThrough);
    return Shape.Rects();
}

} // namespace

namespace wincore {

TBackBuffer& BufferOfLocked(HWND RootWnd, TWindow& Root)
{
    if (!Root.Buffer)
        Root.Buffer = std::make_shared<TBackBuffer>();
    TBackBuffer& B = *Root.Buffer;
    // A reversed rectangle counts as empty; a negative size would turn into a huge one in the
    // size_t product below.
    const int32_t W = std::max(WidthOf(Root.Rect), 0), H = std::max(HeightOf(Root.Rect), 0);
    if (B.Width != W || B.Height != H) {
        // Told before the pixels are replaced, since the backend may still be reading the last
        // present from them.
        WindowBackend().WindowPixelsChanging(RootWnd);
        B.Width = W;
        B.Height = H;
        B.Pixels.assign(size_t(W) * size_t(H), 0);
        // The pixels are blank now, so all of them differ from what was shown.
        B.Dirty.SetRect({0, 0, W, H});
    }
    return B;
}

void PixelsChangingLocked(HWND RootWnd, const TWindow& Root, bool ShownSoon)
{
    if (!ShownSoon || PresentsHeldLocked(RootWnd, Root) || (Root.Buffer && Root.Buffer->Uploaded))
        WindowBackend().WindowPixelsChanging(RootWnd);
}

void PresentTopLevel(HWND Root, bool Upload)
{
    TPresentation P;
    {
        TLock Guard(Table().Lock);
        // With nothing to show, the native children are not placed anew either.
        if (!TakePresentationLocked(Root, Upload, P))
            return;
    }
    WindowBackend().PresentWindow(Root, P);
    PlaceNativeChildren(Root);
}

void SetRedraw(HWND Wnd, bool On)
{
    std::shared_ptr<TThreadQueue> Queue;
    {
        TLock Guard(Table().Lock);
        TWindow* W = Table().Record(Wnd);
        if (!W)
            return;
        W->RedrawOff = !On;
        Queue = W->Queue;
    }
    // Update and Dirty kept gathering while redraw was off. Raising both flags makes the owning
    // thread look for them again; switching off needs no wake-up.
    if (On)
        MarkQueue(*Queue, true, true);
}

void SetPassThrough(HWND Wnd, HRGN Rgn)
{
    {
        TLock Guard(Table().Lock);
        TWindow* W = Table().Record(Wnd);
        if (!W)
            return;
        // The pixels are taken and the handle is not deleted here, unlike in SetWindowRgn. A null
        // region ends the pass-through.
        W->PassThrough = Rgn ? Rgn->Pixels : TPixelRegion();
    }
    TopLevelChanged(Wnd);
}

void TopLevelChanged(HWND Wnd)
{
    std::vector<TRect> Shape;
    {
        TLock Guard(Table().Lock);
        TWindow* W = Table().Record(Wnd);
        if (!W || W->Parent || W->MessageOnly)
            return;
        // Called for its effect: it creates the buffer or fits it to the window's new size.
        BufferOfLocked(Wnd, *W);
        Shape = InputShapeLocked(*W);
    }
    WindowBackend().SetInputShape(Wnd, Shape);
}

void RepaintAfterPositionChange(HWND Wnd, const TRect& OldRect, bool WasVisible, UINT Flags)
{
    bool TopLevel, Resized, Moved, Visible;
    HWND Parent;
    {
        TLock Guard(Table().Lock);
        TWindow* W = Table().Record(Wnd);
        if (!W || W->MessageOnly)
            return;
        TopLevel = !W->Parent;
        Parent = W->Parent;
        Resized = WidthOf(W->Rect) != WidthOf(OldRect) || HeightOf(W->Rect) != HeightOf(OldRect);
        // True for any change of the rectangle, a pure resize included.
        Moved = !(W->Rect == OldRect);
        Visible = ShownLocked(Wnd);
        // What lay outside a shrunk window is no longer anything to paint.
        if (Resized)
            W->Update.Intersect(WholeOf(*W));
        if (TopLevel)
            BufferOfLocked(Wnd, *W);
    }
    const UINT Everything = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
    const bool Framed = (Flags & SWP_FRAMECHANGED) != 0;
    // A top-level window that merely moved keeps its pixels, as its buffer does not depend on
    // where it stands.
    if (TopLevel) {
        // A resized back buffer starts blank.
        if (Visible && (Resized || Framed || !WasVisible))
            RedrawWindow(Wnd, nullptr, nullptr, Everything);
        return;
    }
    if ((Flags & SWP_NOREDRAW) || (!Moved && !Framed && Visible == WasVisible))
        return;
    // The parent repaints what the window left behind. OldRect is already in the parent's client
    // coordinates, as RedrawWindow expects.
    if (WasVisible)
        RedrawWindow(Parent, &OldRect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (Visible)
        RedrawWindow(Wnd, nullptr, nullptr, Everything);
}

bool TakePaintMessage(TThreadQueue& Queue, HWND Filter, bool Wanted, TMsg& Msg)
{
    bool Presents, Paints;
    {
        std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
        Presents = Queue.PresentsWaiting;
        Paints = Queue.PaintsWaiting;
        // Lowered before the windows are searched: an invalidation that arrives during the search
        // raises it again and is not lost.
        Queue.PaintsWaiting = false;
    }
    if (!Paints && !Presents)
        return false;
    HWND Found = nullptr;
    bool AnyNeeds = false;
    std::vector<HWND> Roots;
    {
        TLock Guard(Table().Lock);
        for (HWND Wnd : Paints ? TreeOrderLocked(Table().TopLevel) : std::vector<HWND>{}) {
            const TWindow* W = RecordLocked(Wnd);
            if (!W || W->Queue.get() != &Queue || !NeedsPaintLocked(Wnd, *W))
                continue;
            AnyNeeds = true;
            // Finding a window does not validate it. It is found again on each call until
            // BeginPaint or a validation clears its update region, so a handler that does neither
            // keeps getting WM_PAINT.
            if (Wanted && (!Filter || Filter == Wnd)) {
                Found = Wnd;
                break;
            }
        }
        // Presents wait until no window of this queue needs painting, so a round of paints appears
        // as one change.
        if (!AnyNeeds && Presents)
            for (HWND Wnd : Table().TopLevel) {
                const TWindow* W = RecordLocked(Wnd);
                if (W->Queue.get() == &Queue && W->Buffer && !W->Buffer->Dirty.Empty())
                    Roots.push_back(Wnd);
            }
    }
    {
        std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
        // The flag goes back up even when Wanted or Filter kept the window from being reported;
        // otherwise its paint would be forgotten.
        Queue.PaintsWaiting |= AnyNeeds;
        if (!AnyNeeds)
            Queue.PresentsWaiting = false;
    }
    if (Found) {
        Msg = TMsg{Found, WM_PAINT, 0, 0, GetTickCount()};
        return true;
    }
    // No message comes of this, so the result stays false. Held windows are sorted out by
    // TakePresentationLocked.
    for (HWND Root : Roots)
        PresentTopLevel(Root, false);
    return false;
}

} // namespace wincore

HDC BeginPaint(HWND Wnd, TPaintStruct& Paint)
{
    Paint = TPaintStruct{};
    // A unique_lock, because it has to be let go around the messages sent below.
    std::unique_lock<std::recursive_mutex> Guard(Table().Lock);
    TWindow* W = Table().Record(Wnd);
    if (!W)
        return nullptr;
    if (HRGN Frame = TakeFrameUpdateLocked(*W)) {
        Guard.unlock();
        SendMessage(Wnd, WM_NCPAINT, reinterpret_cast<WPARAM>(Frame), 0);
        DeleteObject(Frame);
        Guard.lock();
        // The WM_NCPAINT handler may have destroyed the window, so the old record pointer must not
        // be used again.
        if (!(W = Table().Record(Wnd)))
            return nullptr;
    }
    // Read before the client area is validated on the next line. Validating before any drawing
    // means that what is invalidated during the paint counts as new and brings another WM_PAINT.
    const TPixelRegion U = ClientUpdateLocked(*W);
    W->Update.Subtract(ClientInWindow(*W));
    const bool Erase = std::exchange(W->EraseWaiting, false);
    W->InternalPaint = false;
    TWindow* Root = nullptr;
    HDC DC = MakeDCLocked(Wnd, DCX_USESTYLE, true, &Root);
    DC->System.Intersect(U);
    // Comes after the clip has its final form and before MarkDrawnLocked, which reads the Drawable
    // region.
    DC->Refresh();
    DC->FromBeginPaint = true;
    const std::shared_ptr<TThreadQueue> Queue = MarkDrawnLocked(Root, *DC);
    Guard.unlock();
    // The pixels are marked dirty before they are drawn; they are presented later, when
    // TakePaintMessage finds no paints left or PaintNow ends.
    if (Queue)
        MarkQueue(*Queue, false, true);
    // A handler that returns 0 did not erase, so fErase tells the painter to do it.
    if (Erase)
        Paint.fErase = SendMessage(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0) == 0;
    Paint.hdc = DC;
    Paint.rcPaint = DC->System.Box();
    return DC;
}

// Presents nothing itself: ReleaseDC leaves a BeginPaint DC's pixels to the present that
// BeginPaint asked for.
bool EndPaint(HWND Wnd, const TPaintStruct& Paint) { return ReleaseDC(Wnd, Paint.hdc) != 0; }

bool InvalidateRect(HWND Wnd, const TRect* R, bool Erase)
{
    // Without RDW_FRAME even a null rectangle reaches just the client area of this window.
    return Redraw(Wnd, R, nullptr, RDW_INVALIDATE | (Erase ? RDW_ERASE : 0));
}

bool InvalidateRgn(HWND Wnd, HRGN Rgn, bool Erase)
{
    return Redraw(Wnd, nullptr, Rgn ? &Rgn->Pixels : nullptr, RDW_INVALIDATE | (Erase ? RDW_ERASE : 0));
}

// The whole window, frame included, without a rectangle: a window painted by another one
// leaves nothing invalid that would ask for WM_PAINT again.
bool ValidateRect(HWND Wnd, const TRect* R) { return Redraw(Wnd, R, nullptr, RDW_VALIDATE | (R ? RDW_NOFRAME : 0)); }

bool ValidateRgn(HWND Wnd, HRGN Rgn)
{
    // RDW_NOFRAME is set for a null region too, so an invalid frame stays invalid here, unlike in
    // ValidateRect without a rectangle.
    return Redraw(Wnd, nullptr, Rgn ? &Rgn->Pixels : nullptr, RDW_VALIDATE | RDW_NOFRAME);
}

int32_t GetUpdateRgn(HWND Wnd, HRGN Rgn, bool Erase)
{
    TPixelRegion U;
    bool EraseNow;
    {
        TLock Guard(Table().Lock);
        TWindow* W = Table().Record(Wnd);
        if (!W)
            return RGN_ERROR;
        U = ClientUpdateLocked(*W);
        EraseNow = Erase && W->EraseWaiting && !U.Empty();
        // Cleared before the message goes out, so a handler that asks for the update region again
        // does not set off a second erase.
        if (EraseNow)
            W->EraseWaiting = false;
    }
    // Taken first, as the region is moved out of U below.
    const int32_t Kind = KindOf(U);
    if (Rgn)
        Rgn->Pixels = std::move(U);
    if (EraseNow) {
        // The erase is clipped to the update region, which stays in place: the window still needs
        // its WM_PAINT.
        HDC DC = GetDCEx(Wnd, nullptr, DCX_USESTYLE | DCX_INTERSECTUPDATE);
        SendMessage(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
        ReleaseDC(Wnd, DC);
    }
    return Kind;
}

bool GetUpdateRect(HWND Wnd, TRect* R, bool Erase)
{
    HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
    const int32_t Kind = GetUpdateRgn(Wnd, Rgn, Erase);
    if (R)
        *R = Rgn->Pixels.Box();
    DeleteObject(Rgn);
    // The answer does not depend on R, so a caller may pass null just to ask whether anything is
    // invalid.
    return Kind != NULLREGION && Kind != RGN_ERROR;
}

bool RedrawWindow(HWND Wnd, const TRect* R, HRGN Rgn, UINT Flags)
{
    return Redraw(Wnd, R, Rgn ? &Rgn->Pixels : nullptr, Flags);
}

bool UpdateWindow(HWND Wnd) { return PaintNow(Wnd, true); }

int32_t ScrollWindowEx(HWND Wnd, int32_t DX, int32_t DY, const TRect* Scroll, const TRect* Clip, HRGN Update,
                       TRect* UpdateRect, UINT Flags)
{
    TPixelRegion Uncovered;
    std::shared_ptr<TThreadQueue> Queue;
    {
        TLock Guard(Table().Lock);
        TWindow* W = Table().Record(Wnd);
        TWindow* Root = W ? RootRecordLocked(Wnd) : nullptr;
        if (!Root)
            return RGN_ERROR;
        const HWND RootWnd = RootOfLocked(Wnd);
        TBackBuffer& B = BufferOfLocked(RootWnd, *Root);
        PixelsChangingLocked(RootWnd, *Root, false);
        const TPoint Pos = InRootLocked(*W, *Root);
        const TPoint C{Pos.X + ClientOffset(*W).X, Pos.Y + ClientOffset(*W).Y};
        const TRect ClientArea{0, 0, WidthOf(W->Client), HeightOf(W->Client)};
        // S is what scrolls and K is where pixels may change. Without Clip K equals S, so nothing
        // is moved out of the scrolled rectangle.
        const TRect S = IntersectRects(Scroll ? *Scroll : ClientArea, ClientArea);
        const TRect K = IntersectRects(Clip ? *Clip : S, ClientArea);
        TPixelRegion Visible = VisibleInRootLocked(Wnd, W, Pos, false, (W->Style & WS_CLIPCHILDREN) != 0,
                                                   (W->Style & WS_CLIPSIBLINGS) != 0);
        Visible.Offset(-C.X, -C.Y); // client coordinates from here on
        TPixelRegion Source(S);
        Source.Intersect(Visible);
        // In a fully visible client area 100 high with DY = -10, rows 0 to 100 move to -10 to 90
        // and are cut to 0 to 90; rows 90 to 100 end up in Uncovered.
        TPixelRegion Target = Source.Moved(DX, DY);
        Target.Intersect(K);
        Target.Intersect(Visible);
        MovePixels(B, Target.Moved(C.X, C.Y), DX, DY);
        B.Dirty.Unite(Target.Moved(C.X, C.Y));
        Uncovered = TPixelRegion(S);
        Uncovered.Intersect(K);
        Uncovered.Intersect(Visible);
        // Also leaves in places whose source pixels were covered by another window and so could
        // not be copied.
        Uncovered.Subtract(Target);
        // What was to be repainted moves along with the pixels.
        const TPoint O = ClientOffset(*W);
        TPixelRegion Moving = ClientUpdateLocked(*W);
        Moving.Intersect(S);
        // Update is in window coordinates and Moving in client ones, hence the shifts by O. The
        // old place is taken out before the new one is added, since the two may overlap.
        W->Update.Subtract(Moving.Moved(O.X, O.Y));
        Moving.Offset(DX, DY);
        Moving.Intersect(K);
        W->Update.Unite(Moving.Moved(O.X, O.Y));
        Queue = Root->Queue;
    }
    MarkQueue(*Queue, true, true);
    // Without SW_INVALIDATE the uncovered part is merely reported, and repainting it is up to the
    // caller.
    if (Flags & SW_INVALIDATE)
        Redraw(Wnd, nullptr, &Uncovered, RDW_INVALIDATE | ((Flags & SW_ERASE) ? RDW_ERASE : 0));
    if (Update)
        Update->Pixels = Uncovered;
    if (UpdateRect)
        *UpdateRect = Uncovered.Box();
    return KindOf(Uncovered);
}

bool LockWindowUpdate(HWND Wnd)
{
    HWND Unlocked;
    {
        TLock Guard(Table().Lock);
        if (Wnd) {
            // One window can be locked at a time; a second lock fails until a call with null ends
            // the first.
            if (GLockedWindow || !RecordLocked(Wnd))
                return false;
            GLockedWindow = Wnd;
            return true;
        }
        // The root is looked up while the lock still names its window, so that what gathered in
        // its buffer can be shown below.
        Unlocked = GLockedWindow ? RootOfLocked(GLockedWindow) : nullptr;
        GLockedWindow = nullptr;
    }
    if (Unlocked)
        PresentTopLevel(Unlocked, false);
    return true;
}

int32_t SetWindowRgn(HWND Wnd, HRGN Rgn, bool Redraw)
{
    bool TopLevel;
    {
        TLock Guard(Table().Lock);
        TWindow* W = Table().Record(Wnd);
        if (!W)
            return 0;
        W->Shaped = Rgn != nullptr;
        W->Shape = Rgn ? Rgn->Pixels : TPixelRegion();
        TopLevel = !W->Parent;
        // A new shape can reveal pixels that nobody draws again, so the whole buffer has to be
        // shown anew.
        if (TopLevel && W->Buffer)
            W->Buffer->Dirty.SetRect({0, 0, W->Buffer->Width, W->Buffer->Height});
    }
    // The pixels have been copied, and on success the handle is used up; the early return above
    // leaves it to the caller.
    DeleteObject(Rgn);
    if (TopLevel) {
        TopLevelChanged(Wnd);
        // Passed as an upload, so that the new shape also shows on a window whose contents come
        // from layered uploads.
        if (Redraw)
            PresentTopLevel(Wnd, true);
    }
    // The parameter hides the function of the same name, hence the way through RedrawWindow.
    if (Redraw)
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return 1;
}

int32_t GetWindowRgn(HWND Wnd, HRGN Rgn)
{
    TLock Guard(Table().Lock);
    const TWindow* W = RecordLocked(Wnd);
    if (!W || !W->Shaped || !Rgn)
        return RGN_ERROR;
    Rgn->Pixels = W->Shape;
    return KindOf(W->Shape);
}

namespace {

// DCs handed out by GetDCEx and not yet released; those from BeginPaint are not counted. Atomic,
// because ReleaseDC and WindowDCsTaken touch it outside the table lock.
std::atomic<int32_t> DCsTaken{0};

} // namespace

int32_t WindowDCsTaken()
{
    return DCsTaken;
}

HDC GetDCEx(HWND Wnd, HRGN Rgn, DWORD Flags)
{
    HDC DC;
    {
        TLock Guard(Table().Lock);
        const TWindow* W = RecordLocked(Wnd);
        if (!W)
            return nullptr;
        DC = MakeDCLocked(Wnd, Flags);
        ++DCsTaken;
        if (Flags & DCX_INTERSECTUPDATE) {
            TPixelRegion U = W->Update;
            // Update is in window coordinates, which a DCX_WINDOW DC shares; a client DC needs it
            // shifted by the frame.
            const TPoint Shift = (Flags & DCX_WINDOW) ? TPoint{} : ClientOffset(*W);
            U.Offset(-Shift.X, -Shift.Y);
            DC->System.Intersect(U);
        }
    }
    if (Rgn && (Flags & (DCX_EXCLUDERGN | DCX_INTERSECTRGN))) {
        // Rgn is in screen coordinates: with the DC's origin at screen 100, 50, its point 110, 70
        // becomes 10, 20.
        const TPixelRegion Part = Rgn->Pixels.Moved(-DC->Screen.X, -DC->Screen.Y);
        if (Flags & DCX_EXCLUDERGN)
            DC->System.Subtract(Part);
        else
            DC->System.Intersect(Part);
        // The handle is used up only when one of the two flags put it to use; otherwise it stays
        // with the caller.
        DeleteObject(Rgn);
    }
    DC->Refresh();
    return DC;
}

HDC GetDC(HWND Wnd) { return GetDCEx(Wnd, nullptr, DCX_USESTYLE); }

HDC GetWindowDC(HWND Wnd) { return GetDCEx(Wnd, nullptr, DCX_WINDOW | DCX_USESTYLE); }

int32_t ReleaseDC(HWND Wnd, HDC DC)
{
    // A DC handed back for the wrong window is refused and stays alive.
    if (!DC || DC->Window != Wnd)
        return 0;
    bool ShowNow = false;
    // BeginPaint marked its pixels when it made the DC; other DCs are marked here, after the
    // drawing, and shown at once.
    if (!DC->FromBeginPaint) {
        --DCsTaken;
        TLock Guard(Table().Lock);
        ShowNow = MarkDrawnLocked(RootRecordLocked(Wnd), *DC) != nullptr;
    }
    // Deleted after MarkDrawnLocked has read its Drawable region.
    delete DC;
    if (ShowNow)
        PresentRootOf(Wnd);
    return 1;
}
