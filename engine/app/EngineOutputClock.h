#pragma once
// Where the output is, for the song's heard position: the stamp the output takes at each
// buffer (its position and the time) on the same monotonic clock the output reads.
#include "engine/channels/OutputPosition.h"

class TEngineObjects;

class TEngineOutputClock : public TAudioOutputPosition, public TMillisecondClock {
public:
    explicit TEngineOutputClock(TEngineObjects& E) : E(E) {}
    TOutputPosReading ReadOutputPosition() override;
    uint32_t NowMS() override;

private:
    TEngineObjects& E;
};
