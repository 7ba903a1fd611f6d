#pragma once
// Displays, their work areas and pixel densities, the system metrics and parameters the
// program reads, from the window backend.
#include "platform/win/WindowTree.h"

struct HMONITOR__;
using HMONITOR = HMONITOR__*; // nullptr is no display

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct TMonitorInfo {
    TRect rcMonitor;
    TRect rcWork;
    DWORD dwFlags = 0;
};

HMONITOR MonitorFromPoint(TPoint Point, DWORD Flags);
// The display that holds the largest part of the rectangle; an equal share goes to the first.
HMONITOR MonitorFromRect(const TRect& Rect, DWORD Flags);
HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags);
bool GetMonitorInfo(HMONITOR Monitor, TMonitorInfo& Info);
std::vector<HMONITOR> EnumDisplayMonitors();

constexpr int32_t MDT_EFFECTIVE_DPI = 0;
constexpr int32_t MDT_RAW_DPI = 2;
HRESULT GetDpiForMonitorOf(HMONITOR Monitor, int32_t Kind, UINT& X, UINT& Y); // E_INVALIDARG for a bad one

constexpr int32_t SM_CXVSCROLL = 3;
constexpr int32_t SM_CYCAPTION = 4;
constexpr int32_t SM_CXBORDER = 5;
constexpr int32_t SM_CYBORDER = 6;
constexpr int32_t SM_CXICON = 11;
constexpr int32_t SM_CYICON = 12;
constexpr int32_t SM_CXCURSOR = 13;
constexpr int32_t SM_CYCURSOR = 14;
constexpr int32_t SM_CXFULLSCREEN = 16;
constexpr int32_t SM_CYFULLSCREEN = 17;
constexpr int32_t SM_CXMIN = 28;
constexpr int32_t SM_CYMIN = 29;
constexpr int32_t SM_CXFRAME = 32;
constexpr int32_t SM_CYFRAME = 33;
constexpr int32_t SM_CXDOUBLECLK = 36;
constexpr int32_t SM_CYDOUBLECLK = 37;
constexpr int32_t SM_CXSMICON = 49;
constexpr int32_t SM_CYSMICON = 50;
constexpr int32_t SM_CXMAXTRACK = 59;
constexpr int32_t SM_CYMAXTRACK = 60;
constexpr int32_t SM_CXMAXIMIZED = 61;
constexpr int32_t SM_CYMAXIMIZED = 62;
constexpr int32_t SM_XVIRTUALSCREEN = 76;
constexpr int32_t SM_YVIRTUALSCREEN = 77;
constexpr int32_t SM_CXVIRTUALSCREEN = 78;
constexpr int32_t SM_CYVIRTUALSCREEN = 79;
constexpr int32_t SM_CMONITORS = 80;
constexpr int32_t SM_CXPADDEDBORDER = 92;
constexpr int32_t SM_TABLETPC = 86;
constexpr int32_t SM_DIGITIZER = 94;
constexpr int32_t SM_MAXIMUMTOUCHES = 95;
constexpr int32_t SM_CONVERTIBLESLATEMODE = 0x2003;

constexpr uint32_t NID_INTEGRATED_TOUCH = 0x01;
constexpr uint32_t NID_EXTERNAL_TOUCH = 0x02;
constexpr uint32_t NID_INTEGRATED_PEN = 0x04;
constexpr uint32_t NID_EXTERNAL_PEN = 0x08;
constexpr uint32_t NID_MULTI_INPUT = 0x40;
constexpr uint32_t NID_READY = 0x80;

constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETCURSORSHADOW = 0x101A;
// SPI_GETWORKAREA: Param is a TRect* (the primary display's work area); SPI_GETCURSORSHADOW:
// a BOOL*. False for other actions.
bool SystemParametersInfo(UINT Action, UINT UIParam, void* Param, UINT WinIni);

// The pixels per inch of the primary display, as the program uses them and as the panel has them.
UINT LogicalPixelsPerInch();
UINT RawPixelsPerInch();

// Moves the cursor as the user would: the window under it gets a mouse move.
bool SetCursorPos(int32_t X, int32_t Y);
// The rectangle the cursor is confined to: nothing confines it here, so the virtual screen.
bool GetClipCursor(TRect& Rect);
