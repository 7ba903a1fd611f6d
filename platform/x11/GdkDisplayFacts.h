#pragma once
// What the display thread reads of the screen: the monitors with their work areas and pixel
// densities (logical from Xft.dpi, raw from the panel's millimetres), the refresh rate,
// whether a touch screen is there and whether a window manager runs.
#include <vector>

#include "platform/win/WindowBackend.h"

namespace gdkdesk {

struct TDisplayFacts {
    std::vector<TMonitorDesc> Monitors; // primary first, never empty
    uint32_t RefreshHertz = 0;          // 0: unknown
    uint32_t Touches = 0;               // contacts a touch screen takes, 0 without one
    bool Composited = false;
    bool Managed = false; // a window manager runs
};

// Display thread.
TDisplayFacts ReadDisplayFacts();
// The Xft.dpi value of X resources text, 0 when it has none.
uint32_t XftDpiOf(const char* Resources);

} // namespace gdkdesk
