#pragma once
// What the GUI refresh asks of the transport and of the windows and devices built later. The
// links in use by default hand the transport's part to the engine's transport; the rest does
// nothing here, as with that part absent. GUI thread only.
#include <cstdint>
#include <string>

class TGUIRefreshLinks {
public:
    virtual ~TGUIRefreshLinks() = default;
    // The transport.
    virtual void SetTransportPlaying(int32_t /*State*/, int32_t /*Flags*/) {}
    virtual void SetSongPos(double /*Ticks*/, int32_t /*Flags*/) {}
    // The song position variable the transport seeks from.
    virtual void SetSongPosValue(double /*Ticks*/) {}
    virtual void PanicReset() {}
    virtual void MergeRecordedEvents() {}
    virtual void UpdateRecordingState() {}
    virtual void SetHostResyncTime(double /*Time*/) {}
    // While playing: the live tracks' states advance, the live-recorded clips join the song.
    virtual void UpdateLiveTrackStates() {}
    virtual void FlushLivePlaylistRecording() {}
    // The settings window.
    virtual void ShowUnderruns(const std::u16string& /*Text*/) {}
    virtual void SetMixingRate(int32_t /*Rate*/) {}
    virtual void ReopenAudioOutput() {}
    virtual void UpdateDebugLog() {}
    // Project and files.
    virtual void UpdateMRU() {}
    virtual void UpdateAutoSaveTimer() {}
    virtual void TempoFollowUps() {}
    // Browser, editors and mixer window.
    virtual void PreviewBrowserItem() {}
    virtual void RefreshBrowser() {}
    virtual void ShowPatternInBrowser() {}
    virtual void SetGoalTimeArrow() {}
    virtual void UpdatePluginSlots() {}
    virtual void UpdateMixerWindow() {}
    virtual void UpdateASIOLatencies() {}
    virtual void ChannelKey(int32_t /*Channel*/, int32_t /*Note*/, bool /*Down*/) {}
    virtual void FlashMultiLink(int32_t /*EventID*/, int32_t /*Count*/) {}
    virtual void RepaintChannelLamp(int32_t /*Channel*/) {}
    // The play position while playing: the rack's LEDs at Step (-1 none), its overview rows'
    // play line at Tick of the pattern; the editors' and playlist's arrows, the song-position
    // slider and the time display at the song's Tick.
    virtual void SetStepLEDs(int32_t /*Step*/) {}
    virtual void RepaintRackPositions(int32_t /*Tick*/) {}
    virtual void ShowPlayPosition(int32_t /*Tick*/) {}
    virtual void InvalidateTrackActivity() {}
    virtual void UpdateFXMeters() {}
    // Controller devices.
    virtual void NotifyControllersStateChanged() {}
    virtual void UpdateControllerLiveMode() {}
    virtual void IdleControllerDevices() {}
    virtual void UpdateControllerMeters() {}
    // 2 on a beat, 1 at its start, 0 between beats.
    virtual void UpdateControllerBeat(int32_t /*Code*/) {}
};

// The links in use, the engine's at start; installing nullptr puts them back. Read when
// the main window makes its refresh.
TGUIRefreshLinks& GUIRefreshLinks();
void InstallGUIRefreshLinks(TGUIRefreshLinks* Links);
