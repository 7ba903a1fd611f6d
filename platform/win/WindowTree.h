#pragma once
// Windows with classes, styles, a parent and an owner; the tree of child windows and the
// z-order of windows; moving, sizing, showing and enabling them with the messages that tell
// their procedures, one at a time or in deferred batches applied as one.
#include <optional>
#include <string>

#include "platform/win/Input.h"
#include "platform/win/Messages.h"

using ATOM = uint16_t;
using LONG_PTR = intptr_t;
using HMENU = uintptr_t; // a child window's id
using HINSTANCE = void*;

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCACTIVATE = 0x0086;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// The core repaints a resized window whole; the redraw styles say so for the classes that rely
// on it.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

constexpr int32_t CW_USEDEFAULT = int32_t(0x80000000);
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(intptr_t(-3));
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(intptr_t(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t(-2));

constexpr int32_t GWL_EXSTYLE = -20;
constexpr int32_t GWL_STYLE = -16;
constexpr int32_t GWLP_ID = -12;
constexpr int32_t GWLP_HWNDPARENT = -8; // the owner of a top-level window
constexpr int32_t GWLP_USERDATA = -21;

struct TWndClass {
    UINT style = 0;
    TWndProc lpfnWndProc;
    int32_t cbWndExtra = 0;
    HCURSOR hCursor = 0;
    std::string lpszClassName;
};

struct TCreateStruct {
    void* lpCreateParams = nullptr;
    HMENU hMenu = 0;
    HWND hwndParent = nullptr;
    int32_t cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    std::u16string lpszName;
    std::string lpszClass;
    DWORD dwExStyle = 0;
};

ATOM RegisterClass(const TWndClass& Class); // 0 when the name is taken or the procedure missing
bool UnregisterClass(const std::string& ClassName);
bool GetClassInfo(const std::string& ClassName, TWndClass& Class);

// The frontmost top-level window of the class (and, when given, exactly that title) among the
// process's windows. Without a title and with no such window here, another process of the user
// that published a window of the class (PublicWindows.h) answers with a proxy handle; nullptr
// when neither has one.
HWND FindWindow(const std::string& ClassName, const std::optional<std::u16string>& WindowName = std::nullopt);

// WM_NCCREATE (FALSE refuses), WM_NCCALCSIZE, WM_CREATE (-1 refuses), WM_SIZE and WM_MOVE go
// to the class procedure; WS_VISIBLE shows the window at the end. Parent HWND_MESSAGE makes a
// message-only window; a parent without WS_CHILD is the owner.
HWND CreateWindowEx(DWORD ExStyle, const std::string& ClassName, const std::u16string& WindowName,
                    DWORD Style, int32_t X, int32_t Y, int32_t Width, int32_t Height, HWND Parent,
                    HMENU Menu, HINSTANCE Instance, void* Param);
// Replaces the window's procedure; the old one is returned for chaining.
TWndProc SubclassWindow(HWND Wnd, TWndProc Proc);
LRESULT CallWindowProc(const TWndProc& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// GWL_STYLE, GWL_EXSTYLE, GWLP_ID, GWLP_USERDATA, GWLP_HWNDPARENT or a byte offset into the
// class's extra bytes (a multiple of the pointer size). Set returns the previous value;
// style changes take effect at the next SetWindowPos with SWP_FRAMECHANGED.
LONG_PTR GetWindowLongPtr(HWND Wnd, int32_t Index);
LONG_PTR SetWindowLongPtr(HWND Wnd, int32_t Index, LONG_PTR Value);
std::string GetClassName(HWND Wnd);
std::u16string GetWindowText(HWND Wnd);
bool SetWindowText(HWND Wnd, const std::u16string& Text);

constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4,
               GW_CHILD = 5;
HWND GetParent(HWND Wnd); // the parent of a child, else the owner
HWND SetParent(HWND Wnd, HWND NewParent);
HWND GetWindow(HWND Wnd, UINT Cmd); // GW_HWNDNEXT is the next window below
HWND GetAncestorRoot(HWND Wnd);      // the top-level window of a child
HWND GetTopWindow(HWND Parent);      // nullptr parent: the top-level windows
bool IsChild(HWND Parent, HWND Wnd);
bool IsWindowVisible(HWND Wnd); // the window and all its parents
bool IsWindowEnabled(HWND Wnd);
bool IsIconic(HWND Wnd);
// True when the calling thread made the window, so its messages are handled here.
bool IsThreadWindow(HWND Wnd);
bool IsZoomed(HWND Wnd);

bool GetWindowRect(HWND Wnd, TRect& Rect); // screen coordinates
bool GetClientRect(HWND Wnd, TRect& Rect); // (0, 0, width, height)
bool ClientToScreen(HWND Wnd, TPoint& Point);
bool ScreenToClient(HWND Wnd, TPoint& Point);
// Converts points from one window's client coordinates to another's; nullptr is the screen.
void MapWindowPoints(HWND From, HWND To, TPoint* Points, UINT Count);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
// Flags the core adds to the record of WM_WINDOWPOSCHANGED when nothing moved or sized.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;

struct TWindowPos {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    UINT flags = 0;
};

struct TMinMaxInfo {
    TPoint ptReserved;
    TPoint ptMaxSize;
    TPoint ptMaxPosition;
    TPoint ptMinTrackSize;
    TPoint ptMaxTrackSize;
};

// WM_NCCALCSIZE with WParam TRUE: rgrc[0] holds the new window rectangle and becomes the new
// client rectangle; rgrc[1] and rgrc[2] hold the old window and client rectangles.
struct TNcCalcSizeParams {
    TRect rgrc[3];
    TWindowPos* lppos = nullptr;
};
// The rectangle a WM_NCCALCSIZE handler turns from window into client area, in either form.
inline TRect& NcCalcSizeRect(WPARAM WParam, LPARAM LParam)
{
    return WParam ? reinterpret_cast<TNcCalcSizeParams*>(LParam)->rgrc[0] : *reinterpret_cast<TRect*>(LParam);
}

// WM_WINDOWPOSCHANGING (the handler may change the record, the change is applied), the move,
// size and z-order, WM_NCCALCSIZE on a size or SWP_FRAMECHANGED, then WM_WINDOWPOSCHANGED,
// whose default handling sends WM_MOVE and WM_SIZE. Without SWP_NOACTIVATE a shown top-level
// window is activated. A top-level window placed behind another joins its band (topmost or
// not); HWND_BOTTOM makes it an ordinary one.
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int32_t X, int32_t Y, int32_t Width, int32_t Height, UINT Flags);
bool MoveWindow(HWND Wnd, int32_t X, int32_t Y, int32_t Width, int32_t Height, bool Repaint);
bool BringWindowToTop(HWND Wnd);

struct TDeferredPositions;
using HDWP = TDeferredPositions*;
// A batch: every WM_WINDOWPOSCHANGING first, the changes at once, then every
// WM_WINDOWPOSCHANGED. A failing DeferWindowPos frees the batch and returns nullptr.
HDWP BeginDeferWindowPos(int32_t Count);
HDWP DeferWindowPos(HDWP Batch, HWND Wnd, HWND InsertAfter, int32_t X, int32_t Y, int32_t Width,
                    int32_t Height, UINT Flags);
bool EndDeferWindowPos(HDWP Batch);

constexpr int32_t SW_HIDE = 0;
constexpr int32_t SW_SHOWNORMAL = 1;
constexpr int32_t SW_NORMAL = 1;
constexpr int32_t SW_SHOWMINIMIZED = 2;
constexpr int32_t SW_SHOWMAXIMIZED = 3;
constexpr int32_t SW_MAXIMIZE = 3;
constexpr int32_t SW_SHOWNOACTIVATE = 4;
constexpr int32_t SW_SHOW = 5;
constexpr int32_t SW_MINIMIZE = 6;
constexpr int32_t SW_SHOWMINNOACTIVE = 7;
constexpr int32_t SW_SHOWNA = 8;
constexpr int32_t SW_RESTORE = 9;
constexpr int32_t SW_SHOWDEFAULT = 10;
// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;

// True when the window was visible before.
bool ShowWindow(HWND Wnd, int32_t Command);

constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;
// Positions in screen coordinates.
struct TWindowPlacement {
    UINT flags = 0;
    UINT showCmd = 0;
    TPoint ptMinPosition;
    TPoint ptMaxPosition;
    TRect rcNormalPosition;
};
bool GetWindowPlacement(HWND Wnd, TWindowPlacement& Placement);
bool SetWindowPlacement(HWND Wnd, const TWindowPlacement& Placement);

// WM_ENABLE on a change; a disabled window loses the focus. True when it was disabled before.
bool EnableWindow(HWND Wnd, bool Enable);

// The default size of a frame's parts, also the metrics SM_CXFRAME and SM_CYCAPTION.
constexpr int32_t FrameThickness = 4;
constexpr int32_t CaptionHeight = 23;
// Where a minimised window goes.
constexpr int32_t MinimizedPosition = -32000;
