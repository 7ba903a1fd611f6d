#pragma once
// The mixer track table's links: the rack's channels and their target tracks, the voices, the
// output device with its main volume and track lists, delay compensation and the recording
// arm, the controller surfaces; the mixer window's calls go to the window while one is
// installed. The project browser is not built here: its calls do nothing.
#include "engine/mixer/MixerTrackLinks.h"

class TEngineObjects;

class TEngineTrackLinks : public TMixerTrackLinks {
public:
    explicit TEngineTrackLinks(TEngineObjects& E) : E(E) {}
    void RefreshStrip(int32_t Track) override;
    void RefreshMixerControls() override;
    void RepaintCables() override;
    void UpdateAll() override;
    void UpdateMixerControls() override;
    void ScrollToTrack(int32_t Track) override;
    void RepaintSlotList(int32_t Track) override;
    void RefreshSlotButtons(int32_t Track, int32_t Slot) override;
    void TracksChangedOnControllers() override;
    int32_t ChannelCount() override;
    int32_t ChannelTargetFXTrack(int32_t Channel) override;
    void SetChannelTargetFXTrack(int32_t Channel, int32_t Track) override;
    bool ChannelRoutedToMixer(int32_t Channel) override;
    bool ChannelSelected(int32_t Channel) override;
    void SetChannelSelected(int32_t Channel, bool Value) override;
    void RouteChannelToFXTrack(int32_t Channel, int32_t Track) override;
    int32_t MetronomeTargetFXTrack() override;
    void MapVoiceFXTracks(const int32_t* Map) override;
    int32_t OutputDeviceKind() override;
    void ReacquireAudioDevice() override;
    void ApplyDeviceBufferLength(bool KeepBuffers) override;
    // Output thread, per buffer.
    void ApplyMainVolumeRamp(float* MasterBuffer) override;
    void ClearASIOTrackLists() override;
    void UpdateFXTrackDelays() override;
    void SetFXTrackArmed(int32_t Track, bool Armed) override;

    // The mixer window, nullptr while none is shown.
    TMixerTrackLinks* Window = nullptr;

private:
    TEngineObjects& E;
};
