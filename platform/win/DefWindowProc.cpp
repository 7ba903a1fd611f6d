/*
 * Gives the default answer to window messages, for windows that do not handle them. It works out
 * frame and client geometry from the style bits, limits sizes, and turns some messages into
 * others: a finished position change into WM_MOVE and WM_SIZE, a press on the frame into
 * WM_SYSCOMMAND and from there into the move and size loop. Wheel, context menu and command
 * messages climb from child to parent. FrameOf serves both the client area calculation and the hit
 * test, so the two agree on where the frame lies.
 */
#include <algorithm>

#include "platform/win/Focus.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Monitors.h"
#include "platform/win/MoveSizeLoop.h"
#include "platform/win/PaintRecords.h"
#include "platform/win/Painting.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Touch.h"
#include "platform/win/WindowTree.h"
#include "platform/win/WindowRecords.h"

using namespace wincore;

namespace {

struct TFrame {
    int32_t Side = 0;    // left, right and bottom
    int32_t Caption = 0; // above the client area, inside the top side
    bool Sizing = false;
};

TFrame FrameOf(DWORD Style)
{
    TFrame F;
    if (Style & WS_THICKFRAME) {
        F.Side = FrameThickness;
        F.Sizing = true;
    } else if (Style & WS_BORDER)
        F.Side = 1;
    // WS_CAPTION is two bits, WS_BORDER among them, so both must be tested; a captioned window
    // without WS_THICKFRAME thus has a side of 1.
    if ((Style & WS_CAPTION) == WS_CAPTION)
        F.Caption = CaptionHeight;
    return F;
}

TRect ClientOf(const TRect& Window, DWORD Style)
{
    TFrame F = FrameOf(Style);
    TRect C{Window.Left + F.Side, Window.Top + F.Side + F.Caption, Window.Right - F.Side, Window.Bottom - F.Side};
    // A window smaller than its frame gets an empty client area instead of a negative one.
    C.Right = std::max(C.Right, C.Left);
    C.Bottom = std::max(C.Bottom, C.Top);
    return C;
}


LRESULT HitTest(HWND Wnd, TPoint P)
{
    TRect Window, Client;
    DWORD Style;
    if (!ScreenGeometry(Wnd, Window, Client, Style) || !PtInRect(Window, P))
        return HTNOWHERE;
    if (PtInRect(Client, P))
        return HTCLIENT;
    TFrame F = FrameOf(Style);
    if (F.Sizing) {
        bool Left = P.X < Window.Left + F.Side, Right = P.X >= Window.Right - F.Side;
        bool Top = P.Y < Window.Top + F.Side, Bottom = P.Y >= Window.Bottom - F.Side;
        if (Top)
            return Left ? HTTOPLEFT : Right ? HTTOPRIGHT : HTTOP;
        if (Bottom)
            return Left ? HTBOTTOMLEFT : Right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (Left)
            return HTLEFT;
        if (Right)
            return HTRIGHT;
    }
    // Without a sizing frame the top border also counts as caption, because everything above the
    // client area does.
    if (F.Caption && P.Y < Client.Top)
        return HTCAPTION;
    return HTBORDER;
}

int16_t AppCommandOf(WPARAM Key)
{
    switch (Key) {
    case VK_VOLUME_MUTE: return APPCOMMAND_VOLUME_MUTE;
    case VK_VOLUME_DOWN: return APPCOMMAND_VOLUME_DOWN;
    case VK_VOLUME_UP: return APPCOMMAND_VOLUME_UP;
    case VK_MEDIA_NEXT_TRACK: return APPCOMMAND_MEDIA_NEXTTRACK;
    case VK_MEDIA_PREV_TRACK: return APPCOMMAND_MEDIA_PREVIOUSTRACK;
    case VK_MEDIA_STOP: return APPCOMMAND_MEDIA_STOP;
    case VK_MEDIA_PLAY_PAUSE: return APPCOMMAND_MEDIA_PLAY_PAUSE;
    default: return 0;
    }
}

// Sent by a right click or the menu key (the controls' layer names it WM_CONTEXTMENU); a child
// that leaves it unhandled passes it to its parent.
constexpr UINT ContextMenuMessage = 0x007B;

// A child passes these to its parent.
LRESULT ToParent(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return SendToParentOfChild(Wnd, Msg, WParam, LParam).value_or(0);
}

void ClampToMinMax(HWND Wnd, TWindowPos& Pos)
{
    DWORD Style = DWORD(GetWindowLongPtr(Wnd, GWL_STYLE));
    if ((Pos.flags & SWP_NOSIZE) || (Style & WS_CHILD) || !(Style & (WS_THICKFRAME | WS_CAPTION)) ||
        IsIconic(Wnd) || IsZoomed(Wnd))
        return;
    const TMinMaxInfo MinMax = TrackingLimits(Wnd);
    // std::clamp needs a lower bound no greater than the upper one, and the window may have
    // answered with a maximum below its minimum. The minimum then wins: 300 and 200 give 300.
    Pos.cx = std::clamp(Pos.cx, MinMax.ptMinTrackSize.X, std::max(MinMax.ptMinTrackSize.X, MinMax.ptMaxTrackSize.X));
    Pos.cy = std::clamp(Pos.cy, MinMax.ptMinTrackSize.Y, std::max(MinMax.ptMinTrackSize.Y, MinMax.ptMaxTrackSize.Y));
}

LPARAM PackPoint(int32_t X, int32_t Y)
{
    // The cut to 16 bits keeps a negative X from spilling into the half that holds Y: (-5, 20)
    // packs to 0x0014FFFB.
    return LPARAM(uint32_t(uint16_t(X)) | (uint32_t(uint16_t(Y)) << 16));
}

} // namespace

