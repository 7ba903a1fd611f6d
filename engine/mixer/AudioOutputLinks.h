#pragma once
// What the audio output management calls of parts built elsewhere: the main window (scope,
// clip lights, play button, the pause around a device change), the settings window, the mixer
// routing and plugins, the ASIO driver and the plugin device. Those parts install their own;
// the recording default notes what was asked. The clock, the counter and the clip lights are
// called on the output thread inside the mixer lock: they must neither block nor allocate.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct TOutputInfo;
struct TOutputBoxItem;

class TAudioOutputLinks {
public:
    virtual ~TAudioOutputLinks() = default;

    // The engine runs inside a host; the host's audio device name.
    virtual bool PluginMode() = 0;
    virtual std::string HostAudioDeviceName() = 0;
    // A message box with the error icon; Text starts with "Error|".
    virtual void ShowErrorBox(const std::string& Text) = 0;

    // Main window: the scope, the master volumeter's clip lights, the audio output switch, the
    // pause of playback around a device change (it remembers whether playback ran), the play
    // button (set to not pressed, firing its click when that changes it).
    virtual void ClearScope() = 0;
    virtual void SwitchScopeTimer() = 0;
    virtual void SetMasterClipLights(bool Left, bool Right) = 0;
    virtual bool UseWAVMIDI() = 0;
    virtual void PauseForDeviceChange() = 0;
    virtual void ResumeAfterDeviceChange() = 0;
    virtual void ReleaseStartButton() = 0;
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;

    // Settings window: its format label and the playback-tracking box (0 driver, 1 hybrid,
    // 2 mixer). Mixer window: re-selects the current track, refreshing its input and output
    // labels.
    virtual void UpdateFormatLabel() = 0;
    virtual int32_t PlaybackTrackingSetting() = 0;
    virtual void SelectCurrentFXTrack() = 0;

    // Mixer routing, plugins and delay compensation.
    virtual void RebuildMixerRouting() = 0;
    virtual void RefreshRouteTables() = 0;
    virtual void UpdateLatencyAllPlugins() = 0;
    virtual void RecomputeOutputLatency() = 0;

    // The ASIO driver: its entries in the device list, then the driver itself.
    virtual void EnumerateAsioDevices(std::vector<TOutputBoxItem>& /*Box*/, std::vector<TOutputInfo>& /*List*/) {}
    virtual bool OpenASIO(const TOutputInfo& Device, std::string& ErrorText) = 0;
    virtual void StartASIO() = 0;
    virtual void CloseASIO() = 0;
    virtual void SetupASIOBuffers(bool KeepBuffers) = 0;
    virtual bool ASIORendersInBufferSwitch() = 0;
    virtual void SilenceASIOBuffers() = 0;

    // The plugin device: the link to the host, its active flag (set under the mixer lock), the
    // mix buffer length from the host's block length, with the tracks' hooks.
    virtual bool LinkToHost(std::string& ErrorText) = 0;
    virtual void SetPluginOutputActive(bool Active) = 0;
    virtual void SetPluginOutputLength() = 0;

    // The high-resolution counter (nanoseconds) and the time in milliseconds, straight from the
    // monotonic clock: the window system's clocks may lock, which the output thread must not.
    virtual int64_t ReadCounter()
    {
        timespec T;
        clock_gettime(CLOCK_MONOTONIC, &T);
        return int64_t(T.tv_sec) * 1000000000 + T.tv_nsec;
    }
    virtual uint32_t NowMS() { return uint32_t(ReadCounter() / 1000000); }
};

class TRecordingAudioOutputLinks : public TAudioOutputLinks {
public:
    bool PluginMode() override { return Plugin; }
    std::string HostAudioDeviceName() override { return "Host audio"; }
    void ShowErrorBox(const std::string& Text) override { ErrorBoxes.push_back(Text); }
    void ClearScope() override { Calls.push_back("ClearScope"); }
    void SwitchScopeTimer() override { Calls.push_back("SwitchScopeTimer"); }
    // Output thread: counts only.
    void SetMasterClipLights(bool Left, bool Right) override { ClipLights = (Left ? 1 : 0) | (Right ? 2 : 0); }
    bool UseWAVMIDI() override { return AudioOn; }
    void PauseForDeviceChange() override { Calls.push_back("PauseForDeviceChange"); }
    void ResumeAfterDeviceChange() override { Calls.push_back("ResumeAfterDeviceChange"); }
    void ReleaseStartButton() override { Calls.push_back("ReleaseStartButton"); }
    void BeginBusyCursor() override { Calls.push_back("BeginBusyCursor"); }
    void EndBusyCursor() override { Calls.push_back("EndBusyCursor"); }
    void UpdateFormatLabel() override { Calls.push_back("UpdateFormatLabel"); }
    int32_t PlaybackTrackingSetting() override { return TrackingSetting; }
    void SelectCurrentFXTrack() override { Calls.push_back("SelectCurrentFXTrack"); }
    void RebuildMixerRouting() override { Calls.push_back("RebuildMixerRouting"); }
    void RefreshRouteTables() override { Calls.push_back("RefreshRouteTables"); }
    void UpdateLatencyAllPlugins() override { Calls.push_back("UpdateLatencyAllPlugins"); }
    void RecomputeOutputLatency() override { Calls.push_back("RecomputeOutputLatency"); }
    bool OpenASIO(const TOutputInfo&, std::string& ErrorText) override
    {
        Calls.push_back("OpenASIO");
        ErrorText = ASIOError;
        return ASIOError.empty();
    }
    void StartASIO() override { Calls.push_back("StartASIO"); }
    void CloseASIO() override { Calls.push_back("CloseASIO"); }
    void SetupASIOBuffers(bool KeepBuffers) override { Calls.push_back(KeepBuffers ? "SetupASIOMapping" : "SetupASIOBuffers"); }
    bool ASIORendersInBufferSwitch() override { return false; }
    void SilenceASIOBuffers() override { Calls.push_back("SilenceASIOBuffers"); }
    bool LinkToHost(std::string& ErrorText) override
    {
        ErrorText = HostLinkError;
        return HostLinkError.empty();
    }
    void SetPluginOutputActive(bool Active) override { Calls.push_back(Active ? "PluginOutputOn" : "PluginOutputOff"); }
    void SetPluginOutputLength() override { Calls.push_back("SetPluginOutputLength"); }
    int64_t ReadCounter() override { return FakeCounter ? *FakeCounter : TAudioOutputLinks::ReadCounter(); }

    bool Plugin = false, AudioOn = true;
    int32_t TrackingSetting = 0;
    std::string ASIOError = "Couldn't open the ASIO driver.", HostLinkError;
    const int64_t* FakeCounter = nullptr;  // the counter the test moves; none: the real one
    int32_t ClipLights = 0;
    std::vector<std::string> Calls, ErrorBoxes;
};
