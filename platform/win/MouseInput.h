#pragma once
// Mouse input as the window core routes it: WM_NCHITTEST decides which window and which part
// of it is under the pointer, client parts get client messages and the others WM_NC* ones;
// the core makes double clicks for classes with CS_DBLCLKS, sends WM_SETCURSOR and
// WM_MOUSEACTIVATE, and keeps the capture.
#include "platform/win/WindowTree.h"

constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
constexpr UINT WM_NCXBUTTONDOWN = 0x00AB;
constexpr UINT WM_NCXBUTTONUP = 0x00AC;
constexpr UINT WM_NCXBUTTONDBLCLK = 0x00AD;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_NCMOUSEHOVER = 0x02A0;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
constexpr UINT WM_MOUSELEAVE = 0x02A3;

constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;

constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;

constexpr uint16_t VK_LBUTTON = 0x01;
constexpr uint16_t VK_RBUTTON = 0x02;
constexpr uint16_t VK_MBUTTON = 0x04;
constexpr uint16_t VK_XBUTTON1 = 0x05;
constexpr uint16_t VK_XBUTTON2 = 0x06;

constexpr int32_t WHEEL_DELTA = 120;

// Marks in GetMessageExtraInfo of mouse messages made from pen or touch input.
constexpr LPARAM MI_WP_SIGNATURE = 0xFF515700;
constexpr LPARAM SIGNATURE_MASK = 0xFFFFFF00;
constexpr LPARAM MI_TOUCH_FLAG = 0x80;
// A pen's button is held; the low bits carry no pointer id here, so one of them says so.
constexpr LPARAM MI_PEN_BUTTON_FLAG = 0x01;
inline bool IsPenOrTouchMessage(LPARAM ExtraInfo) { return (ExtraInfo & SIGNATURE_MASK) == MI_WP_SIGNATURE; }
inline bool IsTouchMessage(LPARAM ExtraInfo) { return IsPenOrTouchMessage(ExtraInfo) && (ExtraInfo & MI_TOUCH_FLAG); }
inline bool IsPenButtonMessage(LPARAM ExtraInfo)
{
    return IsPenOrTouchMessage(ExtraInfo) && !IsTouchMessage(ExtraInfo) && (ExtraInfo & MI_PEN_BUTTON_FLAG);
}

// The capture gets every mouse message as client input; a window that loses it gets
// WM_CAPTURECHANGED once, with the new capture in LParam.
HWND SetCapture(HWND Wnd); // the old capture
bool ReleaseCapture();
HWND GetCapture();

UINT GetDoubleClickTime();           // 500 ms
bool SetDoubleClickTime(UINT Milliseconds);

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
constexpr DWORD DefaultHoverTime = 400; // ms
constexpr int32_t HoverWidth = 4, HoverHeight = 4;
struct TTrackMouseEvent {
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = HOVER_DEFAULT;
};
// TME_LEAVE: WM_MOUSELEAVE (WM_NCMOUSELEAVE with TME_NONCLIENT) once the pointer leaves the
// window's client area (or its frame); at once when the pointer is not over it.
// TME_HOVER: WM_MOUSEHOVER (WM_NCMOUSEHOVER) once the pointer has rested for dwHoverTime
// within a HoverWidth x HoverHeight rectangle over the window; once, or not at all when the
// pointer leaves first. TME_CANCEL ends what the flags name.
bool TrackMouseEvent(TTrackMouseEvent& Track);

// The deepest visible, enabled window under a screen point by rectangles alone.
HWND WindowFromPoint(TPoint Screen);
