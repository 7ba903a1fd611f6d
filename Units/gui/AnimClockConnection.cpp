/*
 * Holds one pointer to the shared clock and forwards connections, interval changes and step
 * queries to it. The clock is fetched on the first connection if it is not held yet, and most
 * calls do nothing without it. The smoothing share is computed here from the interval and the
 * smoothing factor, so it must be refreshed when either changes.
 */
#include "Units/gui/AnimClockConnection.h"

#include <cmath>
#include <cstdlib>

#include "Units/base/VistaUtil.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/FontCacheLibrary.h"

int32_t SharedAnimInterval = 16;
float AnimSmoothingCoef = 1;

namespace {

TSharedAnimTimer* SharedAnimClock = nullptr;

const double LnOnePercent = std::log(0.01);

} // namespace

void InitSharedAnimTimer()
{
    if (!SharedAnimClock && FontCacheEntries().AcquireSharedAnimTimer)
        SharedAnimClock = FontCacheEntries().AcquireSharedAnimTimer();
}

TSharedAnimTimer* SharedAnimTimer() { return SharedAnimClock; }

bool ConnectSharedAnimTimer(const TObjProc& Callback, bool CallNow)
{
    InitSharedAnimTimer();
    if (!SharedAnimClock)
        return false;
    const int32_t Answer = SharedAnimClock->Connect(Callback);
    // An answer of 0 still runs the callback, though the function then returns false; without a
    // clock it is not run at all.
    if (CallNow && Answer != 2)
        Callback.Code(Callback.Object);
    return Answer != 0;
}

bool DisconnectSharedAnimTimer(const TObjProc& Callback)
{
    return SharedAnimClock && SharedAnimClock->Disconnect(Callback);
}

bool DisconnectSharedAnimTimer_ByObj(void* Object)
{
    return SharedAnimClock && SharedAnimClock->Disconnect_ByObj(Object);
}

void SetSharedAnimInterval(int32_t Interval)
{
    SharedAnimInterval = Interval;
    if (SharedAnimClock)
        SharedAnimClock->SetInterval(Interval);
    // Leaves 1 % of the distance after factor * 1.07421875 ms. Factor 128 gives 137.5 ms, so a 16
    // ms frame covers about 0.41; a factor of 0 or less covers everything in one frame.
    AnimSmoothingCoef = AnimSmoothingFactor > 0
                            ? float(1.0 - std::exp(LnOnePercent * Interval / (AnimSmoothingFactor * 1.07421875)))
                            : 1.0f;
}

int32_t GetSharedAnimStep_Frames() { return SharedAnimClock->Step_Frames(); }

int32_t GetSharedAnimStep_MS() { return SharedAnimClock->Step_MS(); }

double SharedAnimDecayFactor(int32_t T)
{
    // A step as long as T gives 0.01; 16 ms of T = 100 gives about 0.48.
    return T < 1 ? 0.0 : std::exp(LnOnePercent * GetSharedAnimStep_MS() / T);
}

void ResetSharedAnimOverflow()
{
    if (SharedAnimClock)
        SharedAnimClock->ResetOverflow();
}

void InitAnimClockConnection() { SetSharedAnimInterval(std::abs(GetFramesDuration(0))); }

void DoneAnimClockConnection()
{
    if (SharedAnimClock)
        SharedAnimClock->Release();
    SharedAnimClock = nullptr;
}
