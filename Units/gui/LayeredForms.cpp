/*
 * Keeps a bitmap of the visible rectangle plus its margin and brings it to the screen in two ways:
 * InvalidateRect collects changes in UpdateR until WM_PAINT, while RefreshNow paints at once.
 * Either way Paint fills the bitmap, UpdateLayered uploads it, and only then is UpdateR emptied.
 * Moves and size changes from the mouse, from code or from Windows meet in Relocate, which fits
 * the bitmap, repaints and places the window. A drag is fixed by the zone and grip point taken at
 * the press, and lasts while FHitWhere is not 0.
 */
#include "Units/gui/LayeredForms.h"

#include <algorithm>

#include "Units/base/AllTools_Geometry.h"
#include "Units/base/VistaUtil.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/SizingZones.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Layered.h"
#include "platform/win/Regions.h"

namespace {

int32_t WidthOf(const TRect& R) { return R.Right - R.Left; }
int32_t HeightOf(const TRect& R) { return R.Bottom - R.Top; }

} // namespace

TLayeredForm::TLayeredForm(TComponent* AOwner) : TCustomWPForm(AOwner)
{
    // The bitmap has to exist before Relocate, which otherwise only stores the position. CanUpdate
    // is still false at that point, so nothing is painted: a virtual Paint called during
    // construction would not reach a descendant's override.
    FDIB = std::make_unique<TDIBmp>(1, 1, 32, false);
    Relocate({32, 32, 64, 64}, true);
    CanUpdate = true;
    NoActivate = true;
}

void TLayeredForm::SetNCBorder(const TRect& Value)
{
    FNCBorder = Value;
    Relocate(FPos, true);
}

void TLayeredForm::SetAlpha(int32_t A)
{
    if (A == FAlpha)
        return;
    FAlpha = A;
    UpdateLayered();
}

void TLayeredForm::Relocate(const TRect& R, bool Update)
{
    // An empty or reversed rectangle becomes one pixel wide or high, with its left top corner
    // kept.
    FPos = {R.Left, R.Top, std::max(R.Right, R.Left + 1), std::max(R.Bottom, R.Top + 1)};
    if (!FDIB)
        return;
    if (OnResizing)
        OnResizing(*this);
    // MinMax's Left and Top serve as the least width and height. With a visible width of 10, a
    // minimum of 50 and margins of 8, the bitmap is 66 wide.
    const int32_t W = std::max(WidthOf(FPos), MinMax().Left) + FNCBorder.Left + FNCBorder.Right;
    const int32_t H = std::max(HeightOf(FPos), MinMax().Top) + FNCBorder.Top + FNCBorder.Bottom;
    if (W != FDIB->Width() || H != FDIB->Height()) {
        FDIB->SetSize(W, H, 32);
        Resize();
    }
    if (Update && CanUpdate)
        RefreshNow();
    if (!HandleAllocated())
        return;
    // Below 256 the upload itself carries the window's position and size, so only the ordinary
    // window has to be moved separately.
    if (FAlpha >= 256)
        PlaceWindow();
    DeclareMargin();
}

