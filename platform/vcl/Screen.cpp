/*
 * Serves the program's forms, cursors and displays from one global object. A display query gets a
 * handle from the window core, and MonitorOf turns it into a TMonitor that the screen owns and
 * hands out again for the same handle. The TMonitor keeps no rectangles: each question goes back
 * to the core, so its answers follow a changed layout. Cursor numbers are looked up in the
 * program's own list first and among the system's second.
 */
#include "platform/vcl/Screen.h"

#include <algorithm>

#include "platform/win/Cursors.h"

namespace {

TScreen ScreenObject;

// The system's cursors by their negative numbers.
HCURSOR SystemCursor(int32_t Index)
{
    // Numbers without a case of their own end up as the arrow.
    switch (Index) {
    case crNone: return 0; // the core shows no pointer for cursor 0
    case crCross: return 32515;
    case crIBeam: return 32513;
    case crSizeNESW: return 32643;
    case crSizeNS: return 32645;
    case crSizeNWSE: return 32642;
    case crSizeWE: return 32644;
    case crHourGlass: return IDC_WAIT;
    case crHandPoint: return 32649;
    case crSizeAll: return 32646;
    default: return IDC_ARROW;
    }
}

DWORD MonitorFlags(TMonitorDefaultTo Default)
{
    switch (Default) {
    case TMonitorDefaultTo::mdNull: return MONITOR_DEFAULTTONULL;
    case TMonitorDefaultTo::mdPrimary: return MONITOR_DEFAULTTOPRIMARY;
    default: return MONITOR_DEFAULTTONEAREST;
    }
}

TMonitorInfo InfoOf(HMONITOR Handle)
{
    TMonitorInfo Info;
    GetMonitorInfo(Handle, Info);
    return Info;
}

} // namespace

TScreen* const Screen = &ScreenObject;

TRect TMonitor::BoundsRect() const { return InfoOf(FHandle).rcMonitor; }
TRect TMonitor::WorkareaRect() const { return InfoOf(FHandle).rcWork; }
bool TMonitor::Primary() const { return (InfoOf(FHandle).dwFlags & MONITORINFOF_PRIMARY) != 0; }

int32_t TMonitor::PixelsPerInch() const
{
    // 96 is the answer if the call leaves the two values unwritten; of the pair only the
    // horizontal one is returned.
    UINT X = 96, Y = 96;
    GetDpiForMonitorOf(FHandle, MDT_EFFECTIVE_DPI, X, Y);
    return int32_t(X);
}

void TScreen::AddForm(TCustomForm& Form)
{
    FForms.push_back(&Form);
}

void TScreen::RemoveForm(TCustomForm& Form)
{
    // The form leaves the list before the active form is cleared, so a handler of
    // OnActiveFormChange no longer finds it there.
    std::erase(FForms, &Form);
    if (FActiveForm == &Form)
        SetActiveForm(nullptr);
}

void TScreen::SetActiveForm(TCustomForm* Form)
{
    if (Form == FActiveForm)
        return;
    // Stored before the event, so the handler already reads the new active form.
    FActiveForm = Form;
    if (OnActiveFormChange)
        OnActiveFormChange(*this);
}

HCURSOR TScreen::Cursors(int32_t Index) const
{
    // The program's list wins even for negative numbers, which lets SetCursors replace a system
    // cursor.
    if (auto It = FCursors.find(Index); It != FCursors.end())
        return It->second;
    // A positive number that was never set gives 0, not the arrow.
    return Index <= 0 ? SystemCursor(Index) : 0;
}

void TScreen::SetCursors(int32_t Index, HCURSOR Cursor)
{
    // The list owns the cursors put in it: one replaced or given back is destroyed.
    if (auto It = FCursors.find(Index); It != FCursors.end() && It->second != Cursor)
        DestroyCursor(It->second);
    // Setting the handle a number already has destroys nothing, as the test above compares the two
    // first.
    if (Cursor)
        FCursors[Index] = Cursor;
    else
        FCursors.erase(Index); // a number given back shows the system's again
}

void TScreen::SetCursor(TCursor Value)
{
    FCursor = Value;
    ::SetCursor(Cursors(Value));
}

TMonitor* TScreen::MonitorOf(HMONITOR Handle)
{
    if (!Handle)
        return nullptr;
    // One object per handle: two queries that hit the same display return the same pointer.
    for (auto& M : FMonitors)
        if (M->Handle() == Handle)
            return M.get();
    // Held through unique_ptr, so the objects stay in place when the vector grows.
    FMonitors.push_back(std::make_unique<TMonitor>(Handle));
    return FMonitors.back().get();
}

int32_t TScreen::MonitorCount()
{
    return int32_t(EnumDisplayMonitors().size());
}

TMonitor* TScreen::Monitors(int32_t Index)
{
    std::vector<HMONITOR> All = EnumDisplayMonitors();
    if (Index < 0 || size_t(Index) >= All.size())
        return nullptr;
    TMonitor* M = MonitorOf(All[size_t(Index)]);
    // Written at each request, because the displays are enumerated anew every time.
    M->MonitorNum = Index;
    return M;
}

TMonitor* TScreen::PrimaryMonitor()
{
    return Monitors(0);
}

TMonitor* TScreen::MonitorFromPoint(TPoint Point, TMonitorDefaultTo Default)
{
    // The leading :: picks the window core's function over the member of the same name. With
    // mdNull a point outside the displays gives nullptr through MonitorOf.
    return MonitorOf(::MonitorFromPoint(Point, MonitorFlags(Default)));
}

TMonitor* TScreen::MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default)
{
    return MonitorOf(::MonitorFromRect(Rect, MonitorFlags(Default)));
}

TMonitor* TScreen::MonitorFromWindow(HWND Wnd, TMonitorDefaultTo Default)
{
    return MonitorOf(::MonitorFromWindow(Wnd, MonitorFlags(Default)));
}

TRect TScreen::WorkAreaRect()
{
    TRect R;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0);
    return R;
}

TRect TScreen::DesktopRect()
{
    // The origin is negative when a display lies left of or above the primary one: X = -1920 with
    // a width of 3840 gives a right edge of 1920.
    const int32_t X = GetSystemMetrics(SM_XVIRTUALSCREEN), Y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {X, Y, X + GetSystemMetrics(SM_CXVIRTUALSCREEN), Y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}
