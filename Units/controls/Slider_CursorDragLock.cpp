/*
 * Hides the cursor during a drag and measures its motion in steps that the screen border cannot
 * stop. BeginCursorDragLock fills the shared lock record, UpdateCursorDragLock turns each move
 * into Delta and wraps the cursor, and EndCursorDragLock puts it back and shows it. StartPos.X
 * doubles as the locked flag, so a lock begins when it is set and ends when it becomes NoDragLock.
 */
#include "Units/controls/Slider_CursorDragLock.h"

#include "Units/base/AllTools_Geometry.h"
#include "Units/base/VistaUtil.h"
#include "Units/controls/ControlsContext.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/Input.h"
#include "platform/win/Monitors.h"

namespace {

void PlaceCursor(TPoint P)
{
    if (SetPhysicalCursorPos)
        SetPhysicalCursorPos(P.X, P.Y);
    else
        SetCursorPos(P.X, P.Y);
}

// V wrapped into Lo..Hi by one span; the cursor never moves further in one step.
int32_t WrapInto(int32_t V, int32_t Lo, int32_t Hi)
{
    // With bounds 32 to 1888 the span is 1856, so 1890 becomes 34 and 30 becomes 1886.
    if (V < Lo)
        return V + (Hi - Lo);
    if (V > Hi)
        return V - (Hi - Lo);
    return V;
}

} // namespace

TCursorDragLock& CursorDragLock()
{
    return ControlsContext().CursorDragLock;
}

bool BeginCursorDragLock(TControl* Control, TPoint ScreenPos, TShiftState Shift)
{
    TCursorDragLock& L = CursorDragLock();
    if (L.Locked())
        return false;
    // ShowCursor counts its calls, so the failure path may show the cursor again only if it was
    // hidden here.
    bool Hidden = false;
    try {
        LogicalToPhysicalForControl(Control, ScreenPos);
        ShowCursor(false);
        Hidden = true;
        L.StartPos = L.LastPos = ScreenPos;
        L.StartShift = Shift;
        L.SpeedFactor = L.IsTouch() ? 3 : 1;
        TMonitorInfo Info;
        GetMonitorInfo(MonitorFromPoint(ScreenPos, MONITOR_DEFAULTTONEAREST), Info);
        L.Bounds = Info.rcMonitor;
        TRect Clip;
        if (GetClipCursor(Clip))
            IntersectRectInPlace(L.Bounds, Clip);
        // The 32 pixels of margin let the cursor overshoot the bounds between two updates and
        // still be measured, before the real border holds it.
        InflateRectAll(L.Bounds, -32);
    } catch (...) {
        // Unlocked, the cursor as it was: the caller drags without the lock.
        if (Hidden)
            ShowCursor(true);
        L.StartPos.X = NoDragLock;
    }
    return true;
}

void UpdateCursorDragLock()
{
    TCursorDragLock& L = CursorDragLock();
    try {
        TPoint C;
        SafeGetPhysicalCursorPos(C);
        // Measured against the old LastPos, so this has to come before LastPos is replaced: from
        // 500 to 490 gives 10, or 30 by touch.
        L.Delta = {(L.LastPos.X - C.X) * L.SpeedFactor, (L.LastPos.Y - C.Y) * L.SpeedFactor};
        L.LastPos = C;
        // A finger is not moved back; nor is a cursor the lock does not hold.
        if (L.IsTouch() || !L.Locked())
            return;
        // The next motion is measured from the wrapped place, so the jump itself never shows up in
        // Delta.
        L.LastPos = {WrapInto(C.X, L.Bounds.Left, L.Bounds.Right), WrapInto(C.Y, L.Bounds.Top, L.Bounds.Bottom)};
        if (L.LastPos != C)
            PlaceCursor(L.LastPos);
    } catch (...) {
        L.Delta = {0, 0};
    }
}

bool EndCursorDragLock()
{
    TCursorDragLock& L = CursorDragLock();
    if (!L.Locked())
        return false;
    // Two separate blocks: a failure to move the cursor must not keep it hidden, and neither
    // failure may leave the drag locked.
    try {
        if (!L.IsTouch())
            PlaceCursor(L.StartPos);
    } catch (...) {
    }
    try {
        ShowCursor(true);
    } catch (...) {
    }
    L.StartPos.X = NoDragLock;
    return true;
}

void LogicalToPhysicalForControl(TControl* Control, TPoint& P)
{
    if (!LogicalToPhysicalPoint || !Control)
        return;
    // The conversion needs a top-level window, so the walk goes up to the outermost control.
    while (Control->Parent())
        Control = Control->Parent();
    auto* Top = dynamic_cast<TWinControl*>(Control);
    if (!Top)
        return;
    SafeLogicalToPhysicalPoint(Top->ParentWindow() ? Top->ParentWindow() : Top->Handle(), P);
}
