/*
 * Answers where displays lie, how dense they are and how large screen elements measure, and places
 * the cursor. The display list is fetched from the window backend on each call and not kept here,
 * so a handle is only a place in that list and may mean another display once the list changes.
 * Place 0 is treated as the primary display, and code that reads it directly needs a list that is
 * not empty. Lookups by window reduce to a rectangle; points and rectangles are matched against
 * the display areas, and the caller's flag decides when none matches.
 */
#include "platform/win/Monitors.h"

#include <algorithm>

#include "platform/win/InputFeed.h"
#include "platform/win/WindowBackend.h"

namespace {

// Handles are the display's place in the backend's list, counted from 1.
HMONITOR HandleOf(size_t Index)
{
    // The added 1 keeps the first display's handle apart from nullptr, which means no display.
    return reinterpret_cast<HMONITOR>(Index + 1);
}

bool IndexOf(HMONITOR Monitor, const std::vector<TMonitorDesc>& All, size_t& Index)
{
    // For nullptr this wraps to the largest size_t. Index is written even on failure, so callers
    // may use it only after true.
    Index = reinterpret_cast<uintptr_t>(Monitor) - 1;
    return Monitor && Index < All.size();
}

// Zero inside R, otherwise measured to the nearest pixel within it. Right and Bottom are
// exclusive: with R from 0 to 1920, X = 1920 is 1 away and X = -5 is 5 away.
int64_t DistanceSquared(const TRect& R, TPoint P)
{
    int64_t DX = P.X < R.Left ? R.Left - P.X : P.X >= R.Right ? P.X - (R.Right - 1) : 0;
    int64_t DY = P.Y < R.Top ? R.Top - P.Y : P.Y >= R.Bottom ? P.Y - (R.Bottom - 1) : 0;
    return DX * DX + DY * DY;
}

int64_t Overlap(const TRect& A, const TRect& B)
{
    int64_t W = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
    int64_t H = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
    // Both sides must be positive: rectangles apart in both directions, say W = -10 and H = -20,
    // would otherwise yield an overlap of 200.
    return W > 0 && H > 0 ? W * H : 0;
}

HMONITOR Fallback(const std::vector<TMonitorDesc>& All, TPoint Near, DWORD Flags)
{
    if (Flags == MONITOR_DEFAULTTOPRIMARY)
        return HandleOf(0);
    // MONITOR_DEFAULTTONULL and unknown flags both end here.
    if (Flags != MONITOR_DEFAULTTONEAREST)
        return nullptr;
    size_t Best = 0;
    // The strict comparison keeps the earlier display when two are equally near.
    for (size_t I = 1; I < All.size(); ++I)
        if (DistanceSquared(All[I].Area, Near) < DistanceSquared(All[Best].Area, Near))
            Best = I;
    return HandleOf(Best);
}

TRect VirtualScreen(const std::vector<TMonitorDesc>& All)
{
    // Starting from a real display rather than an empty rectangle keeps the origin out of the
    // result unless a display reaches it.
    TRect V = All[0].Area;
    for (const TMonitorDesc& M : All) {
        V.Left = std::min(V.Left, M.Area.Left);
        V.Top = std::min(V.Top, M.Area.Top);
        V.Right = std::max(V.Right, M.Area.Right);
        V.Bottom = std::max(V.Bottom, M.Area.Bottom);
    }
    return V;
}

} // namespace

HMONITOR MonitorFromPoint(TPoint Point, DWORD Flags)
{
    std::vector<TMonitorDesc> All = WindowBackend().Monitors();
    for (size_t I = 0; I < All.size(); ++I)
        if (PtInRect(All[I].Area, Point))
            return HandleOf(I);
    return Fallback(All, Point, Flags);
}

HMONITOR MonitorFromRect(const TRect& Rect, DWORD Flags)
{
    std::vector<TMonitorDesc> All = WindowBackend().Monitors();
    size_t Best = 0;
    int64_t BestArea = 0;
    for (size_t I = 0; I < All.size(); ++I)
        if (int64_t A = Overlap(All[I].Area, Rect); A > BestArea) {
            Best = I;
            BestArea = A;
        }
    if (BestArea > 0)
        return HandleOf(Best);
    // Reached also by an empty rectangle lying on a display, since its overlap is 0; its centre
    // then finds that display under MONITOR_DEFAULTTONEAREST.
    return Fallback(All, TPoint{(Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2}, Flags);
}

HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags)
{
    TRect R;
    // Without a rectangle there is no position to measure from, so even MONITOR_DEFAULTTONEAREST
    // gives the primary display.
    if (!GetWindowRect(Wnd, R))
        return Flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(0);
    // A minimized window is judged by the place it occupies when restored.
    if (IsIconic(Wnd)) {
        TWindowPlacement P;
        GetWindowPlacement(Wnd, P);
        R = P.rcNormalPosition;
    }
    return MonitorFromRect(R, Flags);
}

bool GetMonitorInfo(HMONITOR Monitor, TMonitorInfo& Info)
{
    std::vector<TMonitorDesc> All = WindowBackend().Monitors();
    size_t I;
    // A bad handle leaves Info untouched.
    if (!IndexOf(Monitor, All, I))
        return false;
    Info.rcMonitor = All[I].Area;
    Info.rcWork = All[I].Work;
    Info.dwFlags = I == 0 ? MONITORINFOF_PRIMARY : 0;
    return true;
}

