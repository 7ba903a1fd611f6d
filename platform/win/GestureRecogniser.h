#pragma once
// Inside the window core: gestures made from the touch contacts of windows that are not
// registered for touch, posted to them as WM_GESTURE.
#include "platform/win/InputFeed.h"
#include "platform/win/Touch.h"

namespace wincore {

// The window of the gesture under way, nullptr when no contact is down.
HWND GestureTarget();
// One contact event of the gesture's window.
void RecogniseTouch(HWND Target, const TTouchContactFeed& Contact);
// The window went away: its gesture and configuration with it.
void GesturesForgetWindow(HWND Wnd);

} // namespace wincore