void TLayeredForm::PlaceWindow()
{
    const TRect Target{FPos.Left - FNCBorder.Left, FPos.Top - FNCBorder.Top, FPos.Right + FNCBorder.Right,
                       FPos.Bottom + FNCBorder.Bottom};
    // The window's own move comes back through WM_WINDOWPOSCHANGED: placing it again where it
    // already is would never end.
    TRect Now;
    if (GetWindowRect(Handle(), Now) && Now == Target)
        return;
    // Stacking order and activation stay as they are, and the picture comes from UpdateLayered, so
    // Windows is told not to redraw.
    SetWindowPos(Handle(), nullptr, Target.Left, Target.Top, WidthOf(Target), HeightOf(Target),
                 SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
}

void TLayeredForm::PosToClient(int32_t& X, int32_t& Y) const
{
    X -= FNCBorder.Left;
    Y -= FNCBorder.Top;
}

void TLayeredForm::InvalidateRect(const TRect& R)
{
    if (!HandleAllocated())
        return;
    // Grows one bounding rectangle. An area it already covers needs no further request, because a
    // paint for it is pending. Windows is only asked for a WM_PAINT; which part is stale is known
    // from UpdateR alone.
    if (RectIsEmpty(UpdateR))
        UpdateR = R;
    else if (RectContainsRect(UpdateR, R))
        return;
    else
        UnionRectInPlace(UpdateR, R);
    ::InvalidateRect(Handle(), nullptr, false);
}

void TLayeredForm::Invalidate()
{
    if (FDIB)
        InvalidateRect(FDIB->GetRect());
}

void TLayeredForm::RefreshNow()
{
    if (!FDIB)
        return;
    UpdateR = FDIB->GetRect();
    if (!RectIsEmpty(UpdateR)) {
        Paint();
        UpdateLayered();
        // Emptied only after the upload, which sends UpdateR as its dirty rectangle. PaintPending
        // keeps the same order.
        UpdateR = {};
    }
    if (HandleAllocated())
        ValidateRect(Handle(), nullptr);
}

void TLayeredForm::PaintPending()
{
    if (RectIsEmpty(UpdateR) || !FDIB)
        return;
    Paint();
    UpdateLayered();
    UpdateR = {};
}

void TLayeredForm::UpdateLayered()
{
    // Nothing is uploaded while the form is hidden; DoShow makes up for it with a full refresh.
    if (!Visible() || !FDIB || !HandleAllocated())
        return;
    const TRect Whole = FDIB->GetRect();
    if (FAlpha >= 256) {
        HDC DC = GetDC(Handle());
        FDIB->DrawPart(DC, 0, 0, Whole);
        ReleaseDC(Handle(), DC);
        return;
    }
    const TPoint To{FPos.Left - FNCBorder.Left, FPos.Top - FNCBorder.Top};
    const TSize Size{FDIB->Width(), FDIB->Height()};
    const TPoint From{0, 0};
    const bool PerPixel = FDIB->BitCount() == 32;
    // Both factors count 256 as one: 255 * 256 >> 8 stays 255, and a multiplier of 128 gives 127.
    // FAlpha is below 256 here, so with a multiplier of at most 256 the result fits the byte.
    const uint8_t Constant = uint8_t((FAlpha * FAlphaMul) >> 8);
    const TBlendFunction Blend{AC_SRC_OVER, 0, Constant, uint8_t(PerPixel ? AC_SRC_ALPHA : 0)};
    // A bitmap without an alpha channel still needs blending when the constant is below 255.
    const DWORD Flags = PerPixel || Constant != 255 ? ULW_ALPHA : ULW_OPAQUE;
    // A request beyond the image would make the whole upload fail.
    TRect Dirty = UpdateR;
    IntersectRectInPlace(Dirty, Whole);
    // The fallback sends the whole image, since UpdateLayeredWindow takes no dirty rectangle.
    if (::UpdateLayeredWindowIndirect) {
        const TUpdateLayeredWindowInfo Info{80, nullptr, &To, &Size, FDIB->CanvasDC(), &From, 0, &Blend, Flags, &Dirty};
        ::UpdateLayeredWindowIndirect(Handle(), &Info);
    } else {
        UpdateLayeredWindow(Handle(), nullptr, &To, &Size, FDIB->CanvasDC(), &From, 0, &Blend, Flags);
    }
}

void TLayeredForm::MakeVisible() { TControl::SetVisible(true); }

// A width or height of 0 or less stands for the form's present one. With a work area from 0 to
// 1920, a margin of 16 and a width of 200, X is kept between -184 and 1904.
void TLayeredForm::ClipWindowPos(int32_t& X, int32_t& Y, int32_t W, int32_t H)
{
    const int32_t M = MainDispMetrics->ScalePixels_True(16);
    if (W <= 0)
        W = WidthOf(FPos);
    if (H <= 0)
        H = HeightOf(FPos);
    const TRect& V = VirtualWorkArea();
    X = std::min(V.Right - M, std::max(X, M + V.Left - W));
    Y = std::min(V.Bottom - M, std::max(Y, M + V.Top - H));
}

int32_t TLayeredForm::GetHitZone(int32_t X, int32_t Y)
{
    PosToClient(X, Y);
    X -= FInnerBorder.Left;
    Y -= FInnerBorder.Top;
    const TRect& B = WindowBorder();
    // Size of the area inside the borders; X and Y now count from its corner, so they are negative
    // on the left and top borders.
    const int32_t W = WidthOf(FPos) - (B.Left + B.Right + FInnerBorder.Left + FInnerBorder.Right);
    const int32_t H = HeightOf(FPos) - (B.Top + B.Bottom + FInnerBorder.Top + FInnerBorder.Bottom);
    if (X >= 0 && X < W && Y >= 0 && Y < H)
        return -2;
    const int32_t Edge = MainDispMetrics->ScalePixels_True(6);
    // The column gives 0, 1 for left or 2 for right, and the row adds 3 for top or 6 for bottom. X
    // = -2, Y = 3 with an edge of 6 gives 1 + 3 = 4, the top left corner. The edge width thus
    // decides how far a corner's grip reaches along the sides.
    int32_t Zone = X < Edge ? 1 : X < W - Edge ? 0 : 2;
    if (Y < Edge)
        Zone += 3;
    else if (Y >= H - Edge)
        Zone += 6;
    return Zone;
}

void TLayeredForm::UpdateWindowStyles()
{
    if (!HandleAllocated())
        return;
    const LONG_PTR ExStyle = GetWindowLongPtr(Handle(), GWL_EXSTYLE);
    LONG_PTR New = ExStyle | WS_EX_TOOLWINDOW;
    New = IsSolid() ? New & ~LONG_PTR(WS_EX_TRANSPARENT) : New | WS_EX_TRANSPARENT;
    New = FAlpha > 255 ? New & ~LONG_PTR(WS_EX_LAYERED) : New | WS_EX_LAYERED;
    // A missing WS_EX_TOOLWINDOW alone is no reason to write the style; it goes in together with a
    // change of one of the other two bits.
    if ((New ^ ExStyle) & ~LONG_PTR(WS_EX_TOOLWINDOW))
        SetWindowLongPtr(Handle(), GWL_EXSTYLE, New);
}

void TLayeredForm::CreateWindowHandle(const TCreateParams& Params)
{
    TCustomWPForm::CreateWindowHandle(Params);
    // Calls of Relocate before this point had no handle and could not place the window.
    if (HandleAllocated())
        PlaceWindow();
}

// The device context is not used, because Paint draws into the form's own bitmap.
void TLayeredForm::PaintWindow(HDC /*DC*/) { Paint(); }

void TLayeredForm::DoShow()
{
    TCustomWPForm::DoShow();
    // The upload skips a hidden form, so the window gets its picture only now.
    if (Visible())
        RefreshNow();
}

void TLayeredForm::DeclareMargin()
{
    TRect Window;
    if (!GetWindowRect(Handle(), Window))
        return;
    // Both regions are relative to the window's corner. Taking the visible rectangle out of the
    // whole leaves the frame-shaped margin.
    HRGN Margin = CreateRectRgn(0, 0, WidthOf(Window), HeightOf(Window));
    HRGN Inside = CreateRectRgn(FPos.Left - Window.Left, FPos.Top - Window.Top, FPos.Right - Window.Left,
                                FPos.Bottom - Window.Top);
    CombineRgn(Margin, Margin, Inside, RGN_DIFF);
    // SendMessage returns once the message has been handled, so the region can be deleted below.
    SendMessage(Handle(), WM_VN_PASSTHROUGH, 0, reinterpret_cast<LPARAM>(Margin));
    DeleteObject(Inside);
    DeleteObject(Margin);
}

bool TLayeredForm::SetCursorForZone()
{
    if (SysHitWhere == 0)
        return false;
    ::SetCursor(Screen->Cursors(ZoneCursor(SysHitWhere)));
    return true;
}

void TLayeredForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_PAINT:
        if (Message.WParam == 0) {
            TPaintStruct Paint;
            // Painting is done elsewhere, but this pair marks the window as valid; without it
            // Windows would keep sending WM_PAINT.
            BeginPaint(Handle(), Paint);
            EndPaint(Handle(), Paint);
        }
        PaintPending();
        return;
    case WM_WINDOWPOSCHANGING:
        TCustomWPForm::WndProc(Message);
        // Pending areas can be dropped, as DoShow repaints everything.
        if (!Visible())
            UpdateR = {};
        return;
    case WM_WINDOWPOSCHANGED: {
        TCustomWPForm::WndProc(Message);
        TRect R;
        if (!GetWindowRect(Handle(), R))
            return;
        // Takes over the rectangle that the window really has, less the margin, so that FPos also
        // follows moves made by Windows.
        R = {R.Left + FNCBorder.Left, R.Top + FNCBorder.Top, R.Right - FNCBorder.Right, R.Bottom - FNCBorder.Bottom};
        Relocate(R, true);
        return;
    }
    case WM_NCHITTEST:
        TCustomWPForm::WndProc(Message);
        // FPos and the message's point are both in screen coordinates. The rectangle excludes the
        // margin, which therefore answers HTTRANSPARENT.
        Message.Result = PtInRect(FPos, PointFromLParam(Message.LParam)) ? HTCLIENT : HTTRANSPARENT;
        return;
    case WM_MOUSEACTIVATE:
        // Without NoActivate no answer: the window core activates as usual.
        if (NoActivate)
            Message.Result = MA_NOACTIVATE;
        return;
    case WM_SETCURSOR:
        if (int16_t(Message.LParam & 0xFFFF) == HTCLIENT && SetCursorForZone()) {
            Message.Result = 1;
            return;
        }
        break;
    }
    TCustomWPForm::WndProc(Message);
}

