/*
 * Gathers a snapshot of the screen through GDK and the root window's properties. ReadDisplayFacts
 * builds it, with LogicalPpi giving one logical density for all monitors and WindowManagerRuns
 * looking for the hint on the root. Values that cannot be read fall back to defaults, so the
 * result has at least one monitor.
 */
#include "platform/x11/GdkDisplayFacts.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gdk/gdk.h>

namespace gdkdesk {

namespace {

constexpr uint32_t DefaultPpi = 96;

// The RESOURCE_MANAGER property is read anew each time, so xrdb changes count at once.
uint32_t LogicalPpi()
{
    GdkAtom Type;
    gint Format = 0, Length = 0;
    guchar* Data = nullptr;
    if (!gdk_property_get(gdk_get_default_root_window(), gdk_atom_intern_static_string("RESOURCE_MANAGER"),
                          GDK_NONE, 0, 1 << 20, false, &Type, &Format, &Length, &Data))
        return DefaultPpi;
    // The copy is bounded by Length and gives XftDpiOf the closing zero it relies on.
    const std::string Text(reinterpret_cast<const char*>(Data), size_t(Length));
    g_free(Data);
    const uint32_t Dpi = XftDpiOf(Text.c_str());
    return Dpi ? Dpi : DefaultPpi;
}

// A window manager that follows the desktop hints names its check window on the root.
bool WindowManagerRuns()
{
    GdkAtom Type;
    gint Format = 0, Length = 0;
    guchar* Data = nullptr;
    if (!gdk_property_get(gdk_get_default_root_window(), gdk_atom_intern_static_string("_NET_SUPPORTING_WM_CHECK"),
                          GDK_NONE, 0, 1, false, &Type, &Format, &Length, &Data))
        return false;
    g_free(Data);
    // Only the presence of a value counts; the window it names is not looked at.
    return Length > 0;
}

// Right and bottom lie just outside the area: x 1920 with width 1280 gives right 3200.
TRect RectOf(const GdkRectangle& R) { return TRect{R.x, R.y, R.x + R.width, R.y + R.height}; }

} // namespace

uint32_t XftDpiOf(const char* Resources)
{
    // Goes line by line, and the last line needs no LF. A null or empty text gives 0.
    for (const char* Line = Resources; Line && *Line;) {
        const char* End = std::strchr(Line, '\n');
        const std::string Entry(Line, End ? size_t(End - Line) : std::strlen(Line));
        constexpr const char Key[] = "Xft.dpi:";
        // The key must open the line, so an indented or commented entry does not count.
        if (Entry.rfind(Key, 0) == 0) {
            // The size of Key includes its closing zero, hence the - 1. strtod skips the blanks
            // after the colon: "Xft.dpi:\t143.6" gives 144. A value out of range is passed over
            // and the search goes on.
            const double Dpi = std::strtod(Entry.c_str() + sizeof(Key) - 1, nullptr);
            if (Dpi > 0 && Dpi < 10000)
                return uint32_t(std::lround(Dpi));
        }
        Line = End ? End + 1 : nullptr;
    }
    return 0;
}

TDisplayFacts ReadDisplayFacts()
{
    TDisplayFacts Facts;
    GdkDisplay* Display = gdk_display_get_default();
    const uint32_t Logical = LogicalPpi();
    GdkMonitor* Primary = gdk_display_get_primary_monitor(Display);
    const int Count = gdk_display_get_n_monitors(Display);
    if (!Primary && Count > 0)
        Primary = gdk_display_get_monitor(Display, 0);
    // The pass at -1 puts the primary monitor first, and the later passes skip it so that it is
    // not listed twice.
    for (int I = -1; I < Count; ++I) {
        GdkMonitor* M = I < 0 ? Primary : gdk_display_get_monitor(Display, I);
        if (!M || (I >= 0 && M == Primary))
            continue;
        GdkRectangle Area, Work;
        gdk_monitor_get_geometry(M, &Area);
        gdk_monitor_get_workarea(M, &Work);
        const int Millimetres = gdk_monitor_get_width_mm(M);
        const uint32_t Raw =
            Millimetres > 0 ? uint32_t(std::lround(Area.width * 25.4 / Millimetres)) : DefaultPpi;
        Facts.Monitors.push_back(TMonitorDesc{RectOf(Area), RectOf(Work), Logical, Raw});
    }
    // With no monitor reported, the whole root window stands in as one.
    if (Facts.Monitors.empty()) {
        gint X, Y, Width, Height;
        gdk_window_get_geometry(gdk_get_default_root_window(), &X, &Y, &Width, &Height);
        const TRect Whole{0, 0, Width, Height};
        Facts.Monitors.push_back(TMonitorDesc{Whole, Whole, Logical, DefaultPpi});
    }
    if (Primary)
        Facts.RefreshHertz = uint32_t(std::lround(gdk_monitor_get_refresh_rate(Primary) / 1000.0));
    GList* TouchDevices = gdk_seat_get_slaves(gdk_display_get_default_seat(Display), GDK_SEAT_CAPABILITY_TOUCH);
    Facts.Touches = TouchDevices ? 10 : 0;
    // Frees only the list; the devices belong to the seat.
    g_list_free(TouchDevices);
    Facts.Composited = gdk_screen_is_composited(gdk_screen_get_default());
    Facts.Managed = WindowManagerRuns();
    return Facts;
}

} // namespace gdkdesk
