/*
 * Drives starting, pausing and stopping, and keeps the record mode, song mode and displays in step
 * with it. SetTransportPlaying decides whether anything changes, hands over to StartTransport or
 * StopTransport, then refreshes the displays unless asked to be quiet. UpdateRecordingState
 * derives the record mode from the record button, the play state and the song mode, so it has to
 * run after any of them changes. The audio side does not run these GUI steps itself: it stores
 * what it wants and posts a refresh kind.
 */
#include "engine/app/Transport.h"

#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "engine/app/EngineMIDIClock.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/TransportLinks.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/PreviewCache.h"
#include "engine/channels/SongState.h"
#include "engine/commands/HintMessages.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/vcl/Synchronize.h"

#include <algorithm>

namespace {

TTransportLinks NoTransportLinks;

// Refresh kinds the audio side asks through.
constexpr int32_t Refresh_RequestedPlayState = 9;
constexpr int32_t Refresh_MergeAndRecordOn = 14;
constexpr int32_t Refresh_StartPlayback = 21;

// Bits 0 and 1 of the record filter (automation and notes) are the live clips' in performance mode.
constexpr int32_t PerformanceRecordMask = ~3;

constexpr size_t TouchedEventsCapacity = 256;

const std::u16string WaitingHint =
    u"^`Waiting for input...\rPress Ctrl+I to switch off.^^hWaiting for input...";

} // namespace

TTransport::TTransport(TEngineObjects& Engine) : E(Engine), FLinks(&NoTransportLinks)
{
    PlayGlyphColor = OpaqueFromTColor(PlayGlyphStoppedColor);
    // Glides started on the audio thread touch their targets: no growing there.
    TouchedEvents.reserve(TouchedEventsCapacity);
    TouchedEventsHeld.reserve(TouchedEventsCapacity);
}

// The do-nothing links stand in for nullptr, so calls through FLinks need no check.
void TTransport::InstallLinks(TTransportLinks* Links) { FLinks = Links ? Links : &NoTransportLinks; }

bool TTransport::SetTransportPlaying(int32_t Mode, int32_t Flags)
{
    TSongState& Song = E.Song();
    // While waiting for input the play state is still stopped. Target is then true even for a stop
    // or pause, which makes Changed true and lets StopTransport end the wait. From the stopped
    // state the force flag has the same effect.
    const bool Target = Mode == Transport_Play || WaitForInputActive || (Flags & TransportFlag_Force);
    const bool Changed = (Song.PlayState != PlayState_Stopped) != Target;

    // A stop while already stopped is a panic. If the position is already on the start marker, the
    // marker is cleared too, so AfterStop goes to the start of the play range: with marker and
    // position both at 384, this stop leaves 384.
    if (Mode == Transport_Stop && Song.PlayState == PlayState_Stopped) {
        PanicReset();
        if (Round(SongPosTicks()) == PlayStartMarker)
            SetPlayStartMarker(-1);
    }
    if (Changed) {
        if (Mode == Transport_Play)
            StartTransport(Flags);
        else
            StopTransport();
        if (!(Flags & TransportFlag_Quiet))
            ShowTransportChange(Mode);
    }
    // Only a stop goes back to the start; a pause keeps the position that StopTransport stored.
    if (Mode == Transport_Stop)
        AfterStop();
    return Changed;
}

void TTransport::StartTransport(int32_t Flags)
{
    TSongState& Song = E.Song();
    TTransportLinks& L = *FLinks;
    if (!(Flags & TransportFlag_Quiet)) {
        if (L.StepEditMode()) {
            L.SetStepEditMode(false);
            SetSongPosTicks(0);
        } else if (PerformanceMode && PerformanceStart > 0 && Song.SongMode && SongPosTicks() < PerformanceStart) {
            SetSongPosTicks(PerformanceStart);
        }
    }
    // The first play only arms the wait and returns with the play state still stopped. The next
    // one finds WaitForInputActive set, skips this block and really starts.
    if (StartOnInputOption && !WaitForInputActive && L.SongPosFree() &&
        (!StartOnInputWhenRecording || L.RecordButtonDown())) {
        E.Posts().ShowHintMsg(WaitingHint);
        if (L.RecordToolbarVisible())
            L.AnimateStartOnInputButton();
        WaitForInputActive = true;
        L.NotifyControllersWaitingForInput();
        return;
    }
    {
        // Held over the whole start, so that the audio thread cannot mix between the start of
        // playback and the preparation of the live tracks. StartPlayback enters the same lock
        // again.
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        StartPlayback();
        E.MIDIClock().StartMIDIThread();
        if (!(Flags & TransportFlag_Quiet) && PerformanceMode && PerformanceStart > 0 && Song.SongMode)
            L.PrepareLiveTracks();
    }
    WaitForInputActive = false;
    // Needs the new play state: while stopped, the record mode would come out as Record_Off.
    UpdateRecordingState();
    if (!(Flags & TransportFlag_Quiet)) {
        ResetPreviewChannel(E.SampleWork());
        E.Posts().ShowHintMsg(u"");
    }
    E.Delays().UpdateFXTrackDelays();
}

