#pragma once
// A plain window of the desktop for the layered windows' tests, with the messages its procedure
// got while Log points somewhere.
#include <vector>

#include "platform/win/Messages.h"
#include "platform/win/WindowTree.h"

struct TPlainWindow {
    static inline std::vector<UINT>* Log = nullptr;
    static LRESULT Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        if (Log)
            Log->push_back(Msg);
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
    explicit TPlainWindow(DWORD Style, TRect R = {0, 0, 200, 200}, HWND Parent = nullptr)
    {
        static const bool Registered = RegisterClass(TWndClass{0, Proc, 0, 0, "LayeredTestPlainWindow"}) != 0;
        (void)Registered;
        Wnd = CreateWindowEx(0, "LayeredTestPlainWindow", u"", Style, R.Left, R.Top, R.Right - R.Left,
                             R.Bottom - R.Top, Parent, 0, nullptr, nullptr);
    }
    ~TPlainWindow() { DestroyWindow(Wnd); }
    TPlainWindow(const TPlainWindow&) = delete;
    TPlainWindow& operator=(const TPlainWindow&) = delete;
    HWND Wnd;
};
