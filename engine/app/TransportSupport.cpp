// The transport's smaller routines: the play state with its count-in, the start at the current
// position, the start marker, the current pattern, the tempo nudge, the panic and the pause
// around device changes.
#include "engine/app/Transport.h"

#include "Units/base/Rounding.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/TransportLinks.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"

#include <cmath>

namespace {

const std::u16string PrecountHint = u"Precounting...";

} // namespace

// The common end of every play state change made here. Asking for the current state does nothing,
// so the hints, plugins and controllers hear of real changes only.
void TTransport::SetPlayState(int32_t State)
{
    TSongState& Song = E.Song();
    if (State == Song.PlayState)
        return;
    if (Song.PlayState == PlayState_Precount)
        E.VisualUpdates().ShowHintMsgDelayed(u"");
    if (State == PlayState_Precount)
        E.VisualUpdates().ShowHintMsgDelayed(PrecountHint);
    // Gain ramps are snapped only when leaving the stopped state, not when a count-in turns into
    // playback.
    if (State != PlayState_Stopped && Song.PlayState == PlayState_Stopped)
        E.Output().SnapGainRamps();
    Song.PlayState = State;
    // A count-in counts as playing here too, since only the stopped state is excluded. The flag is
    // set before the plugins are told.
    E.Hosting().Song.Playing = State != PlayState_Stopped;
    UpdatePlayingAllPlugins(E.Hosting());
    Song.UpdateSongTimeCounter();
    FLinks->NotifyControllersTransport();
    TMixRoutine& R = E.Routine();
    // Tempo fades, the sync factor and the fade gain do not outlive a change of state.
    R.TempoFadeFlags = 0;
    Song.SyncTempoMul = 1.0;
    R.FadeGain = 1.0f;
}

// The count-in in ticks, where -1 means none. One bar of 384 ticks gives 384, but only when
// recording is armed, playback is stopped and no PreRoll is set; otherwise PreRoll is returned as
// it stands.
double TTransport::GetPrecountTicksF()
{
    if (PrecountOption && PreRoll == -1.0 && E.Song().PlayState == PlayState_Stopped && FLinks->SongPosFree() &&
        !E.Render().Rendering() && FLinks->RecordButtonDown())
        return double(PrecountBars) * E.Song().TicksPerBar;
    return PreRoll;
}

int32_t TTransport::GetPrecountTicks(bool RoundUp)
{
    const double Ticks = GetPrecountTicksF();
    const int32_t Whole = int32_t(std::trunc(Ticks));
    // A count of 10.5 gives 10, or 11 when rounding up; the -1 for none is whole and stays -1.
    return RoundUp && Ticks != Whole ? Whole + 1 : Whole;
}

void TTransport::SetPlayStateWithPrecount(int32_t State)
{
    // The length is worked out while the old state still stands, because GetPrecountTicksF grants
    // a count-in only from stopped. When EndPrecount asks for playing, the state is
    // PlayState_Precount and PreRoll is back at -1, so the result is -1 and real playback follows.
    if (State == PlayState_Playing && E.Song().PlayState != PlayState_Playing) {
        PrecountTicks = GetPrecountTicks(false);
        // A pre-roll serves one start only.
        PreRoll = -1.0;
        if (PrecountTicks >= 0)
            State = PlayState_Precount;
    } else {
        PrecountTicks = -1;
    }
    // The mix routine counts the count-in down tick by tick.
    E.Routine().PrecountTicksLeft = PrecountTicks;
    SetPlayState(State);
}

void TTransport::EndPrecount(bool Stop)
{
    if (E.Song().PlayState != PlayState_Precount)
        return;
    if (Stop)
        SetTransportPlaying(Transport_Stop, 0);
    else
        SetPlayStateWithPrecount(PlayState_Playing);
}

void TTransport::StartPlayback()
{
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    TSongState& Song = E.Song();
    const int32_t BarTicks = Song.TicksPerBar;
    // A pattern of at most one bar, without a user-set range end, starts on a bar line: with 384
    // ticks to the bar, position 500 becomes 384. Count-in positions below 0 and renders are left
    // as they are.
    if (SongPosTicks() >= 0 && !E.Render().Rendering() && !Song.SongMode &&
        Song.PatternTable[size_t(Song.CurPatNum)].PatLength <= BarTicks && PlayRangeEnd < 0)
        SetSongPosTicks(double(Round(SongPosTicks()) / BarTicks * BarTicks));
    UpdatePlayRange();
    // While this is set SetPlayStartMarker ignores calls, so the jump to the start position cannot
    // move the user's marker.
    FHoldPlayStartMarker = true;
    SetSongPos(SongPosTicks(), 0);
    FHoldPlayStartMarker = false;
    // Last, so that the range and position are ready before the state says playing.
    SetPlayStateWithPrecount(PlayState_Playing);
}