void TLayeredForm::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft) {
        FHitWhere = GetHitZone(X, Y);
        FHitPoint = {X, Y};
        // The window's origin stays put while its right or bottom edge is dragged, so the distance
        // to that edge is stored once. A press at X = 205 with Right = 500 stores -295, and a move
        // to X = 215 gives Right = 510.
        if (IsRightZone(FHitWhere))
            FHitPoint.X = X - FPos.Right;
        if (IsBottomZone(FHitWhere))
            FHitPoint.Y = Y - FPos.Bottom;
        if (FHitWhere != 0) {
            Resize();
            Invalidate();
        }
        SysHitWhere = FHitWhere;
    }
    TCustomWPForm::MouseDown(Button, Shift, X, Y);
}

void TLayeredForm::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (FHitWhere == -2) {
        // Taken before Left and Top change, because the size is derived from them.
        const int32_t W = WidthOf(FPos), H = HeightOf(FPos);
        // Alt holds the horizontal position and Shift the vertical one.
        if (!(Shift & ssAlt))
            FPos.Left += X - FHitPoint.X;
        if (!(Shift & ssShift))
            FPos.Top += Y - FHitPoint.Y;
        ClipWindowPos(FPos.Left, FPos.Top, W, H);
        FPos.Right = FPos.Left + W;
        FPos.Bottom = FPos.Top + H;
    } else if (FHitWhere != 0) {
        // Moving the left or top edge moves the window's origin too, so the mouse coordinates
        // shift with it. The difference from the grip point is thus a fresh step each time and is
        // added to the current edge.
        if (IsLeftZone(FHitWhere))
            FPos.Left = X + FPos.Left - FHitPoint.X;
        if (IsRightZone(FHitWhere))
            FPos.Right = X - FHitPoint.X;
        if (IsTopZone(FHitWhere))
            FPos.Top += Y - FHitPoint.Y;
        if (IsBottomZone(FHitWhere))
            FPos.Bottom = Y - FHitPoint.Y;
        // With Shift a corner drag makes the form square. Its height follows the width, and the
        // edge being dragged gives way: the bottom for zones 7 and 8, the top for 4 and 5.
        if (Shift & ssShift) {
            if (FHitWhere == 7 || FHitWhere == 8)
                FPos.Bottom = FPos.Top + WidthOf(FPos);
            else if (FHitWhere == 4 || FHitWhere == 5)
                FPos.Top = FPos.Bottom - WidthOf(FPos);
        }
        ClipWindowSize(FHitWhere, FPos);
    }
    if (FHitWhere != 0) {
        Relocate(FPos, true);
        SysHitWhere = FHitWhere;
    } else {
        // Without a drag the zone is only tracked, for the next WM_SETCURSOR.
        SysHitWhere = GetHitZone(X, Y);
    }
    TCustomWPForm::MouseMove(Shift, X, Y);
}

void TLayeredForm::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (FHitWhere != 0) {
        // Cleared before Resize and the repaint, so that both already find the drag ended.
        FHitWhere = 0;
        Resize();
        Invalidate();
        SysHitWhere = 0;
    }
    TCustomWPForm::MouseUp(Button, Shift, X, Y);
}
