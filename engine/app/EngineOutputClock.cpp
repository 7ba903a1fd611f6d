#include "engine/app/EngineOutputClock.h"

#include "engine/app/EngineObjects.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"

TOutputPosReading TEngineOutputClock::ReadOutputPosition()
{
    const TAudioOutput& Out = E.Output();
    const uint64_t Stamp = Out.OutputTimeStamp.load(std::memory_order_acquire);
    TOutputPosReading R;
    // With no output open nothing plays on past the last buffer: the position stands there.
    R.Kind = Out.Mix.OutputOpen.load(std::memory_order_relaxed) ? TOutputPosKind::Timed : TOutputPosKind::Counter;
    R.SamplePos = int32_t(uint32_t(Stamp));
    R.StoredAtMS = uint32_t(Stamp >> 32);
    R.Latency = Out.DS.LatencySamples;
    return R;
}

uint32_t TEngineOutputClock::NowMS() { return E.Output().Links.NowMS(); }
