/*
 * Drags a window or one of its edges in a nested message loop while the left button is held. Each
 * pointer move yields a rectangle computed from the starting one, a message lets the window's
 * handler alter it, and the result is applied. The capture ties it together: the loop goes on only
 * as long as the window still has it.
 */
#include "platform/win/MoveSizeLoop.h"

#include <algorithm>

#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowRecords.h"

using namespace wincore;

namespace {

bool IsMouseInput(UINT M)
{
    return (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) || (M >= WM_NCMOUSEMOVE && M <= WM_NCXBUTTONDBLCLK);
}

bool LeftSide(WPARAM Edge) { return Edge == WMSZ_LEFT || Edge == WMSZ_TOPLEFT || Edge == WMSZ_BOTTOMLEFT; }
bool RightSide(WPARAM Edge) { return Edge == WMSZ_RIGHT || Edge == WMSZ_TOPRIGHT || Edge == WMSZ_BOTTOMRIGHT; }
bool TopSide(WPARAM Edge) { return Edge == WMSZ_TOP || Edge == WMSZ_TOPLEFT || Edge == WMSZ_TOPRIGHT; }
bool BottomSide(WPARAM Edge) { return Edge == WMSZ_BOTTOM || Edge == WMSZ_BOTTOMLEFT || Edge == WMSZ_BOTTOMRIGHT; }

// The rectangle the pointer asks for: moved whole, or its dragged edges moved within the
// tracking limits.
TRect Proposed(const TRect& From, WPARAM Edge, int32_t DX, int32_t DY, const TMinMaxInfo& Limits)
{
    // Zero stands for a move, which keeps the size and so skips the limits.
    if (!Edge)
        return {From.Left + DX, From.Top + DY, From.Right + DX, From.Bottom + DY};
    TRect R = From;
    if (LeftSide(Edge))
        R.Left += DX;
    if (RightSide(Edge))
        R.Right += DX;
    if (TopSide(Edge))
        R.Top += DY;
    if (BottomSide(Edge))
        R.Bottom += DY;
    // The maximum is raised to the minimum if the two conflict, because std::clamp needs ordered
    // bounds. Pulling the left edge of a 300 to 500 span right by 150 leaves 50; with a minimum of
    // 100 that becomes 100.
    const int32_t W = std::clamp(R.Right - R.Left, Limits.ptMinTrackSize.X, std::max(Limits.ptMinTrackSize.X, Limits.ptMaxTrackSize.X));
    const int32_t H = std::clamp(R.Bottom - R.Top, Limits.ptMinTrackSize.Y, std::max(Limits.ptMinTrackSize.Y, Limits.ptMaxTrackSize.Y));
    // The side opposite the dragged one stays fixed, so in that example the left edge stops at 500
    // - 100 = 400.
    if (LeftSide(Edge))
        R.Left = R.Right - W;
    else
        R.Right = R.Left + W;
    if (TopSide(Edge))
        R.Top = R.Bottom - H;
    else
        R.Bottom = R.Top + H;
    return R;
}

// Screen rectangle to the window's place: its parent's client coordinates for a child.
void Place(HWND Wnd, TRect R)
{
    if (HWND Parent = ParentOfChild(Wnd)) {
        TPoint Corner{R.Left, R.Top};
        ScreenToClient(Parent, Corner);
        R = {Corner.X, Corner.Y, Corner.X + R.Right - R.Left, Corner.Y + R.Bottom - R.Top};
    }
    SetWindowPos(Wnd, nullptr, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

namespace wincore {

void RunMoveSizeLoop(HWND Wnd, WPARAM Command, TPoint Start)
{
    TRect From;
    // Without the button held there is nothing to follow.
    if (IsZoomed(Wnd) || IsIconic(Wnd) || GetKeyState(VK_LBUTTON) >= 0 || !GetWindowRect(Wnd, From))
        return;
    // The low four bits hold the edge: 0xF008 gives WMSZ_BOTTOMRIGHT, while SC_MOVE gives 0.
    const WPARAM Edge = (Command & 0xFFF0) == SC_SIZE ? Command & 0xF : 0;
    const TMinMaxInfo Limits = TrackingLimits(Wnd);
    SendMessage(Wnd, WM_ENTERSIZEMOVE, 0, 0);
    SetCapture(Wnd);
    TMsg Msg;
    bool Quit = false;
    for (;;) {
        if (GetCapture() != Wnd)
            break;
        if (!GetMessage(Msg, nullptr, 0, 0)) {
            Quit = true;
            break;
        }
        if (Msg.message == WM_MOUSEMOVE && Msg.hwnd == Wnd) {
            // Measured from the press, not from the previous move, so that clamping and handler
            // changes do not add up.
            TRect R = Proposed(From, Edge, Msg.pt.X - Start.X, Msg.pt.Y - Start.Y, Limits);
            SendMessage(Wnd, Edge ? WM_SIZING : WM_MOVING, Edge, reinterpret_cast<LPARAM>(&R));
            Place(Wnd, R);
        } else if (Msg.message == WM_LBUTTONUP || Msg.message == WM_NCLBUTTONUP) {
            break; // taken by the loop, as the press was
        } else if (Msg.message == WM_KEYDOWN && (Msg.wParam == VK_ESCAPE || Msg.wParam == VK_RETURN)) {
            if (Msg.wParam == VK_ESCAPE)
                Place(Wnd, From);
            break;
        } else if (!IsMouseInput(Msg.message)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
    }
    if (GetCapture() == Wnd)
        ReleaseCapture();
    SendMessage(Wnd, WM_EXITSIZEMOVE, 0, 0);
    // The loop has consumed the quit message; posting it again with its exit code lets the outer
    // loop end too.
    if (Quit)
        PostQuitMessage(int32_t(Msg.wParam));
}

} // namespace wincore
