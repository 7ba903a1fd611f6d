/*
 * Turns the integer knob settings of a channel into the floats and tick counts used for playing.
 * Each UpdateLevels_ method rebuilds one group from the stored values, never from its earlier
 * result, so it can be repeated freely but must run after a setting it reads has changed. Pan,
 * volume and pitch also go out as plugin events when the channel is a MIDI output.
 */
#include "engine/channels/ChannelLevels.h"

#include "Units/base/Rounding.h"
#include "engine/channels/Channel.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/LogKnob.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {
constexpr int32_t PlugEvent_Pan = 2;
constexpr int32_t PlugEvent_Volume = 3;
constexpr int32_t PlugEvent_Pitch = 4;
constexpr float KnobUnity = 12800;
constexpr float FilterUnity = 256;
constexpr int32_t PanCentre = 6400;
constexpr float VelocityTrackScale = 128;
constexpr float KeyTrackScale = 307200;  // 128 is the full range over 2400 cents
}

void TChannel::UpdateLevels()
{
    UpdateLevels_Pan();
    UpdateLevels_Vol();
    UpdateLevels_Pitch();
    UpdateLevels_Filter();
}

void TChannel::SendMIDIOut(int32_t EventID, int32_t Value, int32_t Second)
{
    if (IsMIDIOut && IsNative())
        BrivoPlug->ProcessEvent(EventID, Value, Second);
}

void TChannel::UpdateLevels_Pan()
{
    if (ACArticulator)
        UpdateLevels_AutoClip();
    // Sums in 64 bits: a damaged project's knob words may be anything.
    const int64_t P = int64_t(IntLevels.Pan) + OfsLevels.Pan - PanCentre;
    // A knob at 9600 with no offset gives P = 3200: pan 0.5, and 96 and 32 in the event. Full
    // right gives 64 + 64 = 128, which the clamp brings to 127.
    Levels.Pan = float(P) / PanCentre;
    const int64_t B = P / 100;
    SendMIDIOut(PlugEvent_Pan, int32_t(std::clamp<int64_t>(B + 64, 0, 127)), int32_t(std::clamp<int64_t>(B, -64, 64)));
}

void TChannel::UpdateLevels_Vol()
{
    // Returns before the event, so a disabled KV720 channel sends no volume either.
    if (ChanType == ChanType_KV720 && !ChanEnabled) {
        Levels.Vol = 0;
        return;
    }
    if (ACArticulator)
        UpdateLevels_AutoClip();
    Levels.Vol = LevelCurve(IntLevels.Vol / KnobUnity) * LevelCurve(OfsLevels.Vol / KnobUnity);
    // The defaults 10000 and 12800 give 100; both at 12800 give 128, cut to 127.
    const int64_t MIDIVol = std::min<int64_t>(int64_t(IntLevels.Vol) * OfsLevels.Vol / 1280000, 127);
    SendMIDIOut(PlugEvent_Volume, int32_t(MIDIVol), int32_t(std::bit_cast<uint32_t>(Levels.Vol)));
}

void TChannel::UpdateLevels_Pitch()
{
    const double FineTune = WAVSample->FineTune;
    // In double: a damaged file's root key may be any word.
    const double MiddleNoteCents = WAVSample->MiddleNote * 100.0;
    const int32_t MasterPitch = Pitchable ? Rack.MasterPitch : 0;
    if (IsMIDIOut) {
        // For MIDI output the knob, fine tune and master pitch travel in the event, so only the
        // root key stays in the level; adding them here too would count them twice.
        Levels.Pitch = float(-MiddleNoteCents);
        SendMIDIOut(PlugEvent_Pitch, int32_t(Round(IntLevels.Pitch + FineTune + MasterPitch)), 0);
        return;
    }
    Levels.Pitch = float(IntLevels.Pitch + FineTune - MiddleNoteCents + MasterPitch);
}