void TTransport::StopTransport()
{
    TTransportLinks& L = *FLinks;
    E.MIDIClock().StopMIDIThread();
    {
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        TSongState& Song = E.Song();
        // Read before the state turns to stopped, then stored as the stopped position, so that a
        // pause resumes from the exact tick.
        const double Exact = Song.GetSongPosTicks();
        SetPlayStateWithPrecount(PlayState_Stopped);
        SetSongPosTicks(Exact);
        E.Routine().StopPlayback();
        EndPlayingEventChannels();
        L.UnlockSongPos();
        L.ResetLiveTrackPositions();
    }
    L.AdvanceLiveTrackStates();
    WaitForInputActive = false;
    UpdateRecordingState();
}

void TTransport::ShowTransportChange(int32_t Mode)
{
    TSongState& Song = E.Song();
    TTransportLinks& L = *FLinks;
    if (Mode == Transport_Pause)
        E.Posts().ShowHintMsg(PauseHint + GetHintValue_SongPos(Song, int32_t(Round(SongPosTicks()))));
    UpdatePlayGlyph();
    L.UpdatePositionArrows();
    if (Song.PlayState == PlayState_Stopped) {
        {
            TPICriticalSectionLock Lock(E.Mix().MixLock);
            E.Routine().PendingJump = -1;
            E.UpdatePlayRange();
        }
        L.SetGoalArrow(-1);
    }
    UpdatePlayIndicators();
    L.UpdateAudioClipEditing();
    L.UpdateSongPosFree();
}

// Stop also returns to the start marker or the range start, whether or not it stopped anything.
void TTransport::AfterStop()
{
    {
        TPICriticalSectionLock Lock(RecordingLock);
        TouchedEvents.clear();
        TouchedEventsHeld.clear();
    }
    {
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        ResetPlayPosToStart();
    }
    RelocateAllPlugins(E.Hosting());
    // The displays are updated after ResetPlayPosToStart, so they show the position returned to.
    E.Song().UpdateSongTimeCounter();
    E.Song().UpdatePositionDisplays();
    if (AutoSavePending) {
        // Cleared before the save, so a stop arriving during it does not start a second one.
        AutoSavePending = false;
        FLinks->AutoSaveProject();
    }
    FLinks->ResetStepLEDs();
}

// Waiting for input counts as down although nothing plays yet, so the button already has the
// colour of the song or pattern mode.
void TTransport::UpdatePlayGlyph()
{
    const bool Down = E.Song().PlayState != PlayState_Stopped || WaitForInputActive;
    PlayGlyph = !Down ? u's' : WaitForInputActive ? u'u' : u't';
    const uint32_t Color = !Down ? PlayGlyphStoppedColor : E.Song().SongMode ? SongModeColor : PatternModeColor;
    PlayGlyphColor = OpaqueFromTColor(Color);
    FLinks->ShowPlayButton(Down, PlayGlyph, PlayGlyphColor);
}

void TTransport::UpdatePlayIndicators()
{
    const TSongState& Song = E.Song();
    const bool Playing = Song.PlayState != PlayState_Stopped;
    FLinks->UpdatePlayIndicators(Playing && !Song.SongMode, Playing && Song.SongMode);
}

void TTransport::SetSongMode(int32_t Mode, int32_t Flags)
{
    TSongState& Song = E.Song();
    TTransportLinks& L = *FLinks;
    // Tests the mode being left: a running performance is stopped before the mode is set.
    if (PerformanceMode && PerformanceStart > 0 && Song.SongMode && Song.PlayState != PlayState_Stopped)
        SetTransportPlaying(Transport_Stop, 0);
    SetPlayStartMarker(-1);
    {
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        Song.SongMode = Mode == 1;
        if (Song.SongMode)
            L.SetStepEditMode(false);
        // Comes after SongMode is set, because that chooses between Record_Song and
        // Record_Pattern.
        UpdateRecordingState();
        // The PPQ in force was accepted once: applying it again cannot fail.
        static_cast<void>(Song.SetProjectPPQ(Song.PPQ));
        // Comes before the position reset, which without a start marker uses the start of this
        // range.
        E.UpdatePlayRange();
        // Flag 1 keeps the position. Otherwise it returns to the start, and running playback is
        // moved there as well.
        if (!(Flags & 1)) {
            L.PutSongPosSlider(ResetPlayPosToStart());
            if (Song.PlayState != PlayState_Stopped)
                SetSongPos(SongPosTicks(), 0);
        }
        L.UpdateSongPosSlider();
        UpdatePlayIndicators();
    }
    UpdatePlayGlyph();
    L.SetPatternButton(Mode != 1);
    Song.UpdatePositionDisplays();
    L.NotifyControllersStateChanged();
    L.UpdateAudioClipEditing();
    L.UpdateSongPosFree();
}

