#pragma once
// Painting: every top-level and popup window keeps a back buffer, its child windows are
// rectangles of it. Invalid parts of windows collect in update regions; a thread gets WM_PAINT
// for them when nothing but timers waits, parents before children, and a top-level window's
// changed pixels are shown once its thread has handled its paints. Window DCs draw into the
// back buffer through the window's visible region.
#include "platform/win/DeviceContext.h"
#include "platform/win/Regions.h"
#include "platform/win/WindowTree.h"

constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_NCPAINT = 0x0085;
// Private to the window core: LParam is an HRGN (window coordinates, kept by the sender) of
// the part of the window that answers HTTRANSPARENT, nullptr for none. DefWindowProc keeps it,
// so that the desktop lets clicks there through to other programs too.
constexpr UINT WM_VN_PASSTHROUGH = 0x03F0;

struct TPaintStruct {
    HDC hdc = nullptr;
    BOOL fErase = 0; // the background still needs erasing
    TRect rcPaint;   // client coordinates
};

// WM_NCPAINT first when the frame is invalid, WM_ERASEBKGND when asked for; the DC is clipped
// to the invalid part of the client area, which becomes valid.
HDC BeginPaint(HWND Wnd, TPaintStruct& Paint);
bool EndPaint(HWND Wnd, const TPaintStruct& Paint);

// R in client coordinates; nullptr is the whole client area.
bool InvalidateRect(HWND Wnd, const TRect* R, bool Erase);
bool InvalidateRgn(HWND Wnd, HRGN Rgn, bool Erase);
bool ValidateRect(HWND Wnd, const TRect* R);
bool ValidateRgn(HWND Wnd, HRGN Rgn);
// The invalid part of the client area (client coordinates); Erase sends WM_ERASEBKGND for it
// when an erase waits.
int32_t GetUpdateRgn(HWND Wnd, HRGN Rgn, bool Erase);
bool GetUpdateRect(HWND Wnd, TRect* R, bool Erase);

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
// R and Rgn in client coordinates (both nullptr: the client area, with RDW_FRAME the whole
// window). Children follow unless RDW_NOCHILDREN, or the window has WS_CLIPCHILDREN and
// RDW_ALLCHILDREN is not given. RDW_UPDATENOW and RDW_ERASENOW paint before returning.
bool RedrawWindow(HWND Wnd, const TRect* R, HRGN Rgn, UINT Flags);
// Paints the window and its children now when they are invalid, and shows the result.
bool UpdateWindow(HWND Wnd);

constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
// Moves the client area's pixels within Scroll (nullptr: the client area) by (DX, DY), only
// onto Clip (nullptr: Scroll); the invalid part moves along. The uncovered area goes to Update
// and UpdateRect and, with SW_INVALIDATE, becomes invalid. Answers its kind.
int32_t ScrollWindowEx(HWND Wnd, int32_t DX, int32_t DY, const TRect* Scroll, const TRect* Clip, HRGN Update,
                       TRect* UpdateRect, UINT Flags);

// While a window is locked (one at a time), its top-level window paints but shows nothing;
// nullptr unlocks and shows what was held.
bool LockWindowUpdate(HWND Wnd);

// The window shows only Rgn (window coordinates), which the window core then owns; nullptr
// shows it whole. Clicks outside the shape miss the window.
int32_t SetWindowRgn(HWND Wnd, HRGN Rgn, bool Redraw);
int32_t GetWindowRgn(HWND Wnd, HRGN Rgn); // RGN_ERROR when the window has no shape

constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_INTERSECTUPDATE = 0x00000200;
constexpr DWORD DCX_USESTYLE = 0x00010000;
// A DC over the window's part of its back buffer: the client area, or with DCX_WINDOW the
// whole window. Its system region is the visible part; DCX_USESTYLE takes the clipping from
// the window's styles; Rgn (screen coordinates) is excluded or intersected; it becomes owned by
// the DC. Give it back with ReleaseDC, which shows what was drawn.
HDC GetDCEx(HWND Wnd, HRGN Rgn, DWORD Flags);
HDC GetDC(HWND Wnd);       // the client area, clipped as the styles say
HDC GetWindowDC(HWND Wnd); // the whole window
int32_t ReleaseDC(HWND Wnd, HDC DC);
// The DCs of GetDCEx and its forms not given back yet.
int32_t WindowDCsTaken();
