#pragma once
// Inside the window core: what painting shares with the layered-window calls.
#include "platform/win/WindowRecords.h"

namespace wincore {

// The back buffer of a top-level window, sized to it; table lock held.
TBackBuffer& BufferOfLocked(TWindow& Root);
// Shows the changed pixels of a top-level window unless LockWindowUpdate or WM_SETREDRAW holds
// them. Painted pixels of a window whose contents come from layered uploads are not shown;
// Upload shows them.
void PresentTopLevel(HWND Root, bool Upload);
// WM_SETREDRAW: off holds the window's painting and, for a top-level window, its presents.
void SetRedraw(HWND Wnd, bool On);
// WM_VN_PASSTHROUGH: the part of the window that lets clicks through.
void SetPassThrough(HWND Wnd, HRGN Rgn);

} // namespace wincore
