#pragma once
// Inside the window core: what painting shares with the layered-window calls.
#include "platform/win/WindowRecords.h"

namespace wincore {

// The back buffer of a top-level window, sized to it; table lock held.
TBackBuffer& BufferOfLocked(HWND RootWnd, TWindow& Root);
// Before the core changes pixels of a top-level window's back buffer: the backend may still be
// reading what was presented from it. A change that is shown as soon as its thread's paints are
// done (ShownSoon) needs no word unless presents are held or the contents come from uploads.
// Table lock held.
void PixelsChangingLocked(HWND RootWnd, const TWindow& Root, bool ShownSoon);
// Shows the changed pixels of a top-level window unless LockWindowUpdate or WM_SETREDRAW holds
// them. Painted pixels of a window whose contents come from layered uploads are not shown;
// Upload shows them.
void PresentTopLevel(HWND Root, bool Upload);
// WM_SETREDRAW: off holds the window's painting and, for a top-level window, its presents.
void SetRedraw(HWND Wnd, bool On);
// WM_VN_PASSTHROUGH: the part of the window that lets clicks through.
void SetPassThrough(HWND Wnd, HRGN Rgn);

} // namespace wincore
