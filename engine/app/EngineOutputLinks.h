#pragma once
// The audio output's links: the multichannel callback output, the plugin device, the mixer
// routing, plugin latencies and delay compensation, error boxes through the message-box hook.
// The pause around a device change and the play button go through the transport.
// The main window's scope, clip lights and cursor, and the settings window's
// labels, are not built here: those calls do nothing, and the audio output switch is on.
#include "engine/mixer/AudioOutputLinks.h"

class TEngineObjects;

class TEngineOutputLinks : public TAudioOutputLinks {
public:
    explicit TEngineOutputLinks(TEngineObjects& E) : E(E) {}
    // The started program's: plugin mode and the host's device name from the host record.
    bool PluginMode() override;
    std::string HostAudioDeviceName() override;
    void ShowErrorBox(const std::string& Text) override;
    void ClearScope() override {}
    void SwitchScopeTimer() override {}
    void SetMasterClipLights(bool, bool) override {}
    bool UseWAVMIDI() override { return true; }
    void PauseForDeviceChange() override;
    void ResumeAfterDeviceChange() override;
    void ReleaseStartButton() override;
    void BeginBusyCursor() override {}
    void EndBusyCursor() override {}
    void UpdateFormatLabel() override {}
    int32_t PlaybackTrackingSetting() override { return 0; }
    void SelectCurrentFXTrack() override {}
    void RebuildMixerRouting() override;
    void RefreshRouteTables() override {}
    void UpdateLatencyAllPlugins() override;
    void RecomputeOutputLatency() override;
    void EnumerateAsioDevices(std::vector<TOutputBoxItem>& Box, std::vector<TOutputInfo>& List) override;
    bool OpenASIO(const TOutputInfo& Device, std::string& ErrorText) override;
    void StartASIO() override;
    void CloseASIO() override;
    void SetupASIOBuffers(bool KeepBuffers) override;
    bool ASIORendersInBufferSwitch() override;
    void SilenceASIOBuffers() override;
    bool LinkToHost(std::string& ErrorText) override;
    void SetPluginOutputActive(bool Active) override;
    void SetPluginOutputLength() override;

private:
    TEngineObjects& E;
};
