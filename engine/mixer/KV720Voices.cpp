/*
 * Renders the synth channels one after another into a shared scratch buffer and adds each to its
 * target track before the next overwrites it. Gains ramp from the values the channel kept from its
 * last slice.
 */
#include "engine/mixer/KV720Voices.h"

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/VolPan.h"

namespace {

void RenderKV720Channel(const TKV720Channel& Channel, TKV720Links& Links, float* Scratch, int32_t Length)
{
    TKV720& Synth = *Channel.Synth;
    float GoalL, GoalR;
    PanVolToLR(GoalL, GoalR, Synth.CurLevels.Pan, 2 * Synth.CurLevels.Vol);
    // A channel just switched off still renders while its gains differ from their goals, so it
    // isn't cut off in mid-ramp.
    const bool Ramping = GoalL != *Channel.LastLVol || GoalR != *Channel.LastRVol;
    if (!Channel.Enabled && !Ramping) {
        // Off: only the LFO moves on, so that it stays in time.
        Synth.LFO1Phase += uint32_t(Length) * Synth.LFOStep();
        return;
    }
    Synth.Render_32FM(Scratch, Length);
    const TKV720Track Track = Links.KV720Track(Channel.TargetFXTrack);
    Track.Used->store(2, std::memory_order_relaxed);
    // Taken only after the synth has rendered, so other threads adding to this track wait just for
    // the mix.
    TPICriticalSectionLock Lock(*Track.BufferLock);
    MixWave_32FM_32FS_Ramp(Scratch, Track.Buffer, Length, GoalL, GoalR, *Channel.LastLVol, *Channel.LastRVol,
                           MixRampRes);
}

} // namespace

void RenderKV720Voices(TKV720Links& Links, TLocalRenderer& MainRenderer, int32_t Length)
{
    if (Length <= 0)
        return;
    const int32_t Count = Links.KV720ChannelCount();
    for (int32_t I = 0; I < Count; ++I) {
        const TKV720Channel Channel = Links.KV720Channel(I);
        if (Channel.Synth)
            RenderKV720Channel(Channel, Links, MainRenderer.TempMixBuffer[4], Length);
    }
}
