// The per-buffer services every output path calls inside the mixer lock.
#include "engine/mixer/AudioOutput.h"

#include "Units/audio/SoundProcs.h"
#include "Units/audio/AudioRenderer.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/VoiceEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// The position goes in the low 32 bits and the time in the high ones, so one atomic store
// publishes a matching pair. The cast through uint32_t keeps a negative position from
// sign-extending over the time: -1 fills just the low half.
uint64_t PackOutputStamp(int32_t Pos, uint32_t TimeMS)
{
    return uint64_t(uint32_t(Pos)) | uint64_t(TimeMS) << 32;
}

} // namespace

void TAudioOutput::StampOutput()
{
    StampOutputAt(Links.NowMS());
}

void TAudioOutput::StampOutputAt(uint32_t TimeMS)
{
    OutputTimeStamp.store(PackOutputStamp(OutputPos, TimeMS), std::memory_order_release);
}

// All positions here move by the same shift, so the distances between them, such as slice start to
// next tick, survive. A new field that holds a mix position must be shifted here too.
void TAudioOutput::WrapMixPositions()
{
    if (Routine.MixPos < MixPosWrap)
        return;
    Routine.MixPos -= MixPosWrapShift;
    OutputPos -= MixPosWrapShift;
    const uint64_t Stamp = OutputTimeStamp.load(std::memory_order_acquire);
    // Just the position half of the stamp moves; its time stays that of the moment it was taken.
    OutputTimeStamp.store(PackOutputStamp(int32_t(uint32_t(Stamp)) - MixPosWrapShift, uint32_t(Stamp >> 32)),
                          std::memory_order_release);
    Routine.SliceStart -= MixPosWrapShift;
    Routine.NextTickPos -= MixPosWrapShift;
    Routine.PrevTickPos -= MixPosWrapShift;
    Routine.TickPos -= MixPosWrapShift;
    Routine.Voices.MixPos -= MixPosWrapShift;
    Routine.Voices.NextTickPos -= MixPosWrapShift;
    // The GUI maps output time to song time through these; left alone they would jump.
    Routine.Voices.Song.WrapSamplePositions(MixPosWrapShift);
}

void TAudioOutput::BeginCPUMeasure()
{
    if (CPUMeasureEnable < 0)
        return;
    PrevStartCount = StartCount;
    StartCount = Links.ReadCounter();
}

void TAudioOutput::EndCPUMeasure()
{
    if (CPUMeasureEnable < 0)
        return;
    EndCount = Links.ReadCounter();
    const int64_t Period = StartCount - PrevStartCount, Busy = EndCount - StartCount;
    // A period of 10 ms with 4 ms busy gives a load of 0.4. Without a positive period the load
    // counts as full, which also avoids a division by zero.
    MixerLoad = Period > 0 ? float(double(Busy) / double(Period)) : 1.0f;
    MixerThreadPriority.store(MixerLoad > SafeOverloadThreshold ? TThreadPriority::tpNormal : MixerPrioritySetting,
                              std::memory_order_release);
    FLoadTotals.Add(Period, Busy);
}

void TAudioOutput::FeedMasterMonitor(int32_t Length, int32_t ClipBits)
{
    TMasterMonitor& M = Mix.MasterMonitor;
    if (!M.Enabled.load(std::memory_order_acquire))
        return;
    Links.SetMasterClipLights(ClipBits & 1, ClipBits & 2);
    if (M.Monitor && M.Monitor->Input(Mix.MixBlock.BlockStart(), Length))
        M.DataReady.store(true, std::memory_order_release);
}

void TAudioOutput::CountUnderrun()
{
    UnderrunCount.fetch_add(1, std::memory_order_acq_rel);
    Posts.PostVisualUpdate(UnderrunRefreshKind);
}

// Limits the slope to MixRampRes per frame: over 100 frames a change of up to 100 * MixRampRes
// lands on Goal, while a larger one covers just that much and leaves the rest to later slices. A
// zero length gives no division.
void TAudioOutput::StartMainVolumeRamp(float Goal, int32_t SliceLength)
{
    // The slice starts where the last one ended, however many output pairs applied it.
    FRampStart = FRampGoal;
    FRampLength = SliceLength;
    const float Change = Goal - FRampStart;
    const float MaxChange = MixRampRes * float(std::max(SliceLength, 1));
    if (std::fabs(Change) <= MaxChange) {
        FRampStep = SliceLength > 0 ? Change / float(SliceLength) : 0;
        FRampGoal = Goal;
    } else {
        FRampStep = Change > 0 ? MixRampRes : -MixRampRes;
        FRampGoal = FRampStart + FRampStep * float(SliceLength);
    }
}

void TAudioOutput::SnapGainRamps()
{
    FRampStart = FRampGoal = Routine.MainVolume * Routine.FadeGain;
    FRampStep = 0;
    if (Routine.Mixer)
        Routine.Mixer->Mixer.SnapAllFXTrackRamps();
}

// Works in place and leaves the ramp state untouched, so several output pairs can apply the same
// ramp within one slice.
void TAudioOutput::ApplyMainVolumeRamp(float* Buffer)
{
    CopyRamp_32FS(Buffer, Buffer, FRampLength, FRampStart, FRampStep);
}
