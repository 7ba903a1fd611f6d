#pragma once
// The keyboard focus and the active window. Top-level windows are activated (WM_NCACTIVATE,
// WM_ACTIVATE, WM_ACTIVATEAPP when the program comes to the front), children take the focus;
// windows with WS_EX_NOACTIVATE are never activated by the core.
#include "platform/win/WindowTree.h"

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_KILLFOCUS to the old focus, WM_SETFOCUS to the new; the window's top-level window is
// activated first. nullptr takes the focus away. Returns the old focus, nullptr when refused.
HWND SetFocus(HWND Wnd);
HWND GetFocus();
HWND SetActiveWindow(HWND Wnd); // the previously active window
HWND GetActiveWindow();
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND Wnd);