void TTransport::SetPlayStartMarker(int32_t Tick)
{
    // With RememberStartOption off this also ignores -1, so an existing marker is not cleared.
    if (!RememberStartOption || Tick == PlayStartMarker || FHoldPlayStartMarker)
        return;
    PlayStartMarker = Tick;
    ShowPlayStartMarker();
}

void TTransport::ShowPlayStartMarker()
{
    FLinks->MovePlayStartArrows(E.Song().SongMode, PlayStartMarker);
    FLinks->ShowPlayStartMarker(PlayStartMarker);
}

void TTransport::SetCurrentPattern(int32_t Pattern)
{
    TSongState& Song = E.Song();
    Song.CurPatNum = Pattern;
    FLinks->UpdateStepsShown();
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    if (Song.SongMode)
        return;
    // A count-in is stopped rather than carried over to the new pattern.
    EndPrecount(true);
    // Queued triggers wait on the mix routine's own tick count, which the jump leaves alone.
    if (Song.PlayState != PlayState_Stopped) {
        // Playback keeps its place within the bar: tick 1000 with 384 ticks to the bar goes on at
        // 232.
        Song.SongPos %= Song.TicksPerBar;
        E.Routine().AfterSongJump();
        SliderPos = Song.SongPos;
    }
    if (SongPosResetPending) {
        SongPosResetPending = false;
        // A reset that was put off until the pattern change replaces the position here.
        ResetPlayPosToStart();
    }
}

void TTransport::SetTempoNudge(double Factor)
{
    TSongState& Song = E.Song();
    Song.TempoNudge = Factor;
    {
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        // The project tempo is set again to its own value, after the new factor has been stored.
        Song.SetProjectTempo(Song.GetProjectTempo(), false);
    }
    E.Posts().ShowHintMsg(Factor > 1 ? u"^g" : Factor < 1 ? u"^j" : u"");
}

void TTransport::PanicReset()
{
    // Skipped at a factor of 1, which would otherwise blank the hint.
    if (E.Song().TempoNudge != 1)
        SetTempoNudge(1);
    SendAllNotesOff();
    ResetAllChannels(1, true);
}

void TTransport::SendAllNotesOff() { E.MIDI().SilenceGenericOutputs(); }

void TTransport::ResetAllChannels(int32_t Mode, bool StopVoices)
{
    // One lock covers voices, channels, mixer tracks and plugins, so no mixing happens between the
    // steps.
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    if (StopVoices)
        KillAllVoices(E.Voices());
    const TChanList& Channels = E.Rack().ChanList;
    for (int32_t I = 0; I < Channels.Count(); ++I)
        Channels.GetChannel(I)->ResetActivity();
    for (int32_t T = 0; T < FXTrackCount; ++T)
        E.Mixer().ClearFXTrackState(T);
    if (Mode == 1)
        ResetAllPlugins(E.Hosting());
}

void TTransport::EndPlayingEventChannels() { E.Routine().Playback.EndAllChannels(); }

void TTransport::PausePlaybackForChange()
{
    // Remembers the state for ResumePlaybackAfterChange. A count-in is paused as well, but only
    // PlayState_Playing is resumed, and only with an output device.
    PausedForChange = E.Song().PlayState;
    if (PausedForChange != PlayState_Stopped)
        SetTransportPlaying(Transport_Pause, 0);
}

void TTransport::ResumePlaybackAfterChange()
{
    if (E.Output().OutputDeviceKind != OutputKind_None && PausedForChange == PlayState_Playing)
        SetTransportPlaying(Transport_Play, 0);
}

// Unlike SetRecordArmed, this runs the button's click handler.
void TTransport::ReleaseRecordBtn() { FLinks->SetRecordButton(false, true); }

// This is the stopped position, kept apart from Song.SongPos, which moves during playback.
double TTransport::SongPosTicks() const { return E.Song().StoppedPos; }
void TTransport::SetSongPosTicks(double Ticks) { E.Song().StoppedPos = Ticks; }

// On the audio thread, under the mixer lock: the plugins hear that playback runs, and the
// count-in's hint goes.
void TTransport::PrecountEnded()
{
    // The play state itself is not changed here; EndPrecount does that.
    E.VisualUpdates().ClearDelayedHint();
    E.Hosting().Song.Playing = true;
    UpdatePlayingAllPlugins(E.Hosting());
}
