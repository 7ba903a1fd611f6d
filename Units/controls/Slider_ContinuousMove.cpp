/*
 * Runs a single timer, kept in the controls context together with the event of the control that
 * moves. A start replaces interval and event, and the stops that name an event or an object act
 * only when it is the stored one. Stopping just disables the timer; the timer and the last event
 * stay for later.
 */
#include "Units/controls/Slider_ContinuousMove.h"

#include "Units/controls/ControlsContext.h"

void StartContinuousMoveTimer(int32_t Interval, TObjProc Event)
{
    TControlsContext& C = ControlsContext();
    if (!C.ContinuousMoveTimer) {
        C.ContinuousMoveTimer = std::make_unique<TQuickTimer>(nullptr);
        C.ContinuousMoveTimer->SetNoOverflow(true);
        // The event is read at each tick: a start for another control only swaps it.
        C.ContinuousMoveTimer->OnTimer = [&C](TObject&) {
            if (C.ContinuousMove.Code)
                C.ContinuousMove.Code(C.ContinuousMove.Object);
        };
    }
    C.ContinuousMoveTimer->SetInterval(Interval);
    // Stored before the timer is enabled, so that the first tick already finds the new event.
    C.ContinuousMove = Event;
    C.ContinuousMoveTimer->SetEnabled(true);
}

void StopContinuousMoveTimer()
{
    if (TQuickTimer* T = ContinuousMoveTimer())
        T->SetEnabled(false);
}

bool StopContinuousMoveTimerFor(TObjProc Event)
{
    TQuickTimer* T = ContinuousMoveTimer();
    if (!T || ControlsContext().ContinuousMove != Event)
        return false;
    T->SetEnabled(false);
    return true;
}

bool StopContinuousMoveTimerOf(const void* Object)
{
    TQuickTimer* T = ContinuousMoveTimer();
    if (!T || ControlsContext().ContinuousMove.Object != Object)
        return false;
    T->SetEnabled(false);
    return true;
}

TQuickTimer* ContinuousMoveTimer()
{
    return ControlsContext().ContinuousMoveTimer.get();
}
