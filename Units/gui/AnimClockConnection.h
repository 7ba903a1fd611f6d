#pragma once
// The one animation clock of the process, as every animated control, window and tool reaches
// it: callbacks connect while their animation runs and disconnect when it ends. Without the
// font-cache library there is no clock: connecting answers false and callers set their end
// state at once. GUI thread only.
#include <cstdint>

#include "platform/fontcache/FontCache.h"

// The clock's tick interval in ms.
extern int32_t SharedAnimInterval;
// The share of the remaining distance a smoothed value covers in one frame.
extern float AnimSmoothingCoef;

// Takes the clock from the font-cache library when none is held yet.
void InitSharedAnimTimer();
// The clock held, nullptr when none is: for threads that take its ticks through SyncConnect.
TSharedAnimTimer* SharedAnimTimer();
// True when connected. With CallNow the callback also runs once at once, unless the clock
// answers 2.
bool ConnectSharedAnimTimer(const TObjProc& Callback, bool CallNow);
bool DisconnectSharedAnimTimer(const TObjProc& Callback);
bool DisconnectSharedAnimTimer_ByObj(void* Object);
void SetSharedAnimInterval(int32_t Interval);
// Inside callbacks only, while a clock exists: what the current tick stands for.
int32_t GetSharedAnimStep_Frames();
int32_t GetSharedAnimStep_MS();
// The share of a distance left after this tick when it decays to 1 % in T ms; 0 for T < 1.
double SharedAnimDecayFactor(int32_t T);
void ResetSharedAnimOverflow();

// Start: the interval becomes one display refresh period. End: the clock is released.
void InitAnimClockConnection();
void DoneAnimClockConnection();
