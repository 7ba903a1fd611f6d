#pragma once
// The one timer of the process that moves whichever control is moved continuously (a knob held
// on an increment zone, a scroller's arrow held down, a track slider): a start for one control
// takes the timer over from the control that moved before, so only one moves at a time. The
// event pair (code and object) tells whose movement runs. GUI thread only.
#include <cstdint>

#include "platform/fontcache/FontCache.h"

class TQuickTimer;

// The event of a member function without arguments: MoveEventOf<&TKnob::RepeatTick>(Knob).
template <auto Method, class T> TObjProc MoveEventOf(T& Object)
{
    return {[](void* O) { (static_cast<T*>(O)->*Method)(); }, &Object};
}

// Creates the timer on the first start (folding, so a busy GUI thread gets one tick for many);
// sets the interval and the event and enables it.
void StartContinuousMoveTimer(int32_t Interval, TObjProc Event);
// Whoever moves.
void StopContinuousMoveTimer();
// Only while Event moves; true when it stopped it.
bool StopContinuousMoveTimerFor(TObjProc Event);
// Only while Object's event moves; for destructors.
bool StopContinuousMoveTimerOf(const void* Object);
// nullptr before the first start. A tick may change its interval (repeats that accelerate).
TQuickTimer* ContinuousMoveTimer();