void TChannel::UpdateLevels_Filter()
{
    switch (GenType) {
    case GenType_None:
    case GenType_HostVoices:
        Levels.FCut = (int64_t(IntLevels.FCut) + OfsLevels.FCut) / FilterUnity;
        Levels.FRes = (int64_t(IntLevels.FRes) + OfsLevels.FRes) / FilterUnity;
        break;
    // For these kinds only the offsets count; the channel's own cutoff and resonance knobs are
    // left out.
    case GenType_OwnVoices:
    case GenType_Layer:
        Levels.FCut = OfsLevels.FCut / FilterUnity;
        Levels.FRes = OfsLevels.FRes / FilterUnity;
        break;
    default:
        break;
    }
}

// The two knobs are the output's ends. Pan 3200 and volume 9600 give base 0.25 and span 0.5; an
// LFOIntLevel of 64 then gives an LFO level of 0.25. The span is negative when the maximum lies
// below the minimum.
void TChannel::UpdateLevels_AutoClip()
{
    ACArticulator->BaseLevel = IntLevels.Pan / KnobUnity;
    ACArticulator->EnvLevel = IntLevels.Vol / KnobUnity - ACArticulator->BaseLevel;
    ACArticulator->LFOLevel = ACArticulator->LFOIntLevel / 128.0f * ACArticulator->EnvLevel;
}

// Stores the neutral points: velocity as a negated curve value, so a middle of 128 gives -1, and
// key as cents from key 60, so key 72 gives 1200.
void TChannel::UpdateLevels_TrackMiddle()
{
    TTrackRow& Velocity = TrackLevels[VelocityTrackRow];
    TTrackRow& Key = TrackLevels[KeyTrackRow];
    Velocity.MiddleOffset = -LevelCurve(Velocity.Middle / 128.0f);
    Key.MiddleOffset = float((double(Key.Middle) - DefaultKeyMiddle) * 100);
}

void TChannel::UpdateLevels_Track()
{
    // Stays false only if all six amounts are zero.
    TrackingEnabled = false;
    for (int32_t T = 0; T < 3; ++T) {
        TrackingEnabled |= TrackLevels[VelocityTrackRow].Amounts[T] != 0 || TrackLevels[KeyTrackRow].Amounts[T] != 0;
        TrackLevels[VelocityTrackRow].Factors[T] = TrackLevels[VelocityTrackRow].Amounts[T] / VelocityTrackScale;
        TrackLevels[KeyTrackRow].Factors[T] = TrackLevels[KeyTrackRow].Amounts[T] / KeyTrackScale;
    }
}

void TChannel::UpdateLevels_Crossfade()
{
    const size_t N = (LayerFlags & LayerCrossfadeFlag) ? LayerList.size() : 0;
    // The level list must match the layer list, or be empty without crossfade. Voices are ended
    // before the resize, which may move the storage, and the lock covers both steps.
    if (N != LayerLevels.size()) {
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        Hosting.Links.KillPluginVoices(this);
        LayerLevels.resize(N);
    }
    const double F = LayerFadeLevel / 256.0;
    // A single layer simply follows the knob; the formula below would hold it at 1. With four
    // layers and a knob of 128 the position is 1.5, giving 0, 0.5, 0.5, 0.
    if (N == 1)
        LayerLevels[0] = F;
    else
        for (size_t I = 0; I < N; ++I)
            LayerLevels[I] = std::max(0.0, 1 - std::abs(F * double(N - 1) - double(I)));
}

void TChannel::UpdateTimes()
{
    const int32_t TicksPerStep = Rack.Song.TicksPerStep;
    FinalPortaTime = LogKnobToTicks(PortaTime, TicksPerStep);
    FinalArpTime = LogKnobToTicks(std::min(ArpTime, MaxArpTimeKnob), TicksPerStep);
    // The gate lasts at least one tick, even if the knob converts to 0.
    FinalGateTime = std::max(LogKnobToTicks(GateTime, TicksPerStep), 1);
    FinalShiftTime = LogKnobToTicks(ShiftTime, TicksPerStep);
}

void TChannel::UpdateEnvelopes()
{
    for (TEnvelope& Env : WAVSample->Envelopes.Env)
        ComputeEnvelopeRates(Env);
}
