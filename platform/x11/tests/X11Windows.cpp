/*
 * Makes windows of one plain colour and records the input and activation messages they receive, so
 * that a test can ask later what arrived. The window procedure appends to one log shared by the
 * windows of this class and paints from the colour kept in each window's user data. A mutex guards
 * the log, and the queries search a copy taken under it.
 */
#include "platform/x11/tests/X11Windows.h"

#include "platform/win/Focus.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"
#include "platform/win/Touch.h"

namespace x11test {

namespace {

struct TInputLog {
    std::mutex Lock;
    std::vector<TInputSeen> Seen;
};

TInputLog& Log()
{
    static TInputLog L;
    return L;
}

bool IsLogged(UINT Msg)
{
    // WM_CHAR lies between WM_KEYDOWN and WM_KEYLAST, which is what lets SawChar find it.
    return (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) || (Msg >= WM_KEYDOWN && Msg <= WM_KEYLAST) ||
           Msg == WM_ACTIVATE || Msg == WM_SETFOCUS || Msg == WM_KILLFOCUS || Msg == WM_APPCOMMAND || Msg == WM_TOUCH;
}

LRESULT PaintedProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Logging does not consume the message: it still goes on to the default handling below.
    if (IsLogged(Msg)) {
        std::lock_guard<std::mutex> Guard(Log().Lock);
        Log().Seen.push_back({Wnd, Msg, WParam, LParam});
    }
    if (Msg == WM_PAINT) {
        TPaintStruct P;
        HDC DC = BeginPaint(Wnd, P);
        HBRUSH Brush = CreateSolidBrush(COLORREF(GetWindowLongPtr(Wnd, GWLP_USERDATA)));
        TRect Client;
        GetClientRect(Wnd, Client);
        FillRect(DC, Client, Brush);
        DeleteObject(Brush);
        EndPaint(Wnd, P);
        return 0;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

const std::string& PaintedClass()
{
    // Registered once, when the first window is made; CS_DBLCLKS makes a quick second press arrive
    // as a double-click message.
    static const std::string Name = [] {
        RegisterClass(TWndClass{CS_DBLCLKS, PaintedProc, 0, 0, "X11Painted"});
        return std::string("X11Painted");
    }();
    return Name;
}

} // namespace

std::vector<TInputSeen> SeenInput()
{
    std::lock_guard<std::mutex> Guard(Log().Lock);
    return Log().Seen;
}

void ForgetInput()
{
    std::lock_guard<std::mutex> Guard(Log().Lock);
    Log().Seen.clear();
}

bool Saw(HWND Wnd, UINT Msg)
{
    for (const TInputSeen& S : SeenInput())
        if (S.Wnd == Wnd && S.Msg == Msg)
            return true;
    return false;
}

bool SawChar(HWND Wnd, char16_t Char)
{
    for (const TInputSeen& S : SeenInput())
        if (S.Wnd == Wnd && S.Msg == WM_CHAR && S.WParam == WPARAM(Char))
            return true;
    return false;
}

TPaintedWindow::TPaintedWindow(COLORREF Color, TRect R, DWORD Style, DWORD ExStyle, HWND Owner)
{
    // Created hidden even when WS_VISIBLE is asked for: the colour has to be in the user data
    // before the first paint, which would otherwise read 0, black.
    Wnd = CreateWindowEx(ExStyle, PaintedClass(), u"", Style & ~WS_VISIBLE, R.Left, R.Top, R.Right - R.Left,
                         R.Bottom - R.Top, Owner, 0, nullptr, nullptr);
    SetWindowLongPtr(Wnd, GWLP_USERDATA, LONG_PTR(Color));
    if (Style & WS_VISIBLE)
        ShowWindow(Wnd, (ExStyle & WS_EX_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    UpdateWindow(Wnd);
}

TPaintedWindow::~TPaintedWindow()
{
    DestroyWindow(Wnd);
}

} // namespace x11test
