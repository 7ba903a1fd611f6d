#pragma once
// Windows of the x11 tests: each fills its client area with one colour and logs its input.
#include <mutex>
#include <vector>

#include "platform/win/DeviceContext.h"
#include "platform/win/WindowTree.h"

namespace x11test {

struct TInputSeen {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};
// Input and activation messages of every painted window, in order.
std::vector<TInputSeen> SeenInput();
void ForgetInput();
// Whether a message with these values was seen.
bool Saw(HWND Wnd, UINT Msg);
bool SawChar(HWND Wnd, char16_t Char);

class TPaintedWindow {
public:
    TPaintedWindow(COLORREF Color, TRect Rect, DWORD Style = WS_POPUP | WS_VISIBLE, DWORD ExStyle = 0,
                   HWND Owner = nullptr);
    ~TPaintedWindow();
    TPaintedWindow(const TPaintedWindow&) = delete;
    HWND Wnd = nullptr;
};

} // namespace x11test
