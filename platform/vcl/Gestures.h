#pragma once
// Touch gestures as controls see them: the window core's WM_GESTURE turned into an event
// record in the control's client coordinates, numbered above 256 (pan 260).
#include <cstdint>
#include <functional>

#include "platform/win/WinTypes.h"

class TObject;

constexpr int32_t igiFirst = 256;
constexpr int32_t igiBegin = igiFirst + 1;
constexpr int32_t igiEnd = igiFirst + 2;
constexpr int32_t igiZoom = igiFirst + 3;
constexpr int32_t igiPan = igiFirst + 4;
constexpr int32_t igiRotate = igiFirst + 5;
constexpr int32_t igiTwoFingerTap = igiFirst + 6;
constexpr int32_t igiPressAndTap = igiFirst + 7;

enum TInteractiveGestureFlag : uint8_t { gfBegin = 1, gfInertia = 2, gfEnd = 4 };
using TInteractiveGestureFlags = uint8_t;

struct TGestureEventInfo {
    int32_t GestureID = 0;
    TPoint Location{}; // the fingers' middle (press-and-tap: the pressing finger)
    TInteractiveGestureFlags Flags = 0;
    double Angle = 0;     // rotate: radians turned since the fingers went down, counter-clockwise
    int32_t Distance = 0; // zoom, pan, two-finger tap: between the two fingers
    TPoint TapLocation{}; // press-and-tap: the tapping finger
};

using TGestureEvent = std::function<void(TObject& Sender, const TGestureEventInfo& EventInfo, bool& Handled)>;
