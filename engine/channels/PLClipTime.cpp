/*
 * Works out where a clip's source falls in song time, from the channel's current state on each
 * call. Nothing is cached, so a result holds only until the pitch, the stretch or the song's tempo
 * changes. GetPLClipTimeMul supplies the ticks per frame, and the downbeat is a sample position
 * multiplied by it. The other two functions stay within the sample: one finds the region a clip
 * was cut to, the other moves a cut to a zero crossing.
 */
#include "engine/channels/PLClipTime.h"

#include "Units/base/Rounding.h"
#include "engine/channels/Channel.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/RecEvents.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PLClipKeyCents = 6000;  // clips play at note 60
constexpr double ZeroCrossingReachSeconds = 0.05;

// Clip offsets are kept as float milliseconds of the original sample: a region matches when
// its bounds convert to the very same floats.
float PLClipOffsetOf(const TWAVSample& S, int64_t Frame) { return float(S.SamplesToOrigMS(double(Frame))); }

} // namespace

double GetPLClipTimeMul(const TChannel& C)
{
    if (C.ChanType == ChanType_AutoClip && C.ACArticulator)
        return 1 / C.ACArticulator->Envelope->TimeScale();
    const TChanWAVSample& S = *C.WAVSample;
    if (S.IsEmpty())
        return 0;
    const TSongState& Song = C.Rack.Song;
    // A set stretch time fixes the length of the whole sample whatever the pitch: StretchTime 192
    // at 24 ticks per step over 96000 frames gives 192 * 24 / (96000 * 48) = 0.001 ticks per
    // frame, before StretchMulFactor.
    if (C.StretchTime > 0)
        return double(C.StretchTime) * Song.TicksPerStep / (double(S.OrigLength) * 48) * C.StretchMulFactor;
    // In cents: 1200 more doubles the frames used per tick and so halves the result.
    const double P = C.Levels.Pitch + PLClipKeyCents;
    double FramesPerTick = S.FSmpRate * (1.0 / C.Hosting.Mix.MixSampleRate) * Song.SamplesPerTick * Song.TempoMul;
    if (P != 0)
        FramesPerTick *= std::exp2(P / 1200);
    double Mul = 1 / FramesPerTick;
    if (C.StretchMode <= 0)
        Mul *= C.StretchMulFactor;
    return Mul;
}

double GetPLClipDownbeat(const TChannel& C)
{
    if (C.ChanType == ChanType_AutoClip)
        return 0;
    return C.WAVSample->GetFirstDownbeatPosition() * GetPLClipTimeMul(C);
}

int32_t GetEventRegionNum(const TChannel& C, const TPLEvent& Event)
{
    if (Event.SampleStart() < 0)
        return -1;
    const TChanWAVSample& S = *C.WAVSample;
    for (int32_t I = 0; I < S.RegionCount(); ++I) {
        const TWAVRegion& R = S.Regions[size_t(I)];
        // The clip's end is exclusive, one frame past the region's last, hence the + 1.
        if (PLClipOffsetOf(S, R.SampleStart) == Event.SampleStart() &&
            PLClipOffsetOf(S, int64_t(S.GetRegionEnd(I)) + 1) == Event.SampleEnd())
            return I;
    }
    return -2;
}

int32_t GetNearestZeroCrossing(TChannel& C, int32_t SamplePos, int32_t SampleStart, int32_t SampleEnd)
{
    TChanWAVSample& S = *C.WAVSample;
    if (S.IsEmpty())
        return SamplePos;
    if (SampleStart < 0) {
        SampleStart = 0;
        SampleEnd = S.Length - 1;
    }
    SampleEnd = std::min(SampleEnd, S.Length - 1);
    // A position outside the bounds searches from the nearest bound, so that the result stays inside.
    SamplePos = std::clamp(SamplePos, SampleStart, std::max(SampleStart, SampleEnd));
    const int32_t Reach = int32_t(Round(S.FSmpRate * ZeroCrossingReachSeconds));
    // Summed in 64 bits, since a position near the int32 limit plus the reach would overflow.
    const int32_t Lo = int32_t(std::max<int64_t>(SampleStart, int64_t(SamplePos) - Reach));
    const int32_t Hi = int32_t(std::min<int64_t>(SampleEnd, int64_t(SamplePos) + Reach));
    return S.FindZeroCrossing(SamplePos, Lo, Hi);
}
