/*
 * Drives the main window's refresh from the shared animation timer. A frame shows the play
 * position or count-in, updates the meters, drains the visual message queue and then decays the
 * lamps, so a lamp lit by a message is already drawn at full level in that frame. Queue messages
 * either run a numbered refresh kind, the same path as the callback installed on Updates, or light
 * lamps and pass on keys, rates and control changes. Song and transport state is read from Engine,
 * and windows are mostly reached through Links. Countdowns and the decay step are derived from
 * FrameInterval, so they keep about the same real time at other frame rates.
 */
#include "engine/mainwindow/GUIRefresh.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Units/base/Rounding.h"
#include "Units/base/VistaUtil.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "engine/app/EngineMIDIClock.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/Activity.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/GUIRefreshLinks.h"
#include "engine/mainwindow/MainWindowOps.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/DSP_Plugins.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"

namespace {

// The message kinds of the visual message queue besides refresh requests.
enum : intptr_t { vmKey = 1, vmSampleRate = 2, vmMultiLink = 4, vmDebugLog = 5, vmControl = 6, vmPattern = 7, vmTrack = 8 };

// What recording takes (the transport's record filter).
enum : int32_t { RecordFilter_Automation = 1, RecordFilter_Notes = 2, RecordFilter_Clips = 8 };

constexpr int32_t ControlRefreshFlags = 26;
// Paints handled by an idle frame, so windows keep repainting while the GUI thread is loaded.
constexpr int32_t IdlePaintMessages = 256;

// The rack's step at pattern tick P (-1 none): odd steps play late by the swing.
int32_t PlayStepAt(const TSongState& Song, const TPatInfo& Pattern, double P)
{
    if (P < 0)
        return -1;
    // At least 1, because it is a divisor below.
    const int32_t StepTicks = std::max(Song.TicksPerStep, 1);
    int32_t T = RoundInt32(P);
    // With 24 ticks per step and a swing of 6, tick 26 lies in step 1 and becomes 20; T reaches
    // 24, the start of step 1, only at tick 30.
    if (T / StepTicks % 2 == 1)
        T -= Song.SwingTicks;
    const int32_t Step = GetPatternStepAt(Pattern, T, StepTicks);
    return Step >= Pattern.SSLength ? -1 : Step;
}

void DispatchWaitingPaints()
{
    TMsg Msg;
    // The limit ends the loop even when windows keep invalidating themselves while they paint.
    for (int32_t I = 0; I < IdlePaintMessages; ++I) {
        if (!PeekMessage(Msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            return;
        DispatchMessage(Msg);
    }
}

} // namespace

bool DecayActivity(TActivity& Activity, float Decay)
{
    // A rise is taken in full and only a fall is limited: with Decay 0.08, a hit at Level 1 shows
    // 1.0 at once, then 0.92 on the next step.
    const float New = std::max(Activity.Level, Activity.Level_Vis - Decay);
    const bool Changed = New != Activity.Level_Vis;
    Activity.Level_Vis = New;
    // Level is used up by each step. A hit therefore lasts one step, after which the lamp falls to
    // 0.5 while Ref is at least 1, or to 0 otherwise.
    Activity.Level = Activity.Ref.load(std::memory_order_relaxed) >= 1 ? 0.5f : 0.0f;
    return Changed;
}

// SyncState and BeatState refer into the engine's MIDI clock, so the engine must outlive this
// object. The timer is not connected here; that takes a call to EnableVisualTimer.
TGUIRefresh::TGUIRefresh(TEngineObjects& SetEngine, TVisualUpdates& SetUpdates, TMainWindowOps& SetOps,
                         TGUIRefreshLinks& SetLinks)
    : SyncState(SetEngine.MIDIClock().Clock().SyncLight), BeatState(SetEngine.MIDIClock().Clock().BeatValue),
      Engine(SetEngine), Updates(SetUpdates), Ops(SetOps), Links(SetLinks)
{
    // Reserved, so that lighting lamps never allocates.
    PatternLamps.SetCapacity(PatternCount);
    TrackLamps.SetCapacity(PLTrackCount);
    SetFrameInterval(std::abs(GetFramesDuration(0)));
    Updates.HandleVisualUpdate = [this](int32_t Kind) { HandleVisualUpdate(Kind); };
}

TGUIRefresh::~TGUIRefresh()
{
    // The timer and the callback both hold this object's address, so both are detached before it
    // goes away.
    EnableVisualTimer(false);
    Updates.HandleVisualUpdate = nullptr;
}

void TGUIRefresh::SetFrameInterval(int32_t IntervalMS)
{
    // At least 1, because the lines below and the frame countdowns divide by it. An interval of 16
    // ms gives a BusyThreshold of 3, a SlowStepReload of 16 (15.625 rounded) and a Decay of 0.08.
    // At 0.005 per ms a full lamp fades out in about 200 ms at any interval.
    FrameInterval = std::max(1, IntervalMS);
    BusyThreshold = int32_t(Round(48.0 / FrameInterval));
    SlowStepReload = int32_t(Round(250.0 / FrameInterval));
    Decay = float(FrameInterval) * 0.005f;
}

void TGUIRefresh::TimerCallback(void* Self) { static_cast<TGUIRefresh*>(Self)->VisualTimerTimer(); }

void TGUIRefresh::EnableVisualTimer(bool On)
{
    // Built the same way for both calls, so the disconnect names the same callback and object as
    // the connect. Once ShuttingDown is set, a request to enable disconnects instead.
    const TObjProc Proc{&TimerCallback, this};
    if (On && !ShuttingDown)
        ConnectSharedAnimTimer(Proc, false);
    else
        DisconnectSharedAnimTimer(Proc);
}

bool TGUIRefresh::ApplyRequestedPlayState(int32_t State)
{
    // -1 means that no state was requested; any other value returns true, even when the state is
    // already in force.
    if (State == -1)
        return false;
    TSongState& Song = Engine.Song();
    if (State == 1 && Engine.Rack().PluginMode)
        Ops.SetSongPosUnlocked(false);
    if (State != Song.PlayState) {
        Links.SetTransportPlaying(State, 0);
        // A negative value means no pause position. Kind 8 stores -1 beforehand, so an older pause
        // position cannot replace the one it is about to set.
        const int32_t PausePos = Updates.RequestedPausePos.load();
        if (State == 2 && PausePos >= 0)
            Links.SetSongPos(PausePos, 3);
    }
    return true;
}

void TGUIRefresh::HandleVisualUpdate(int32_t Kind)
{
    Updates.MarkHandled(Kind);
    switch (Kind) {
    case 1: {
        // The digits are ASCII, so they widen to UTF-16 one to one.
        const std::string Count = std::to_string(Engine.Output().GetUnderrunCount());
        Links.ShowUnderruns(u"Underruns " + std::u16string(Count.begin(), Count.end()));
        break;
    }
    case 2: Updates.ShowHintMsg(u"^hError while executing a mapping formula"); break;
    case 4: Links.UpdateMRU(); break;
    case 5: Links.PreviewBrowserItem(); break;
    case 6: Links.ReopenAudioOutput(); break;
    case 7:
        Links.NotifyControllersStateChanged();
        Links.UpdateAutoSaveTimer();
        break;
    case 8: {
        TMixResources& Mix = Engine.Mix();
        // Held across the position, the play state and the seek, so that another holder of the
        // lock does not find them half changed.
        Mix.EnterMixLock();
        const double Pos = Updates.RequestedSongPos.load();
        // Set before the play state, because the transport seeks from this value when it starts.
        Links.SetSongPosValue(Pos);
        const int32_t WasState = Engine.Song().PlayState;
        Updates.RequestedPausePos.store(-1);
        ApplyRequestedPlayState(Updates.RequestedPlayState.load());
        // A start from 0 to 1 uses the value set above. Other cases, such as 2 to 1 or no change
        // of state, need the explicit seek and a cleared host resync time.
        const bool Started = WasState == 0 && Engine.Song().PlayState == 1;
        if (!Started) {
            Links.SetSongPos(Pos, 7);
            Links.SetHostResyncTime(-1.0);
        }
        Mix.LeaveMixLock();
        break;
    }
    case 9: ApplyRequestedPlayState(Updates.RequestedPlayState.load()); break;
    case 10: Updates.ShowHintMsg(Updates.DelayedHintText()); break;
    case 11: Engine.Song().UpdateTimeDisplayValues(); break;
    case 12: Links.TempoFollowUps(); break;
    case 13: Links.PanicReset(); break;
    case 14:
        Links.MergeRecordedEvents();
        Links.UpdateRecordingState();
        break;
    case 15: Links.RefreshBrowser(); break;
    case 16: Links.SetGoalTimeArrow(); break;
    case 18: Links.UpdatePluginSlots(); break;
    case 19: {
        const double Pos = Updates.RequestedSongPos.load();
        // The state goes first here, the reverse of kind 8, so the requested position is the last
        // one written.
        Links.SetTransportPlaying(2, 2);
        Links.SetSongPosValue(Pos);
        Links.SetSongPos(Pos, 8);
        break;
    }
    case 20: Links.ShowPatternInBrowser(); break;
    case 21: Links.SetTransportPlaying(1, 0); break;
    case 22: Links.UpdateControllerLiveMode(); break;
    case 23: Links.UpdateASIOLatencies(); break;
    case 24: Links.UpdateMixerWindow(); break;
    default: break;  // 0, 3 and 17 do nothing
    }
}

void TGUIRefresh::LightLamp(TQuickList& Lamps, TActivity& Activity, intptr_t Index)
{
    // An index is listed once at most. A second entry would make DecayLamps step the same lamp
    // twice a frame and could outgrow the reserved capacity. Relighting a listed lamp only raises
    // its Level.
    if (Lamps.IndexOf(reinterpret_cast<void*>(Index)) < 0)
        Lamps.AddI(Index);
    Activity.Level = 1.0f;
}

void TGUIRefresh::ProcessVisMsg()
{
    TLFMsgHandler_MW& Queue = Updates.VisMsgQueue;
    TSongState& Song = Engine.Song();
    // The snapshot PopFirst takes leaves what producers add meanwhile for the next drain.
    for (TLFFIFOMsg* M = Queue.PopFirst(); M; M = Queue.PopNext()) {
        switch (M->ID) {
        case VisualUpdateMsg: HandleVisualUpdate(int32_t(M->Index)); break;
        case vmKey:
            // The channel may have been removed since the message was queued, hence the range
            // check. Value holds the note in its low 16 bits and a signed word above it:
            // 0x0064003C is note 60 down, 0xFFFF003C is note 60 up.
            if (M->Index >= 0 && M->Index < Engine.Rack().ChanList.Count())
                Links.ChannelKey(int32_t(M->Index), int32_t(M->Value & 0xFFFF), int16_t(M->Value >> 16) >= 0);
            break;
        case vmSampleRate:
            // A message repeating the current rate is dropped, so the rate is not set again for
            // nothing.
            if (M->Value != Engine.Mix().MixSampleRate)
                Links.SetMixingRate(int32_t(M->Value));
            break;
        case vmMultiLink: Links.FlashMultiLink(int32_t(M->Index), int32_t(M->Value)); break;
        case vmDebugLog: Links.UpdateDebugLog(); break;
        case vmControl: SetEventValue(int32_t(M->Index), 0, ControlRefreshFlags); break;
        case vmPattern:
            // Pattern 0 is refused, while track 0 below is a valid index.
            if (M->Index > 0 && M->Index < PatternCount)
                LightLamp(PatternLamps, Song.PatternTable[size_t(M->Index)].Activity, M->Index);
            break;
        case vmTrack:
            if (M->Index >= 0 && M->Index < PLTrackCount)
                LightLamp(TrackLamps, Song.PLTrackTable[size_t(M->Index)].Activity, M->Index);
            break;
        default: break;  // 3 and unknown kinds are dropped
        }
    }
}

void TGUIRefresh::DecayLamps(TQuickList& Lamps, bool Patterns)
{
    TSongState& Song = Engine.Song();
    // Runs backwards, so that deleting an entry does not make the loop skip the next one.
    for (int32_t I = Lamps.Count() - 1; I >= 0; --I) {
        const intptr_t Index = reinterpret_cast<intptr_t>(Lamps.Get(I));
        TActivity& A = Patterns ? Song.PatternTable[size_t(Index)].Activity : Song.PLTrackTable[size_t(Index)].Activity;
        DecayActivity(A, Decay);
        // A lamp whose Ref is still held settles at 0.5 and stays listed; it leaves the list only
        // after the release, once it has faded to 0.
        if (A.Level_Vis <= 0)
            Lamps.Delete(I);
    }
}

void TGUIRefresh::ShowPlayPosition()
{
    TSongState& Song = Engine.Song();
    const TTransport& Transport = Engine.Transport();
    double P = Song.GetSongPlayTime();
    // Taken before P is made relative to the pattern, because the song-wide displays need the
    // song's tick.
    SongTick = RoundInt32(P);
    const TPatInfo& Pattern = Song.PatternTable[size_t(Song.CurPatNum)];
    if (Song.SongMode) {
        // The LEDs follow the current pattern's clip in the playlist; past its end only while
        // recording notes or automation into it.
        if (Pattern.ReadStartTickPos == NoReadStartTickPos) {
            P = -1;
        } else {
            // With a clip read from tick 384 and no heard offset, song tick 400 becomes pattern
            // tick 16.
            P += Song.HeardTickOffset - Pattern.ReadStartTickPos;
            if (P >= Pattern.PatLength && !(Transport.ActiveRecordFilter & (RecordFilter_Automation | RecordFilter_Notes)))
                P = -1;
        }
    }
    const int32_t Step = PlayStepAt(Song, Pattern, P);
    // The LEDs are touched only when the step changes, not on every frame.
    if (Step != Ops.LastStepLED) {
        Ops.LastStepLED = Step;
        Links.SetStepLEDs(Step);
    }
    Links.RepaintRackPositions(RoundInt32(P));
    Links.ShowPlayPosition(SongTick);
    if (Ops.LiveZoneHoldsPosition())
        Links.UpdateLiveTrackStates();
}

void TGUIRefresh::ShowCountIn()
{
    TSongState& Song = Engine.Song();
    const TTransport& Transport = Engine.Transport();
    // The highest tick still inside the count-in. Without this limit the first moment would show
    // one beat too many: with one bar of 384 ticks and 96 per beat, 384 ticks left would give -5.
    const int32_t Last = Transport.PrecountBars * Song.TicksPerBar - 1;
    const int32_t Remaining = std::min(Engine.Routine().PrecountTicksLeft, Last);
    // In the same example 383 ticks left give -4, 96 give -2 and 95 give -1.
    CountInBeat = -(Remaining / std::max(Song.TicksPerStep * Song.StepsPerBeat, 1)) - 1;
    if (TimeLabel)
        TimeLabel->Invalidate();
}

void TGUIRefresh::VisualTimerTimer()
{
    ++FrameCounter;
    // With a threshold of 3, frames 1 and 2 are busy; frame 3 is not, so it does the idle work
    // below and resets the counter. That is about once every 48 ms.
    Busy = FrameCounter < BusyThreshold;
    const int32_t PlayState = Engine.Song().PlayState;
    if (PlayState == PlayState_Playing)
        ShowPlayPosition();
    else if (PlayState == PlayState_Precount)
        ShowCountIn();
    Links.UpdateFXMeters();
    Links.UpdateControllerMeters();
    ProcessVisMsg();
    if (--SlowStepCountdown <= 0) {
        SlowStepCountdown = SlowStepReload;
        // The play state is read again, because the messages just handled may have changed it.
        if (Engine.Song().PlayState == PlayState_Playing && (Engine.Transport().ActiveRecordFilter & RecordFilter_Clips))
            Links.FlushLivePlaylistRecording();
    }

    TChanList& Channels = Engine.Rack().ChanList;
    for (int32_t I = 0; I < Channels.Count(); ++I)
        if (DecayActivity(Channels.GetChannel(I)->Activity, Decay))
            Links.RepaintChannelLamp(I);
    DecayLamps(PatternLamps, true);
    // Tested before the decay, so the frame that removes the last lamp still repaints the tracks
    // in their dark state.
    if (TrackLamps.Count() > 0) {
        DecayLamps(TrackLamps, false);
        Links.InvalidateTrackActivity();
    }
    UpdateMIDIIndicators();

    if (OnFrame)
        OnFrame(FrameInterval);
    // Zero fires the meters, a positive value counts frames, and a negative one keeps them
    // stopped. Speed 20 at 16 ms reloads 59, so the meters update every 60 frames, or 960 ms.
    if (MeterCountdown == 0) {
        if (OnMeterUpdate)
            OnMeterUpdate();
        MeterCountdown = std::max(0, CPUMeterSpeed * 48 / FrameInterval - 1);
    } else if (MeterCountdown > 0) {
        --MeterCountdown;
    }
    IdleAllPlugins(Engine.Hosting());
    if (!Busy) {
        FrameCounter = 0;
        Links.IdleControllerDevices();
        DispatchWaitingPaints();
    }
    Busy = false;
    // -1 is left alone, so the request stays off until something else turns it on; otherwise it is
    // set afresh each frame.
    if (FastRefreshRequest >= 0)
        FastRefreshRequest = FancyAnimationsLevel >= 0 ? 1 : 0;
}

void TGUIRefresh::LightMIDIInput(int32_t State)
{
    if (MIDIInputLED && MIDIInputLED->Tag != State) {
        MIDIInputLED->Tag = State;
        MIDIInputLED->Invalidate();
    }
    // Restarted by each call, so steady input keeps the LED lit. At 16 ms this is 9 frames, and it
    // is at least one frame at long intervals.
    MIDIInputLEDCountdown = std::max(144 / FrameInterval, 1);
}

void TGUIRefresh::UpdateMIDIIndicators()
{
    // The countdown stops at 0, so the LED is cleared once, not on every later frame.
    if (MIDIInputLEDCountdown > 0 && --MIDIInputLEDCountdown == 0 && MIDIInputLED) {
        MIDIInputLED->Tag = 0;
        MIDIInputLED->Invalidate();
    }
    const int32_t Beat = BeatState.load(std::memory_order_relaxed);
    if (Beat != ShownBeatState) {
        ShownBeatState = Beat;
        // Beat state 0 sends 1, a positive even state sends 2, and odd or negative states send 0.
        Links.UpdateControllerBeat(Beat == 0 ? 1 : Beat % 2 == 0 && Beat > 0 ? 2 : 0);
    }
    const int32_t Sync = SyncState.load(std::memory_order_relaxed);
    // Tag holds the state last drawn, which spares a repaint while nothing changes.
    if (MIDISyncLED && MIDISyncLED->Tag != Sync) {
        MIDISyncLED->Tag = Sync;
        MIDISyncLED->Invalidate();
    }
}
