#pragma once
// What the transport asks of the windows, the controller devices and the live tracks. The main
// window installs its buttons' part; the rest does nothing until its owner exists (no editor,
// no controller). GUI thread only.
#include <cstdint>

class TTransportLinks {
public:
    virtual ~TTransportLinks() = default;

    // The main window's transport buttons. The play button shows Glyph in Color (0xAARRGGBB).
    virtual bool RecordButtonDown() { return false; }
    // Click: run the button's click handler as a mouse click would.
    virtual void SetRecordButton(bool /*Down*/, bool /*Click*/) {}
    virtual void ShowPlayButton(bool /*Down*/, char16_t /*Glyph*/, uint32_t /*Color*/) {}
    virtual void SetPatternButton(bool /*Down*/) {}
    virtual void ShowPlayStartMarker(int32_t /*Tick*/) {}
    virtual bool RecordToolbarVisible() { return false; }
    virtual void AnimateStartOnInputButton() {}
    // The song position may be moved now; recomputed after every transport change.
    virtual bool SongPosFree() { return true; }
    virtual void UpdateSongPosFree() {}
    // The engine may move the position itself again.
    virtual void UnlockSongPos() {}
    // The song-position slider: its range, ruler and colours follow the mode's length; the
    // colours alone follow the play range.
    virtual void UpdateSongPosSlider() {}
    virtual void UpdateSongPosSlider_Loop() {}
    // The slider's handle at Tick, without its change event.
    virtual void PutSongPosSlider(int32_t /*Tick*/) {}

    // The editors and the playlist.
    virtual void MovePlayStartArrows(bool /*SongMode*/, int32_t /*Tick*/) {}
    virtual void UpdatePositionArrows() {}
    virtual void SetGoalArrow(int32_t /*Tick*/) {}
    // The time selections that limit the play range: the playlist's, the newest piano roll's or
    // event editor's, and the playlist's live loop (Start and Length).
    virtual bool PlaylistTimeSelection(int32_t& /*Start*/, int32_t& /*End*/) { return false; }
    virtual bool EditorTimeSelection(int32_t& /*Start*/, int32_t& /*End*/) { return false; }
    virtual bool LiveLoopSelection(int32_t& /*Start*/, int32_t& /*Length*/) { return false; }
    // The rack's and piano rolls' indicator, and the playlist's.
    virtual void UpdatePlayIndicators(bool /*PatternLit*/, bool /*PlaylistLit*/) {}
    virtual void UpdateAudioClipEditing() {}
    virtual void ResetStepLEDs() {}
    virtual void UpdateStepsShown() {}

    // Step edit, the recorded takes and the autosave that came due while playing.
    virtual bool StepEditMode() { return false; }
    virtual void SetStepEditMode(bool /*On*/) {}
    virtual void MergeRecordedEvents() {}
    virtual void FlushLivePlaylistRecording() {}
    virtual void AutoSaveProject() {}

    // Controller devices.
    virtual void NotifyControllersTransport() {}
    virtual void NotifyControllersWaitingForInput() {}
    virtual void NotifyControllersStateChanged() {}
    virtual void NotifyControllersTrackChanged(int32_t /*Track*/) {}

    // The playlist's live tracks in performance mode.
    virtual void PrepareLiveTracks() {}
    virtual void ResetLiveTrackPositions() {}
    virtual void AdvanceLiveTrackStates() {}
};
