/*
 * Runs a wallpapered control that supplies its own non-client border instead of the system's. The
 * window procedure answers the size and paint messages of the frame from the stored border
 * rectangle, while the client area is painted separately from the same wallpaper record, offset so
 * that the pattern runs on across the edge. The frame painter is a free function that clips a
 * window DC to the frame and lays down wallpaper or a bevel. When the control is about to be
 * resized, child forms touching its edges are moved or stretched along.
 */
#include "Units/gui/WPControl.h"

#include "Units/base/AllTools_Color.h"
#include "Units/gui/ClassicFramesGDI.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/Painting.h"

namespace {

// CreateParams clears these bits, so a size change does not by itself invalidate the whole window.
constexpr UINT WPClassRedrawStyles = 0x0001 | 0x0002; // CS_VREDRAW, CS_HREDRAW

TRect ShrunkBy(TRect R, int32_t N) { return {R.Left + N, R.Top + N, R.Right - N, R.Bottom - N}; }

// The client rectangle in window coordinates and the window's size, read from the screen.
bool WPWindowGeometry(HWND Wnd, TRect& Window, TRect& Client)
{
    TRect W;
    if (!GetWindowRect(Wnd, W) || !GetClientRect(Wnd, Client))
        return false;
    TPoint Origin{0, 0};
    ClientToScreen(Wnd, Origin);
    // Example: a window at (100, 50) whose 200 x 100 client area starts at screen point (108, 80)
    // gives {8, 30, 208, 130}.
    Client = {Origin.X - W.Left, Origin.Y - W.Top, Origin.X - W.Left + Client.Right, Origin.Y - W.Top + Client.Bottom};
    Window = {0, 0, W.Right - W.Left, W.Bottom - W.Top};
    return true;
}

// Clips DC to the frame: the update region less the client area, or everything but the
// client area. False when nothing of the frame is to be painted.
bool ClipToFrame(HWND Wnd, HDC DC, HRGN Region, const TRect& Client)
{
    // WM_NCPAINT may pass 1 in place of a region handle, meaning the entire frame; 0 is handled
    // the same way.
    const bool RealRegion = reinterpret_cast<uintptr_t>(Region) > 1;
    if (!RealRegion) {
        ExcludeClipRect(DC, Client.Left, Client.Top, Client.Right, Client.Bottom);
        return true;
    }
    TRect W;
    GetWindowRect(Wnd, W);
    // CombineRgn needs an existing region as its destination, so an empty one is made first.
    HRGN Frame = CreateRectRgn(0, 0, 0, 0);
    HRGN ClientRgn = CreateRectRgn(W.Left + Client.Left, W.Top + Client.Top, W.Left + Client.Right,
                                   W.Top + Client.Bottom);
    const bool Left = CombineRgn(Frame, Region, ClientRgn, RGN_DIFF) != NULLREGION;
    if (Left) {
        // The update region is in screen coordinates but the DC counts from the window's corner,
        // so the difference is moved before it is selected.
        OffsetRgn(Frame, -W.Left, -W.Top);
        ExtSelectClipRgn(DC, Frame, RGN_AND);
    }
    // Selecting a clip region copies it, so both regions made here can go. Region itself is not
    // deleted, as it comes from the caller.
    DeleteObject(ClientRgn);
    DeleteObject(Frame);
    return Left;
}

void PaintBevelledFrame(HDC DC, TRect R, const TRect& Client, int32_t BlackBorders, TColor Base)
{
    HBRUSH Black = CreateSolidBrush(0);
    for (int32_t i = 0; i < BlackBorders; ++i) {
        FrameRect(DC, R, Black);
        R = ShrunkBy(R, 1);
    }
    DeleteObject(Black);
    // The black lines may already have used up the border, and then there is no room for a bevel.
    if (R.Left >= Client.Left)
        return;
    TBevelCol Bevel;
    InitColorShade(Bevel, Base, 86);
    // The top and left strips stop one pixel short, leaving the shared corners to the bottom and
    // right strips.
    FastFillRectColor(DC, {R.Left, R.Top, R.Right - 1, R.Top + 1}, Bevel.BRColor);
    FastFillRectColor(DC, {R.Left, R.Top, R.Left + 1, R.Bottom - 1}, Bevel.BRColor);
    FastFillRectColor(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, Bevel.TLColor);
    FastFillRectColor(DC, {R.Right - 1, R.Top, R.Right, R.Bottom}, Bevel.TLColor);
    R = ShrunkBy(R, 1);
    // This fills the whole remaining rectangle and relies on ClipToFrame having cut the client
    // area out of the DC.
    FastFillRectColor(DC, R, Base);
}

} // namespace

