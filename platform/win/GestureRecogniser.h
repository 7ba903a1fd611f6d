#pragma once
// Inside the window core: gestures made from the touch contacts of windows that are not
// registered for touch, posted to them as WM_GESTURE.
#include <vector>

#include "platform/win/InputFeed.h"
#include "platform/win/Touch.h"

namespace wincore {

// The window of the gesture under way, nullptr when no contact is down.
HWND GestureTarget();
// What the first finger of a gesture does as the mouse, in screen pixels.
struct TMouseFromTouch {
    enum TKind { Move, Down, Up } Kind;
    TPoint At;
};
// One contact event of the gesture's window; returns the mouse input it makes. A window that
// wants pan gets its mouse input only from a tap, once the finger lifts without moving; one
// that does not gets the first finger as the mouse at once.
std::vector<TMouseFromTouch> RecogniseTouch(HWND Target, const TTouchContactFeed& Contact);
// The window went away: its gesture and configuration with it.
void GesturesForgetWindow(HWND Wnd);

} // namespace wincore
