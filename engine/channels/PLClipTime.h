#pragma once
// How a clip channel's source lines up with song time: ticks per frame of the source, the
// first downbeat, the sample region a clip's offsets select, and the zero crossing a cut
// snaps to.
#include <cstdint>

class TChannel;
struct TPLEvent;

// Ticks per frame of the clip's source (for an automation clip, per unit of envelope time);
// 0 for an empty sample.
double GetPLClipTimeMul(const TChannel& Channel);
// The sample's first downbeat in ticks; 0 for automation clips.
double GetPLClipDownbeat(const TChannel& Channel);
// The region whose bounds are the clip's offsets; -1 when the clip has no start offset, -2
// when no region matches.
int32_t GetEventRegionNum(const TChannel& Channel, const TPLEvent& Event);
// The zero crossing nearest SamplePos within 50 ms and SampleStart..SampleEnd (a negative
// SampleStart: the whole sample).
int32_t GetNearestZeroCrossing(TChannel& Channel, int32_t SamplePos, int32_t SampleStart, int32_t SampleEnd);
