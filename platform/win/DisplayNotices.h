#pragma once
// What the backends tell every top-level window when the displays or the compositor change.
#include "platform/win/WinTypes.h"

// Posted to every top-level window of the process (message-only windows excluded).
void PostToTopLevelWindows(UINT Msg, WPARAM WParam, LPARAM LParam);
// WM_DISPLAYCHANGE: 32 bits per pixel, the primary display's size.
void PostDisplayChange(const TRect& PrimaryArea);