void PaintNCFrame(TWinControl& Control, HRGN Region, const TWallPaper& WallPaper, int32_t BlackBorders,
                  const TNewCaption* LinkedCaption)
{
    HWND Wnd = Control.Handle();
    TRect Window, Client;
    if (!WPWindowGeometry(Wnd, Window, Client))
        return;
    HDC DC = GetDCEx(Wnd, nullptr, DCX_WINDOW | DCX_USESTYLE);
    if (!DC)
        return;
    if (ClipToFrame(Wnd, DC, Region, Client)) {
        if (WallPaper.HasBitmap()) {
            // A copy is painted so that the control's own centre and owner stay untouched. Centre
            // 0 starts the pattern at the window's corner, which is what the offset in
            // SetWindowBorder counts on.
            TWallPaper Whole = WallPaper;
            Whole.FCenter = {0, 0};
            Whole.Owner = nullptr;
            Whole.Paint(DC, Window.Right, Window.Bottom);
        } else {
            const TColor Base = LinkedCaption ? LinkedCaption->ActiveColor() : Control.Color();
            PaintBevelledFrame(DC, Window, Client, BlackBorders, ColorToRGB(Base));
        }
    }
    ReleaseDC(Wnd, DC);
}

TWPControl::TWPControl(TComponent* AOwner) : TExtraQuickCustomControl(AOwner), FDIBmp(std::make_unique<TDIBmp>())
{
    ControlStyle |= csAcceptsControls | csOpaque;
    FDIBmp->OnChange = [this](TGraphic&) { Invalidate(); };
    // FWallPaper only borrows the bitmap that the unique_ptr owns. FDIBmp is declared first and
    // therefore destroyed after it.
    FWallPaper.FDIBmp = FDIBmp.get();
    FWallPaper.Owner = this;
    SetColor(clWindow);
    // Comes after SetColor because in the VCL setting a colour switches ParentColor off.
    SetParentColor(true);
    ParentShowHint = false;
    ShowHint = true;
}

TWPControl::~TWPControl() = default;

// Assigns into the existing bitmap object, so the pointer held by FWallPaper stays valid.
void TWPControl::SetWallPaper(const TDIB& Picture) { FDIBmp->Assign(Picture); }

