#pragma once
// The process-wide state the controls share, in one place: the continuous-move timer and the
// event that owns it, the endless drag's lock and the knobs' sideways drag sum. Tests start
// from a fresh one.
#include <memory>

#include "Units/controls/Slider_CursorDragLock.h"
#include "Units/gui/QuickTimers.h"
#include "platform/fontcache/FontCache.h"

struct TControlsContext {
    TControlsContext();
    std::unique_ptr<TQuickTimer> ContinuousMoveTimer;
    TObjProc ContinuousMove;
    TCursorDragLock CursorDragLock;
    // Touch drags: the motion across the drag axis; knob gestures: the last zoom or angle.
    double DragSideAccum = 0;
};

TControlsContext& ControlsContext();
// The unit's end: a drag still locked gives the cursor back and the timer goes; what follows
// starts fresh.
void ResetControlsContext();