namespace wincore {

TMinMaxInfo TrackingLimits(HWND Wnd)
{
    TMinMaxInfo MinMax;
    MinMax.ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    MinMax.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    // SendMessage returns after the window has answered, so the local's address stays good while
    // the window edits the limits in place.
    SendMessage(Wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&MinMax));
    return MinMax;
}

} // namespace wincore

LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_NCCREATE:
        return 1;
    case WM_NCCALCSIZE: {
        DWORD Style = DWORD(GetWindowLongPtr(Wnd, GWL_STYLE));
        TRect& R = NcCalcSizeRect(WParam, LParam);
        R = ClientOf(R, Style);
        return 0;
    }
    case WM_WINDOWPOSCHANGING:
        ClampToMinMax(Wnd, *reinterpret_cast<TWindowPos*>(LParam));
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const TWindowPos& Pos = *reinterpret_cast<const TWindowPos*>(LParam);
        TRect Client;
        GetClientRect(Wnd, Client);
        if (!(Pos.flags & SWP_NOCLIENTMOVE)) {
            TPoint Origin{0, 0};
            // A child's position is told relative to its parent's client area, any other window's
            // in screen coordinates.
            MapWindowPoints(Wnd, GetWindowLongPtr(Wnd, GWL_STYLE) & WS_CHILD ? GetParent(Wnd) : nullptr, &Origin, 1);
            SendMessage(Wnd, WM_MOVE, 0, PackPoint(Origin.X, Origin.Y));
        }
        // A changed frame reports the size even when the client size stayed the same.
        if (!(Pos.flags & SWP_NOCLIENTSIZE) || (Pos.flags & SWP_FRAMECHANGED))
            SendMessage(Wnd, WM_SIZE, SizeKindOf(Wnd), PackPoint(Client.Right, Client.Bottom));
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(Wnd);
        return 0;
    case WM_PAINT: {
        TPaintStruct Paint;
        // In Win32 this pair validates the update region; without it WM_PAINT would keep coming.
        BeginPaint(Wnd, Paint);
        EndPaint(Wnd, Paint);
        return 0;
    }
    case WM_SETREDRAW:
        SetRedraw(Wnd, WParam != 0);
        return 0;
    case WM_VN_PASSTHROUGH:
        SetPassThrough(Wnd, reinterpret_cast<HRGN>(LParam));
        return 0;
    case WM_NCHITTEST:
        // Casting each half to int16_t restores the sign, so 0xFFFB is -5, a point left of the
        // primary monitor.
        return HitTest(Wnd, TPoint{int16_t(LParam & 0xFFFF), int16_t((LParam >> 16) & 0xFFFF)});
    case WM_MOUSEACTIVATE: {
        LRESULT Parent = ToParent(Wnd, Msg, WParam, LParam);
        return Parent ? Parent : MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
        uintptr_t ClassCursor = 0;
        // The parent has the first say, and a nonzero answer keeps this window from setting a
        // cursor.
        if (SendToParentOfChild(Wnd, Msg, WParam, LParam, &ClassCursor).value_or(0))
            return 1;
        int16_t Hit = int16_t(LParam & 0xFFFF);
        if (Hit == HTCLIENT && ClassCursor) {
            SetCursor(ClassCursor);
            return 1;
        }
        if (Hit != HTCLIENT)
            SetCursor(IDC_ARROW);
        return 0;
    }
    case WM_RBUTTONUP: {
        // The right click's release asks for the context menu, at the pointer on the screen.
        TPoint At{int16_t(LParam & 0xFFFF), int16_t((LParam >> 16) & 0xFFFF)};
        ClientToScreen(Wnd, At);
        SendMessage(Wnd, ContextMenuMessage, reinterpret_cast<WPARAM>(Wnd), PackPoint(At.X, At.Y));
        return 0;
    }
    case ContextMenuMessage:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_APPCOMMAND:
        return ToParent(Wnd, Msg, WParam, LParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Zero is no command. The message goes to this window first and, unhandled, climbs through
        // the parents by way of the case above.
        if (int16_t Command = AppCommandOf(WParam))
            SendMessage(Wnd, WM_APPCOMMAND, reinterpret_cast<WPARAM>(Wnd),
                        LPARAM(uint32_t(uint16_t(Command) | FAPPCOMMAND_KEY) << 16));
        return 0;
    case WM_ACTIVATE:
        if ((WParam & 0xFFFF) != WA_INACTIVE && !IsIconic(Wnd))
            SetFocus(Wnd);
        return 0;
    case WM_NCACTIVATE:
        return 1;
    case WM_TOUCH:
        // A window that passes the message on leaves its handle to be closed here.
        CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(LParam));
        return 0;
    case WM_NCLBUTTONDOWN: {
        // The sizing hit codes and the WMSZ codes run in the same order: in Win32 numbers
        // HTTOPLEFT, 13, becomes 13 - 10 + 1 = 4, WMSZ_TOPLEFT.
        const LRESULT Hit = LRESULT(WParam);
        if (Hit == HTCAPTION)
            SendMessage(Wnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, LParam);
        else if (Hit >= HTLEFT && Hit <= HTBOTTOMRIGHT)
            SendMessage(Wnd, WM_SYSCOMMAND, SC_SIZE | WPARAM(Hit - HTLEFT + WMSZ_LEFT), LParam);
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits carry the caption or edge code and are masked off to compare the
        // command; the loop gets WParam whole.
        if ((WParam & 0xFFF0) == SC_MOVE || (WParam & 0xFFF0) == SC_SIZE)
            RunMoveSizeLoop(Wnd, WParam, TPoint{int16_t(LParam & 0xFFFF), int16_t((LParam >> 16) & 0xFFFF)});
        return 0;
    case WM_TOUCHHITTESTING: {
        const TTouchHitTestingInput& Input = *reinterpret_cast<const TTouchHitTestingInput*>(LParam);
        TRect Client;
        GetClientRect(Wnd, Client);
        TPoint Origin{0, 0};
        ClientToScreen(Wnd, Origin);
        TTouchHitTestingProximityEvaluation E;
        EvaluateProximityToRect(MovedRect(Client, Origin.X, Origin.Y), Input, E);
        return PackTouchHitTestingProximityEvaluation(Input, E);
    }
    case WM_GESTURE:
        CloseGestureInfoHandle(reinterpret_cast<HGESTUREINFO>(LParam));
        return 0;
    default:
        return 0;
    }
}
