#pragma once
// Inside the window core: handles that stand for a window another process published
// (PublicWindows.h). Each call on one is a connection of its own to the owner's socket: one
// request, one answer.
#include <string>

#include "platform/win/WinTypes.h"

namespace wincore {

// A proxy for the class's published window when its owner answers, else nullptr. One handle a
// class, for as long as its owner answers.
HWND FindPublishedWindow(const std::string& ClassName);
bool IsProxyWindow(HWND Wnd);
// A live proxy: its owner answered the last time it was asked.
bool IsLiveProxy(HWND Wnd);
// WM_COPYDATA and registered messages; set the last error (PublicWindows.h).
LRESULT SendToProxy(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Asks the owner to restore its window and bring it to the user; true when it did. WasVisible
// gets whether the window was visible before.
bool PresentProxy(HWND Wnd, bool& WasVisible);

} // namespace wincore
