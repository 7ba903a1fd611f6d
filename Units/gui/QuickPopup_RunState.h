#pragma once
// What the showing of a vector menu keeps for the whole process: there is one open menu at a
// time. For the menu's own sources only.
#include <climits>

#include "Units/gui/QuickPopup.h"
#include "platform/win/Hooks.h"

struct TPopupMenuRun {
    TQuickPopupMenu* Menu = nullptr; // the open one
    TControl* Bar = nullptr;         // the menu bar that opened it
    HWND BarWnd = nullptr;           // the bar's window, or its parent's for a windowless bar
    HWND ActiveWnd = nullptr;        // active when the menu opened
    TPoint LastMouse{INT_MAX, 0};
    HHOOK CallWndHook = 0, MouseHook = 0;
    // The first window holds the mouse capture for the whole menu: on the desktop that is the
    // pointer grab that brings clicks outside every window of ours.
    HWND GrabWnd = nullptr;
};
extern TPopupMenuRun PopupMenuRun;
