#pragma once
// The screen: the program's forms and the active one, the cursor list (negative numbers the
// system's cursors, others the program's own), and the displays with their work areas.
#include <map>
#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/win/Monitors.h"

class TCustomForm;

// The four-way sizing cursor, beside the system cursors of Controls.h.
constexpr TCursor crSizeAll = -22;

enum class TMonitorDefaultTo : uint8_t { mdNearest, mdNull, mdPrimary };

// One display, as the window core reports it when asked.
class TMonitor {
public:
    explicit TMonitor(HMONITOR AHandle) : FHandle(AHandle) {}
    HMONITOR Handle() const { return FHandle; }
    int32_t MonitorNum = 0;
    TRect BoundsRect() const;
    TRect WorkareaRect() const;
    bool Primary() const;
    int32_t PixelsPerInch() const;
    int32_t Left() const { return BoundsRect().Left; }
    int32_t Top() const { return BoundsRect().Top; }
    int32_t Width() const { TRect R = BoundsRect(); return R.Right - R.Left; }
    int32_t Height() const { TRect R = BoundsRect(); return R.Bottom - R.Top; }

private:
    HMONITOR FHandle;
};

class TScreen : public TObject {
public:
    // Forms register while they live.
    void AddForm(TCustomForm& Form);
    void RemoveForm(TCustomForm& Form);
    int32_t FormCount() const { return int32_t(FForms.size()); }
    TCustomForm* Forms(int32_t Index) const { return FForms[size_t(Index)]; }
    TCustomForm* ActiveForm() const { return FActiveForm; }
    // Set by a form that is activated (nullptr when the program's forms lose activation).
    void SetActiveForm(TCustomForm* Form);
    TNotifyEvent OnActiveFormChange;

    // The cursor of a number: the system's for a negative one, the program's own as set. A
    // cursor set here is owned by the list and destroyed once replaced or given back (0).
    HCURSOR Cursors(int32_t Index) const;
    void SetCursors(int32_t Index, HCURSOR Cursor);
    // The cursor the whole program shows (crDefault: each control's own).
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);

    int32_t MonitorCount();
    TMonitor* Monitors(int32_t Index);
    TMonitor* PrimaryMonitor();
    TMonitor* MonitorFromPoint(TPoint Point, TMonitorDefaultTo Default = TMonitorDefaultTo::mdNearest);
    TMonitor* MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default = TMonitorDefaultTo::mdNearest);
    TMonitor* MonitorFromWindow(HWND Wnd, TMonitorDefaultTo Default = TMonitorDefaultTo::mdNearest);
    // The primary display's work area and the rectangle around all displays.
    TRect WorkAreaRect();
    TRect DesktopRect();
    int32_t Width() { return GetSystemMetrics(SM_CXSCREEN); }
    int32_t Height() { return GetSystemMetrics(SM_CYSCREEN); }
    int32_t PixelsPerInch() { return int32_t(LogicalPixelsPerInch()); }

private:
    TMonitor* MonitorOf(HMONITOR Handle);

    std::vector<TCustomForm*> FForms;
    TCustomForm* FActiveForm = nullptr;
    std::map<int32_t, HCURSOR> FCursors;
    TCursor FCursor = crDefault;
    // Kept by handle, so a monitor asked for once stays valid.
    std::vector<std::unique_ptr<TMonitor>> FMonitors;
};

extern TScreen* const Screen;
