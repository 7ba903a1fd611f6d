/*
 * Turns the note router's and position commands into calls on the transport, the tap window, the
 * metronome and the channel rack. Both kinds of position change use the same transport call, told
 * apart by its flags. Entering step edit is the one command made of several steps.
 */
#include "engine/app/EngineKeyCommandLinks.h"

#include "engine/app/AppReady.h"
#include "engine/app/EngineMIDIProcessLinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/TriggerQueue.h"

void TEngineKeyCommandLinks::ShowHint(const std::u16string& Text) { E.VisualUpdates().ShowHintMsg(Text); }

bool TEngineKeyCommandLinks::TapTempoFocused() { return E.MIDIProcess().TapTempoFocused(); }

void TEngineKeyCommandLinks::TapTempo() { E.MIDIProcess().TapTempo(); }

bool TEngineKeyCommandLinks::Busy() { return !IsAppNotBusy(); }

void TEngineKeyCommandLinks::SetSongPos(int32_t Tick, bool KeepVoices)
{
    E.Transport().SetSongPos(Tick, KeepVoices ? SongPos_KeepVoices : 0);
}

void TEngineKeyCommandLinks::SetGoalPos(int32_t Tick) { E.Transport().SetSongPos(Tick, SongPos_GoalOnly); }

void TEngineKeyCommandLinks::UpdatePlayRange() { E.UpdatePlayRange(); }

// Stops playback, leaves song mode and disarms recording, in that order, changing only what is on.
// With the transport stopped, song mode off and no recording, the call does nothing.
void TEngineKeyCommandLinks::LeaveTransportForStepEdit()
{
    TTransport& T = E.Transport();
    // The stop command doubles as the panic when nothing plays, so it is sent only while the song
    // is not stopped.
    if (E.Song().PlayState != PlayState_Stopped)
        T.SetTransportPlaying(Transport_Stop, 0);
    if (E.Song().SongMode)
        T.SetSongMode(0, 0);
    if (T.IsRecording())
        T.SetRecordArmed(false);
}

bool TEngineKeyCommandLinks::MetronomeOn() { return E.Routine().MetronomeOn; }

void TEngineKeyCommandLinks::PlayMetronomeTick() { ::PlayMetronomeTick(E.Voices(), E.MetronomeChannel(), 0); }

// No editor keeps a snap setting yet: a step.
int32_t TEngineKeyCommandLinks::GlobalSnapStep() { return E.Song().TicksPerStep; }

void TEngineKeyCommandLinks::UnmuteAllChannels() { ::UnmuteAllChannels(E.Rack()); }

void TEngineKeyCommandLinks::SoloChannel(int32_t Channel) { SoloChannelAt(E.Rack(), Channel); }

void TEngineKeyCommandLinks::ToggleChannelMute(int32_t Channel) { ToggleChannelMuteAt(E.Rack(), Channel); }
