#pragma once
// Child windows that the desktop shows as windows of their own inside their top-level window's,
// for another program to draw into (a plugin's editor). The core's child windows are painted
// into their top-level's back buffer; these are placed by the backend where the child stands,
// above what the top-level paints, each time the top-level is shown anew. Without a desktop
// they stay virtual and have no native handle.
#include "platform/win/WinTypes.h"

void MakeNativeChildWindow(HWND Wnd);
bool IsNativeChildWindow(HWND Wnd);
// The core, after presenting Root: its native children to where they stand now, and those that
// are gone forgotten.
void PlaceNativeChildren(HWND Root);
