/*
 * Renders the mix into buffers the host owns, in three calls that must come in order: start,
 * render, end. The start takes the mixer lock, moves the output position on and points each routed
 * track at its host buffers; the render then mixes up to the new position; the end lets the lock
 * go. A start without its end would leave the mixer locked. Tracks keep the host's pointers, not
 * copies, so the buffers must stay valid until the block has ended.
 */
#include "engine/app/HostBlockRender.h"

#include "Units/base/Rounding.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginDevice.h"

#include <algorithm>

namespace {

// Output Num (a pair's left buffer number) silenced for Length frames.
void ClearHostOutput(const TPluginDevice& Device, float* const* Buffers, int32_t Num, int32_t Length)
{
    // Num counts single channels, two per output. Num 4 is Buffers[2] with 2 * Length floats when
    // interleaved, otherwise Buffers[4] and Buffers[5] with Length floats each.
    if (Device.HostInterleaved) {
        std::fill_n(Buffers[Num / 2], 2 * size_t(Length), 0.0f);
    } else {
        std::fill_n(Buffers[Num], size_t(Length), 0.0f);
        std::fill_n(Buffers[Num + 1], size_t(Length), 0.0f);
    }
}

} // namespace

void StartHostBlock(TEngineObjects& E, float* const* Buffers, double SysTime, int32_t Length, int32_t Flags)
{
    TAudioOutput& Output = E.Output();
    TPluginDevice& Device = E.PluginDevice();
    // SysTime is in nanoseconds and the stamp in milliseconds: 5000000 becomes 5.
    if (Device.OutputLatency != 0 && (Flags & HostBlockTimed))
        Output.StampOutputAt(uint32_t(Round(SysTime / 1000000)));
    else
        Output.StampOutput();
    E.Mix().EnterMixLock();
    Output.OutputPos += Length;
    Output.WrapMixPositions();
    TVisualUpdates& Updates = E.VisualUpdates();
    // Moves the requested position on by the block's length in ticks: 512 samples at 128 per tick
    // add 4. Load and store are separate steps; the mixer lock, which FollowHostSongTime also
    // holds when it stores, keeps the two from overwriting each other.
    Updates.RequestedSongPos.store(Updates.RequestedSongPos.load() + Length / E.Song().SamplesPerTick);

    const bool Open = Device.PluginOutputActive.load(std::memory_order_acquire);
    if (Open) {
        TMixerTracks& Mixer = E.Mixer();
        for (int32_t T = 0; T < FXTrackCount; ++T) {
            TFXTrack& Track = Mixer.Track(T);
            const int32_t Num = Track.AsioOutBufferNum;
            // A negative number means the track has no host output of its own.
            if (Num < 0)
                continue;
            Track.TempOutput = Device.HostInterleaved ? TVSTInput{Buffers[Num / 2], nullptr}
                                                      : TVSTInput{Buffers[Num], Buffers[Num + 1]};
        }
        for (const int32_t Num : Device.UnusedHostOutputs)
            ClearHostOutput(Device, Buffers, Num, Length);
    } else {
        // O counts stereo outputs, while ClearHostOutput wants the left buffer number, hence 2 *
        // O.
        for (int32_t O = 0; O < Device.HostOutputCount; ++O)
            ClearHostOutput(Device, Buffers, 2 * O, Length);
    }
    Output.BeginCPUMeasure();
}

void RenderHostBlock(TEngineObjects& E, int32_t Length)
{
    if (!E.PluginDevice().PluginOutputActive.load(std::memory_order_acquire))
        return;
    TMixResources& Mix = E.Mix();
    Length = std::min(Length, Mix.MixBufferLength);
    if (Length <= 0)
        return;
    TMixRoutine& Routine = E.Routine();
    // The target is an absolute mix position, so the length is added to the present one.
    Routine.RenderMixToPos(Routine.MixPos + Length);
    E.Output().FeedMasterMonitor(Length, 0);
    float* Master = Mix.MixBlock.BlockStart();
    // Cleared only after the monitor has been fed; each frame holds two samples, hence 2 * Length.
    std::fill_n(Master, 2 * size_t(Length), 0.0f);
}

void EndHostBlock(TEngineObjects& E)
{
    E.Output().EndCPUMeasure();
    E.Mix().LeaveMixLock();
}
