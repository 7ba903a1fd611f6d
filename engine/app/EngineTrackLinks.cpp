/*
 * Connects the mixer's track table to the rest of the engine. Calls about the strips, slots and
 * cables go to Window and are dropped while it is null. Channel calls take a rack index and act on
 * that channel directly, and the others go to the voices, output, delay compensation or recording.
 * Window is borrowed: nothing here creates or frees it.
 */
#include "engine/app/EngineTrackLinks.h"

#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/ASIOOutput.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/FXTrackRecording.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/VoiceEngine.h"

namespace {

// Dereferences what GetChannel returns, so callers must pass an index from 0 to ChannelCount() -
// 1.
TPublicChannel& ChannelOf(TEngineObjects& E, int32_t Index) { return *E.Rack().ChanList.GetChannel(Index); }

} // namespace

void TEngineTrackLinks::RefreshStrip(int32_t Track)
{
    if (Window)
        Window->RefreshStrip(Track);
}

// The table's changes (enabling, routes, names, order) reach the surfaces as all tracks'.
void TEngineTrackLinks::TracksChangedOnControllers() { E.MIDIDevices().Controllers().NotifyControllersTrackChanged(-1); }

void TEngineTrackLinks::UpdateMixerControls()
{
    if (Window)
        Window->UpdateMixerControls();
}

void TEngineTrackLinks::RepaintSlotList(int32_t Track)
{
    if (Window)
        Window->RepaintSlotList(Track);
}

void TEngineTrackLinks::RefreshSlotButtons(int32_t Track, int32_t Slot)
{
    if (Window)
        Window->RefreshSlotButtons(Track, Slot);
}

void TEngineTrackLinks::RefreshMixerControls()
{
    if (Window)
        Window->RefreshMixerControls();
}

void TEngineTrackLinks::RepaintCables()
{
    if (Window)
        Window->RepaintCables();
}

void TEngineTrackLinks::UpdateAll()
{
    if (Window)
        Window->UpdateAll();
}

void TEngineTrackLinks::ScrollToTrack(int32_t Track)
{
    if (Window)
        Window->ScrollToTrack(Track);
}

int32_t TEngineTrackLinks::ChannelCount() { return E.Rack().ChanList.Count(); }
int32_t TEngineTrackLinks::ChannelTargetFXTrack(int32_t C) { return ChannelOf(E, C).TargetFXTrack(); }
void TEngineTrackLinks::SetChannelTargetFXTrack(int32_t C, int32_t Track) { ChannelOf(E, C).SetTargetFXTrack(Track); }
bool TEngineTrackLinks::ChannelRoutedToMixer(int32_t C) { return ChannelOf(E, C).IsRoutedToMixer(); }
bool TEngineTrackLinks::ChannelSelected(int32_t C) { return ChannelOf(E, C).Selected; }
// Writes the flag alone; nothing here repaints the rack.
void TEngineTrackLinks::SetChannelSelected(int32_t C, bool Value) { ChannelOf(E, C).Selected = Value; }
// Does the same as SetChannelTargetFXTrack: routing a channel is no more than giving it a new
// target.
void TEngineTrackLinks::RouteChannelToFXTrack(int32_t C, int32_t Track) { ChannelOf(E, C).SetTargetFXTrack(Track); }
// The metronome has a channel of its own in the engine objects, so no rack index is involved.
int32_t TEngineTrackLinks::MetronomeTargetFXTrack() { return E.MetronomeChannel().TargetFXTrack(); }

void TEngineTrackLinks::MapVoiceFXTracks(const int32_t* Map)
{
    TVoiceEngine& Voices = E.Voices();
    for (int32_t I = 0; I < Voices.ActiveVoiceCount(); ++I) {
        TMixVoice& V = *Voices.Voice(I);
        // Map is indexed by the old track and holds the new one. With {0, 2, 1} a voice on track 1
        // moves to 2 and one on 2 moves to 1. Each voice is looked up once, so swaps do not undo
        // themselves. Map needs an entry for every track an active voice targets.
        V.TargetFXTrack = Map[V.TargetFXTrack];
    }
}

int32_t TEngineTrackLinks::OutputDeviceKind()
{
    const int32_t Kind = E.Output().OutputDeviceKind;
    // Kinds below OutputKind_None are folded into NoOutputDevice; OutputKind_None itself and those
    // above it are returned unchanged.
    return Kind < OutputKind_None ? NoOutputDevice : Kind;
}

void TEngineTrackLinks::ReacquireAudioDevice() { E.Output().ReacquireAudioDevice(); }
void TEngineTrackLinks::ApplyDeviceBufferLength(bool KeepBuffers) { E.Output().ApplyDeviceBufferLength(KeepBuffers); }
void TEngineTrackLinks::ApplyMainVolumeRamp(float* MasterBuffer) { E.Output().ApplyMainVolumeRamp(MasterBuffer); }
void TEngineTrackLinks::ClearASIOTrackLists() { E.ASIO().ClearASIOTrackLists(); }
void TEngineTrackLinks::UpdateFXTrackDelays() { E.Delays().UpdateFXTrackDelays(); }
void TEngineTrackLinks::SetFXTrackArmed(int32_t Track, bool Armed) { E.Recording().ArmRecording(Track, Armed, false); }
