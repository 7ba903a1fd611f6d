#pragma once
// The main window's side of the channel rack: its pattern selector, the steps shown, the rack
// fitted to the selected channel, the add-channel menu and the plugin picker, the transport's
// buttons, the channel preview, the playlist's paint item, the controllers' focus notice, its
// settings, and the keys and dropped files the rack does not take. Installed while the window
// lives. GUI thread.
#include "engine/channels/StepSeqFormLinks.h"

class TTamborelMainForm;

class TRackMainLinks final : public TStepSeqMainLinks {
public:
    explicit TRackMainLinks(TTamborelMainForm& Form);
    ~TRackMainLinks() override;
    TRackMainLinks(const TRackMainLinks&) = delete;
    TRackMainLinks& operator=(const TRackMainLinks&) = delete;

    void StepPatternSelector(int32_t Delta) override;
    void SetnStepsShown(int32_t N) override;
    void UpdateStepsShown() override;
    void FitChannelRack() override;
    void AutoSaveProject() override;
    void ShowAddChannelMenu(TPoint Screen) override;
    void ShowPluginPicker() override;
    void PreviewChannel(TPublicChannel& C, int32_t Ticks) override;
    void MakeMixerTrackCurrent(int32_t Track) override;
    void ShowMixerAtTrack(int32_t Track) override;
    void SetPlaylistPaintItem(TPublicChannel& C) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    bool DropFiles(TStringList& Files, TPoint Screen) override;
    void PlayPattern(bool Play) override;
    void StopPlayback() override;
    void SetPLPaintPattern() override;
    void FocusChanged(bool Activated) override;
    bool AutoScrollOn() override;
    bool ShowMixerTracks() override;
    bool SettingsWindowExists() override;
    bool Loading() override;

private:
    TTamborelMainForm& Form;
};
