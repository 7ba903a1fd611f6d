#pragma once
// The endless mouse drag: while a knob, slider or scroller is dragged the cursor is hidden, its
// motion is measured step by step and it is wrapped around the edges of its monitor, so that a
// drag never meets the screen border; at the end it shows again where the drag began (or where
// the caller put StartPos). Touch and pen drags are measured only, three times as fast. All
// positions in physical screen pixels. GUI thread only.
#include <cstdint>
#include <limits>

#include "platform/vcl/Controls.h"

// StartPos.X of an unlocked drag.
constexpr int32_t NoDragLock = std::numeric_limits<int32_t>::max();

struct TCursorDragLock {
    TPoint StartPos{NoDragLock, 0}; // where the cursor goes back at the end; callers may move it
    TPoint LastPos;                 // as of the last update, after wrapping
    TPoint Delta;                   // of the last update: (LastPos - now) x SpeedFactor, so left and up are positive
    TShiftState StartShift = 0;
    int32_t SpeedFactor = 1; // 3 for touch and pen; callers may change it
    TRect Bounds;            // where the hidden cursor wanders
    bool Locked() const { return StartPos.X != NoDragLock; }
    bool IsTouch() const { return StartShift & (ssTouch | ssPen); }
};

TCursorDragLock& CursorDragLock();

// False while a drag is locked already (nothing changes). A failure while locking leaves it
// unlocked and still answers true: the caller then drags without the lock.
bool BeginCursorDragLock(TControl* Control, TPoint ScreenPos, TShiftState Shift);
// From the mouse-move handler: the motion since the last call into Delta.
void UpdateCursorDragLock();
// False when no drag was locked.
bool EndCursorDragLock();
// P from the logical pixels of the control's window to physical ones, in place.
void LogicalToPhysicalForControl(TControl* Control, TPoint& P);