std::vector<HMONITOR> EnumDisplayMonitors()
{
    std::vector<HMONITOR> Handles;
    for (size_t I = 0; I < WindowBackend().Monitors().size(); ++I)
        Handles.push_back(HandleOf(I));
    return Handles;
}

HRESULT GetDpiForMonitorOf(HMONITOR Monitor, int32_t Kind, UINT& X, UINT& Y)
{
    std::vector<TMonitorDesc> All = WindowBackend().Monitors();
    size_t I;
    if (!IndexOf(Monitor, All, I) || (Kind != MDT_EFFECTIVE_DPI && Kind != MDT_RAW_DPI))
        return E_INVALIDARG;
    X = Y = Kind == MDT_RAW_DPI ? All[I].RawPpi : All[I].Ppi;
    return S_OK;
}

// Unknown indexes give 0, which callers cannot tell from a metric that really is 0, such as
// SM_CXPADDEDBORDER.
int32_t GetSystemMetrics(int32_t Index)
{
    TWindowBackend& B = WindowBackend();
    std::vector<TMonitorDesc> All = B.Monitors();
    const TMonitorDesc& Primary = All[0];
    TRect Virtual = VirtualScreen(All);
    switch (Index) {
    case SM_CXSCREEN: return Primary.Area.Right - Primary.Area.Left;
    case SM_CYSCREEN: return Primary.Area.Bottom - Primary.Area.Top;
    case SM_CXFULLSCREEN: return Primary.Work.Right - Primary.Work.Left;
    case SM_CYFULLSCREEN: return Primary.Work.Bottom - Primary.Work.Top - CaptionHeight;
    // A maximized window's frame hangs over the work area on both sides, hence twice the
    // thickness.
    case SM_CXMAXIMIZED: return Primary.Work.Right - Primary.Work.Left + 2 * FrameThickness;
    case SM_CYMAXIMIZED: return Primary.Work.Bottom - Primary.Work.Top + 2 * FrameThickness;
    case SM_CXMAXTRACK: return Virtual.Right - Virtual.Left + 2 * FrameThickness;
    case SM_CYMAXTRACK: return Virtual.Bottom - Virtual.Top + 2 * FrameThickness;
    // Negative when a display lies left of the primary one's origin.
    case SM_XVIRTUALSCREEN: return Virtual.Left;
    case SM_YVIRTUALSCREEN: return Virtual.Top;
    case SM_CXVIRTUALSCREEN: return Virtual.Right - Virtual.Left;
    case SM_CYVIRTUALSCREEN: return Virtual.Bottom - Virtual.Top;
    case SM_CMONITORS: return int32_t(All.size());
    case SM_CXVSCROLL: return 17;
    case SM_CYCAPTION: return CaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFRAME:
    case SM_CYFRAME: return FrameThickness;
    case SM_CXPADDEDBORDER: return 0;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXCURSOR:
    case SM_CYCURSOR: return B.CursorSize();
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXMIN: return 132;
    case SM_CYMIN: return 38;
    case SM_CXDRAG:
    case SM_CYDRAG:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_DIGITIZER: return int32_t(B.DigitizerFlags());
    case SM_MAXIMUMTOUCHES: return int32_t(B.MaximumTouches());
    // Pen input stands for the tablet input service; no machine here switches to slate mode.
    case SM_TABLETPC: return (B.DigitizerFlags() & (NID_INTEGRATED_PEN | NID_EXTERNAL_PEN)) != 0;
    // Nonzero means the machine is not in slate mode.
    case SM_CONVERTIBLESLATEMODE: return 1;
    default: return 0;
    }
}

// Param must point to the type that belongs to Action, as the casts cannot check it; the unnamed
// arguments are ignored.
bool SystemParametersInfo(UINT Action, UINT, void* Param, UINT)
{
    if (!Param)
        return false;
    switch (Action) {
    case SPI_GETWORKAREA: *static_cast<TRect*>(Param) = WindowBackend().Monitors()[0].Work; return true;
    case SPI_GETCURSORSHADOW: *static_cast<BOOL*>(Param) = WindowBackend().CursorShadow(); return true;
    default: return false;
    }
}

UINT LogicalPixelsPerInch()
{
    return WindowBackend().Monitors()[0].Ppi;
}

UINT RawPixelsPerInch()
{
    return WindowBackend().Monitors()[0].RawPpi;
}

bool SetCursorPos(int32_t X, int32_t Y)
{
    // The backend hears of the placement first; the feed then moves its cursor and routes the move
    // like user input, so a window holding the capture gets it first.
    WindowBackend().CursorPlaced(TPoint{X, Y});
    FeedMouseMove(TPoint{X, Y});
    return true;
}

bool GetClipCursor(TRect& Rect)
{
    // This is the bounding box of the displays, so with unequal sizes it can include points that
    // no display shows.
    std::vector<TMonitorDesc> All = WindowBackend().Monitors();
    Rect = All[0].Area;
    for (const TMonitorDesc& M : All)
        Rect = {std::min(Rect.Left, M.Area.Left), std::min(Rect.Top, M.Area.Top), std::max(Rect.Right, M.Area.Right),
                std::max(Rect.Bottom, M.Area.Bottom)};
    return true;
}