void TWPControl::SetWindowBorder(const TRect& R)
{
    FWindowBorder = R;
    // A border of 8 on the left and 30 on top gives {-8, -30}: the client's pattern starts where
    // the frame's has got to.
    FWallPaper.FCenter = {-R.Left, -R.Top};
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, without which the new border would
    // not take effect yet. Before the handle exists, the border is simply stored.
    if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

void TWPControl::CreateParams(TCreateParams& Params)
{
    TExtraQuickCustomControl::CreateParams(Params);
    Params.ClassStyle &= ~WPClassRedrawStyles;
}

void TWPControl::Paint()
{
    // A handler replaces the wallpaper altogether.
    if (OnPaint) {
        OnPaint(*this);
        return;
    }
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(*this);
    // The bitmap is preferred to the DC, and only this path passes FillAlpha on.
    if (Canvas && Canvas->FDIB)
        FWallPaper.Paint(*Canvas->FDIB, Width(), Height(), FillAlpha);
    else if (Canvas && Canvas->Handle)
        FWallPaper.Paint(Canvas->Handle, Width(), Height());
}

void TWPControl::ChangeScale(int32_t M, int32_t D)
{
    if (M != D && FWallPaper.HasBitmap()) {
        if (TDispMetrics* Metrics = GetDispMetrics(*this))
            FDIBmp->QuickStretch_PPI(Metrics->PPI, 0);
        TRect& B = FWallPaper.FBorder;
        // Multiplying before dividing keeps the fraction until the end: 5 at 144/96 becomes 720 /
        // 96 = 7, cut towards zero.
        B = {M * B.Left / D, M * B.Top / D, M * B.Right / D, M * B.Bottom / D};
        FWallPaper.FCenter = {M * FWallPaper.FCenter.X / D, M * FWallPaper.FCenter.Y / D};
    }
    TExtraQuickCustomControl::ChangeScale(M, D);
}

void TWPControl::SnapChildForms(const TRect& Old, const TWindowPos& P)
{
    const TRect New{0, 0, P.cx, P.cy};
    bool Locked = false, Tried = false;
    for (int32_t i = ControlCount() - 1; i >= 0; --i) {
        auto* Child = dynamic_cast<TCustomWPForm*>(Controls(i));
        if (!Child || !Child->ScreenSnap || Child->Align() != alNone || Child->GetMaximized())
            continue;
        try {
            const bool Resizable = Child->IsCurrentlyResizable() && !Child->GetCaptionized();
            const TRect R = Child->BoundsRect();
            TRect R2 = R;
            // Say the right edge goes from 800 to 900 and a child spans 600..800. If resizable it
            // becomes 600..900; should clipping hold it at 850, the remaining shift of 50 makes it
            // 650..900. If not resizable, it moves to 700..900.
            if (R.Left != 0 && R.Right == Old.Right) {
                if (Resizable && (Child->Options & wpSnapHResize)) {
                    R2.Right = New.Right;
                    Child->ClipWindowSize(1, R2);
                }
                const int32_t Shift = New.Right - R2.Right;
                R2.Left += Shift;
                // A child at the left edge keeps its position and takes on the change in width,
                // whether or not it reaches the right edge.
                R2.Right += Shift;
            } else if (R.Left == 0 && Resizable && (Child->Options & wpSnapHResize)) {
                R2.Right += New.Right - Old.Right;
            }
            if (R.Top != 0 && R.Bottom == Old.Bottom) {
                if (Resizable && (Child->Options & wpSnapVResize)) {
                    R2.Bottom = New.Bottom;
                    Child->ClipWindowSize(3, R2);
                }
                const int32_t Shift = New.Bottom - R2.Bottom;
                R2.Top += Shift;
                R2.Bottom += Shift;
            } else if (R.Top == 0 && Resizable && (Child->Options & wpSnapVResize)) {
                R2.Bottom += New.Bottom - Old.Bottom;
            }
            if (R2 == R)
                continue;
            // The lock is tried once, and only when a child really has to move. Locked records
            // success, so the end of the method does not release a lock it never got.
            if (!Tried && (Options & wpNoFlickerSizing))
                Locked = LockWindowUpdate(Handle());
            Tried = true;
            const TRect& NC = Child->NCBorder();
            const int32_t BW = NC.Left + NC.Right, BH = NC.Top + NC.Bottom;
            // The limits are checked on the size without the child's non-client border, which is
            // then added back for SetBounds.
            const int32_t W = Child->CheckWidth(R2.Right - R2.Left - BW) + BW;
            const int32_t H = Child->CheckHeight(R2.Bottom - R2.Top - BH) + BH;
            Child->SetBounds(R2.Left, R2.Top, W, H);
        } catch (...) {
            break; // one child that cannot be placed stops the rest
        }
    }
    if (Locked)
        LockWindowUpdate(nullptr);
}

void TWPControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // Reports the background as erased, so Windows does not fill it before Paint draws over
        // it.
        Message.Result = 1;
        return;
    case WM_NCCALCSIZE: {
        // The inherited handler is skipped, so FWindowBorder alone decides the size of the frame.
        InsetByBorder(NcCalcSizeRect(Message.WParam, Message.LParam), FWindowBorder);
        Message.Result = 0;
        return;
    }
    case WM_NCPAINT:
        if (!(FWindowBorder == TRect{0, 0, 0, 0}))
            PaintNCFrame(*this, reinterpret_cast<HRGN>(Message.WParam), FWallPaper, 1);
        Message.Result = 0;
        return;
    case WM_MOVE:
        TExtraQuickCustomControl::WndProc(Message);
        if (OnMove)
            OnMove(*this);
        return;
    case WM_WINDOWPOSCHANGING: {
        // The inherited handler goes first because it may still alter the proposed position that
        // is read below.
        TExtraQuickCustomControl::WndProc(Message);
        const auto& P = *reinterpret_cast<const TWindowPos*>(Message.LParam);
        // The window still has its old size here; the control's fields may already be new.
        TRect Now;
        GetWindowRect(Handle(), Now);
        const TRect Old{0, 0, Now.Right - Now.Left, Now.Bottom - Now.Top};
        // With SWP_NOSIZE the cx and cy fields carry no meaning, so they are compared only when
        // that flag is absent.
        if ((Options & wpSnapChildren) && !ApplicationShuttingDown && !(P.flags & SWP_NOSIZE) &&
            (P.cx != Old.Right || P.cy != Old.Bottom))
            SnapChildForms(Old, P);
        return;
    }
    }
    TExtraQuickCustomControl::WndProc(Message);
}