void TTransport::UpdateRecordingState()
{
    TSongState& Song = E.Song();
    TTransportLinks& L = *FLinks;
    const int32_t New = L.RecordButtonDown() && Song.PlayState != PlayState_Stopped
                            ? (Song.SongMode ? Record_Song : Record_Pattern)
                            : Record_Off;
    // Recorded events are merged before the new mode is stored. An unchanged recording mode skips
    // this, but a pass that ended left Record_PassEnded: -1 differs from Record_Song (4), so that
    // take is merged and recording goes on.
    if (New != RecordMode() || New == Record_Off) {
        L.MergeRecordedEvents();
        L.FlushLivePlaylistRecording();
    }
    {
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        // Mode, filter and play range change under one lock, so the mixer does not see a new mode
        // with an old filter.
        FRecordMode.store(New, std::memory_order_relaxed);
        UpdateRecordFilter();
        E.UpdatePlayRange();
    }
    E.Delays().UpdateFXTrackDelays();
}

// RecordFilter keeps the chosen bits and ActiveRecordFilter holds those in force: in a performance
// song 15 & ~3 leaves 12, and without recording it is 0.
void TTransport::UpdateRecordFilter()
{
    if (RecordMode() <= 0)
        ActiveRecordFilter = 0;
    else if (PerformanceMode && E.Song().SongMode)
        ActiveRecordFilter = RecordFilter & PerformanceRecordMask;
    else
        ActiveRecordFilter = RecordFilter;
}

void TTransport::SetRecordFilter(int32_t Bits)
{
    RecordFilter = Bits;
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    UpdateRecordFilter();
}

void TTransport::SetRecordArmed(bool Armed)
{
    if (Armed)
        FLinks->SetStepEditMode(false);
    // The button is set first because UpdateRecordingState reads it back; its click handler is not
    // run.
    FLinks->SetRecordButton(Armed, false);
    UpdateRecordingState();
    FLinks->NotifyControllersStateChanged();
    FLinks->NotifyControllersTrackChanged(-1);
}

// Called on the audio thread under the mixer lock: it only hands over to the GUI thread.
void TTransport::EndRecordingPass()
{
    if (RecordMode() <= 0)
        return;
    // Being below 0, this ends IsRecording at once, and a second call returns at the check above.
    // The GUI thread does the merging later.
    FRecordMode.store(Record_PassEnded, std::memory_order_relaxed);
    ActiveRecordFilter = 0;
    TVisualUpdates& Updates = E.VisualUpdates();
    if (LoopRecord) {
        Updates.PostVisualUpdate(Refresh_MergeAndRecordOn);
        return;
    }
    // Position and state are stored before the post, so that they are in place when the refresh is
    // handled.
    Updates.RequestedPausePos.store(E.Song().SongPos);
    Updates.RequestedPlayState.store(Transport_Pause);
    Updates.PostVisualUpdate(Refresh_RequestedPlayState);
}

void TTransport::StartPlaybackOnInput()
{
    if (!WaitForInputActive)
        return;
    // WaitForInputActive stays set here; StartTransport relies on it to start instead of waiting
    // again.
    if (IsMainThread())
        SetTransportPlaying(Transport_Play, 0);
    else
        E.VisualUpdates().PostVisualUpdate(Refresh_StartPlayback);
}

// Marker 0 is a valid start; only a negative one falls back to the play range. The callers hold
// the mixer lock.
int32_t TTransport::ResetPlayPosToStart()
{
    SliderPos = PlayStartMarker >= 0 ? PlayStartMarker : E.Routine().PlayRangeStart;
    SetSongPosTicks(SliderPos);
    return SliderPos;
}

bool TTransport::IsEventTouched(int32_t ID)
{
    TPICriticalSectionLock Lock(RecordingLock);
    return std::find(TouchedEvents.begin(), TouchedEvents.end(), ID) != TouchedEvents.end();
}

void TTransport::UntouchEvent(int32_t ID)
{
    TPICriticalSectionLock Lock(RecordingLock);
    std::erase(TouchedEvents, ID);
    std::erase(TouchedEventsHeld, ID);
}

// Touches count only during playback. A held one goes into both lists, without duplicates, which
// is why UntouchEvent erases from both.
void TTransport::TouchEvent(int32_t ID, bool Held)
{
    if (E.Song().PlayState == PlayState_Stopped)
        return;
    TPICriticalSectionLock Lock(RecordingLock);
    if (std::find(TouchedEvents.begin(), TouchedEvents.end(), ID) == TouchedEvents.end())
        TouchedEvents.push_back(ID);
    if (Held && std::find(TouchedEventsHeld.begin(), TouchedEventsHeld.end(), ID) == TouchedEventsHeld.end())
        TouchedEventsHeld.push_back(ID);
}
