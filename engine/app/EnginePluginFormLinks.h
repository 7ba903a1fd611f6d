#pragma once
// What the plugin windows ask of the program: channel previews, keyboard notes and selection,
// the mixer's current track and plugin focus (through the mixer window), the channels' samples
// and the main window's work panel; undo steps and the project's changed state for the channel controls; the
// main window's key handlers, which the main window sets. Its plugin menu, the browser, the news
// panel and the free-track command keep the do-nothing defaults until their windows take them.
#include <functional>

#include "Units/host/engine/PluginFormLinks.h"

class TEngineObjects;

class TEnginePluginFormLinks : public TPluginFormLinks {
public:
    explicit TEnginePluginFormLinks(TEngineObjects& E) : E(E) {}
    void MainKeyDown(uint16_t& Key, TShiftState Shift) override;
    void MainKeyUp(uint16_t& Key, TShiftState Shift) override;
    void PreviewChannel(TPublicChannel& Channel) override;
    void SelectNextChannel(TPublicChannel& Channel, int32_t Step) override;
    void SelectMixerTrack(TDSPPlugin& Slot) override;
    void FocusNextTrackPlugin(TDSPPlugin& Slot, int32_t Step) override;
    void LoadChannelSample(TPublicChannel& Channel, const std::u16string& FileName, uint32_t Flags) override;
    void ReloadChannelSample(TPublicChannel& Channel) override;
    bool IsChannelSample(TPublicChannel& Channel, const std::u16string& FileName) override;
    void PreviewChannelSample(TPublicChannel& Channel) override;
    void StopChannelSamplePreview(TPublicChannel& Channel) override;
    void ReleaseChannelNote(TPublicChannel& Channel, int32_t Note) override;
    void ReleaseChannelVoices(TPublicChannel& Channel) override;
    void OpenSampleDialog(TPublicChannel& Channel) override;
    void PlayKeyboardNote(TPublicChannel& Channel, int32_t Note, int32_t Velocity) override;
    TWinControl* WorkArea() override;
    void SetCurrentMixerTrack(int32_t Track) override { MakeTrackCurrent(Track); }
    void ShowMixerAtTrack(int32_t Track) override;
    void SaveChannelUndo(TPublicChannel& Channel, const std::u16string& Hint) override;
    int32_t ProjectChanged() override;
    void SetProjectChanged(int32_t Value) override;

    // The main window's key handlers, set while it lives (nullptr: no main window).
    std::function<void(uint16_t& Key, TShiftState Shift)> OnMainKeyDown, OnMainKeyUp;

private:
    void MakeTrackCurrent(int32_t Track);
    TEngineObjects& E;
};
