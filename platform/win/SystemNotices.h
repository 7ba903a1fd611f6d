#pragma once
// What the system tells every top-level window when its settings, displays or compositor
// change; the backends post the display and compositor notices.
#include "platform/win/WinTypes.h"

// A system setting changed: LParam points to the setting's name (UTF-16), or is 0.
constexpr UINT WM_SETTINGCHANGE = 0x001A;
// The displays changed (monitors, their sizes): WParam the bits per pixel, LParam the primary
// display's width (low word) and height.
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
// The compositor started or stopped.
constexpr UINT WM_DWMCOMPOSITIONCHANGED = 0x031E;
// Beside SM_CONVERTIBLESLATEMODE (Monitors.h), the other tablet-mode metric: non-zero when docked.
constexpr int32_t SM_SYSTEMDOCKED = 0x2004;

// Posted to every top-level window of the process (message-only windows excluded).
void PostToTopLevelWindows(UINT Msg, WPARAM WParam, LPARAM LParam);
// WM_DISPLAYCHANGE: 32 bits per pixel, the primary display's size.
void PostDisplayChange(const TRect& PrimaryArea);
