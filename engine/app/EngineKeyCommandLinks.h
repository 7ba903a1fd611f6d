#pragma once
// What the note router and the position commands ask of the program: hints, the song position
// and play range through the transport, the tap window through the message path, mute and solo
// in the channel rack. The step-edit button follows the mode through the transport's links. The
// editors and the playlist's live mode are not reached from here yet: their calls answer as if
// none were open. GUI thread.
#include "engine/channels/KeyCommandLinks.h"

class TEngineObjects;

class TEngineKeyCommandLinks final : public TKeyCommandLinks {
public:
    explicit TEngineKeyCommandLinks(TEngineObjects& E) : E(E) {}

    void ShowHint(const std::u16string& Text) override;
    void ShowPositionHint() override {}
    // The tap window is the main window's: asked through the message path's window part.
    bool TapTempoFocused() override;
    void TapTempo() override;
    bool Busy() override;
    void SetSongPos(int32_t Tick, bool KeepVoices) override;
    void SetGoalPos(int32_t Tick) override;
    void EditorsFollowPosition() override {}
    void UpdatePlayRange() override;
    void LeaveTransportForStepEdit() override;
    void ShowStepEditMode(bool) override {}
    bool MetronomeOn() override;
    void PlayMetronomeTick() override;

    int32_t PianoRollSnapStep() override { return -1; }
    int32_t GlobalSnapStep() override;
    bool EditorSelection(int32_t&, int32_t&) override { return false; }
    void SelectEditorTime(int32_t, int32_t) override {}
    void ClearEditorSelection() override {}
    void AddTimeMarkerAtPos() override {}
    void LiveSelectAtCursor(bool) override {}
    bool PianoRollShows(int32_t) override { return false; }
    void DrawPianoRollKey(int32_t, bool) override {}

    void UnmuteAllChannels() override;
    void SoloChannel(int32_t Channel) override;
    void ToggleChannelMute(int32_t Channel) override;

    bool LiveModeRunning() override { return false; }
    void TriggerLiveTrackClip(int32_t, int32_t, int32_t, double) override {}
    void ShowLiveKeyZone(int32_t, int32_t, int32_t, int32_t) override {}

private:
    TEngineObjects& E;
};
