#pragma once
// The main window's side of the transport: the play, stop, record and pattern buttons, their
// clicks, whether the song position may move, step edit, the end of a take and the channel
// rack's steps. Installed in the engine's transport while the window lives. GUI thread only.
#include "engine/app/TransportLinks.h"

class TTamborelMainForm;
class TTransport;

class TTransportButtons final : public TTransportLinks {
public:
    TTransportButtons(TTamborelMainForm& Form, TTransport& Transport);
    ~TTransportButtons() override;
    TTransportButtons(const TTransportButtons&) = delete;
    TTransportButtons& operator=(const TTransportButtons&) = delete;

    // The clicks have already toggled the buttons.
    void StartBtnClick();
    void StopBtnClick();
    void PatBtnClick();

    bool RecordButtonDown() override;
    void SetRecordButton(bool Down, bool Click) override;
    void ShowPlayButton(bool Down, char16_t Glyph, uint32_t Color) override;
    void SetPatternButton(bool Down) override;
    bool RecordToolbarVisible() override;
    bool SongPosFree() override;
    void UpdateSongPosFree() override;
    void UnlockSongPos() override;
    void UpdateSongPosSlider() override;
    void PutSongPosSlider(int32_t Tick) override;
    void UpdateSongPosSlider_Loop() override;
    void ResetStepLEDs() override;
    // A pattern change: the channel rack's steps follow the new pattern.
    void UpdateStepsShown() override;
    // Step edit through the position commands, its button following.
    bool StepEditMode() override;
    void SetStepEditMode(bool On) override;
    // The end of a take: what it recorded goes into the pattern or the playlist.
    void MergeRecordedEvents() override;
    // The autosave that waited for the stop.
    void AutoSaveProject() override;
    // The controller devices' feedback.
    void NotifyControllersTransport() override { NotifyControllersStateChanged(); }
    void NotifyControllersWaitingForInput() override;
    void NotifyControllersStateChanged() override;
    void NotifyControllersTrackChanged(int32_t Track) override;

    // The stop button's menu: record only while playing (the record button goes up at a stop).
    bool RecMustPlay = false;

private:
    TTamborelMainForm& Form;
    TTransport& Transport;
};
