/*
 * Answers the window messages that size and paint the frame, using one border style for both its
 * width and its look. The bevel shade is cached in FBorderCol and computed again whenever the
 * parent's colour changes, so that painting only has to read it.
 */
#include "Units/controls/CommonQuickControls_Bordered.h"

#include "Units/gui/BorderStyles.h"
#include "Units/gui/PaintLists.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"

TQuickBorderedControl::TQuickBorderedControl(TComponent* AOwner) : TExtraQuickCustomControl(AOwner) {}

void TQuickBorderedControl::SetBorderStyle(TQuickBorderStyle Value)
{
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    if (!IsQuickPaintedWindow(*this))
        RecreateWnd();
}

void TQuickBorderedControl::SetBevelDepth(int32_t Value)
{
    // There is no early return for an equal value: the parent colour message passes the current
    // depth just to have the shade recomputed.
    FBevelDepth = Value;
    InitColorShade(FBorderCol, ColorToRGB(GetParentBackColor(*this)), float(Value));
    Invalidate();
}

void TQuickBorderedControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    // The frame is never a sizing or caption zone, and the control never lets the mouse through.
    case WM_NCHITTEST: Message.Result = HTCLIENT; return;
    case WM_NCCALCSIZE: NcCalcSize(Message); return;
    case WM_NCPAINT: NcPaint(Message); return;
    case CM_PARENTCOLORCHANGED:
        TExtraQuickCustomControl::WndProc(Message);
        SetBevelDepth(FBevelDepth);
        return;
    default: TExtraQuickCustomControl::WndProc(Message);
    }
}

void TQuickBorderedControl::NcCalcSize(TMessage& Message)
{
    if (IsQuickPaintedWindow(*this)) {
        TExtraQuickCustomControl::WndProc(Message);
        return;
    }
    // Device pixels: the frame does not scale with the display.
    const int32_t W = BorderStyleWidths[FBorderStyle];
    // The rectangle arrives as the window's and leaves as the client's: a width of 2 turns 100 by
    // 50 into 96 by 46.
    TRect& R = NcCalcSizeRect(Message.WParam, Message.LParam);
    R = {R.Left + W, R.Top + W, R.Right - W, R.Bottom - W};
    Message.Result = 0;
}

void TQuickBorderedControl::NcPaint(TMessage& Message)
{
    if (FBorderStyle == bsNone || IsQuickPaintedWindow(*this))
        return;
    const HWND Wnd = Handle();
    // This DC covers the whole window with its origin at the window's corner, hence the shift of
    // the screen rectangles below.
    HDC DC = GetDCEx(Wnd, nullptr, DCX_WINDOW | DCX_USESTYLE);
    if (!DC)
        return;
    TRect Window, Client;
    GetWindowRect(Wnd, Window);
    ::GetClientRect(Wnd, Client);
    TPoint ClientOrigin{0, 0};
    ::ClientToScreen(Wnd, ClientOrigin);
    const TRect ScreenClient{ClientOrigin.X, ClientOrigin.Y, ClientOrigin.X + Client.Right,
                             ClientOrigin.Y + Client.Bottom};
    // Both in window coordinates from here.
    const TRect WindowR{0, 0, Window.Right - Window.Left, Window.Bottom - Window.Top};
    const TRect ClientR{ScreenClient.Left - Window.Left, ScreenClient.Top - Window.Top,
                        ScreenClient.Right - Window.Left, ScreenClient.Bottom - Window.Top};
    const auto Update = reinterpret_cast<HRGN>(Message.WParam);
    // A WParam of 1 stands for the whole frame; other non-zero values are an update region in
    // screen coordinates.
    if (Message.WParam != 0 && Message.WParam != 1) {
        // CombineRgn needs an existing region to write its result into.
        HRGN Frame = CreateRectRgn(0, 0, 0, 0);
        HRGN ClientRgn = CreateRectRgnIndirect(ScreenClient);
        const bool Nothing = CombineRgn(Frame, Update, ClientRgn, RGN_DIFF) == NULLREGION;
        DeleteObject(ClientRgn);
        if (Nothing) {
            DeleteObject(Frame);
            ReleaseDC(Wnd, DC);
            return;
        }
        OffsetRgn(Frame, -Window.Left, -Window.Top);
        // The DC takes a copy of the region, so Frame can be deleted right after.
        ExtSelectClipRgn(DC, Frame, RGN_AND);
        DeleteObject(Frame);
    } else {
        // Keeps the border drawing off the client area.
        ExcludeClipRect(DC, ClientR.Left, ClientR.Top, ClientR.Right, ClientR.Bottom);
    }
    TCanvas& Canvas = *FCanvas;
    Canvas.Handle = DC;
    DrawQuickBorderGDI(FBorderStyle, Canvas, WindowR, FBorderCol);
    // The canvas must let go of the DC before it is released.
    Canvas.Handle = nullptr;
    ReleaseDC(Wnd, DC);
}
