#include "engine/app/EngineOutputClock.h"

#include "engine/app/EngineObjects.h"
#include "engine/mixer/AudioOutput.h"

TOutputPosReading TEngineOutputClock::ReadOutputPosition()
{
    const TAudioOutput& Out = E.Output();
    const uint64_t Stamp = Out.OutputTimeStamp.load(std::memory_order_acquire);
    TOutputPosReading R;
    R.Kind = TOutputPosKind::Timed;
    R.SamplePos = int32_t(uint32_t(Stamp));
    R.StoredAtMS = uint32_t(Stamp >> 32);
    R.Latency = Out.DS.LatencySamples;
    return R;
}

uint32_t TEngineOutputClock::NowMS() { return E.Output().Links.NowMS(); }
