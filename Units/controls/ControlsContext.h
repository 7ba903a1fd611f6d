#pragma once
// The process-wide state the controls share, in one place: the continuous-move timer and the
// event that owns it, the endless drag's lock, the knobs' sideways drag sum and the combo
// boxes' list menu. Tests start from a fresh one.
#include <memory>

#include "Units/controls/Slider_CursorDragLock.h"
#include "Units/gui/QuickTimers.h"
#include "platform/fontcache/FontCache.h"

class TQuickPopupMenu;

struct TControlsContext {
    TControlsContext();
    ~TControlsContext();
    std::unique_ptr<TQuickTimer> ContinuousMoveTimer;
    TObjProc ContinuousMove;
    TCursorDragLock CursorDragLock;
    // Touch drags: the motion across the drag axis; knob gestures: the last zoom or angle.
    double DragSideAccum = 0;
    // The one list menu every combo box opens, made on first use.
    std::unique_ptr<TQuickPopupMenu> ComboMenu;
};

TControlsContext& ControlsContext();
// The unit's end: a drag still locked gives the cursor back and the timer goes; what follows
// starts fresh.
void ResetControlsContext();
