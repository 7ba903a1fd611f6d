#pragma once
// The program's own animation clock, ticking on its own, for one test.
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/FontCacheLibrary.h"
#include "platform/fontcache/FontCache.h"
#include "testing/ScopedOverride.h"

class TRealAnimClock {
public:
    ~TRealAnimClock() { DoneAnimClockConnection(); }

private:
    vntest::TScopedOverride<TSharedAnimTimer* (*)()> FEntry{FontCacheEntries().AcquireSharedAnimTimer,
                                                           &AcquireSharedAnimTimer};
};
