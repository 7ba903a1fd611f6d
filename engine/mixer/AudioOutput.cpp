/*
 * Switches the engine between DirectSound, ASIO, a plugin host and no output, with
 * OutputDeviceKind as the state the other calls branch on. Enumeration fills the list that
 * SelectedAudioDevice indexes; opening closes the old device, sets the kind and starts the
 * matching path, or falls back to none with an error box. DirectSound is driven through DS, the
 * other kinds through Links. Suspending takes the mixer lock and resuming gives it back, so the
 * two must be paired.
 */
#include "engine/mixer/AudioOutput.h"

#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"

namespace {

const char* const OutputNoneItem = "(нет) ";
const char* const OutputInputLabel = "Аудио вход        ";

} // namespace

TAudioOutput::TAudioOutput(TMixResources& Mix, TMixRoutine& Routine, TAudioOutputLinks& Links, TEngineGUIPosts& Posts)
    : Mix(Mix), Routine(Routine), Links(Links), Posts(Posts)
{
}

TAudioOutput::~TAudioOutput()
{
    DS.CloseDirectSound();
}

void TAudioOutput::EnumerateAudioDevices()
{
    AudioDeviceList.clear();
    DeviceBoxItems.clear();
    if (Links.PluginMode()) {
        DeviceBoxItems.push_back({"-Plugin devices", ""});
        DeviceBoxItems.push_back({Links.HostAudioDeviceName(), ""});
        AudioDeviceList.push_back({Links.HostAudioDeviceName(), OutputKind_Plugin, {}, 0, 0, 0});
    } else {
        DS.EnumerateDSDevices(DeviceBoxItems, AudioDeviceList);
        Links.EnumerateAsioDevices(DeviceBoxItems, AudioDeviceList);
        // The separator gets no entry in AudioDeviceList, but the "none" item does, so it can be
        // selected like a device.
        DeviceBoxItems.push_back({"-", ""});
        DeviceBoxItems.push_back({OutputNoneItem, ""});
        AudioDeviceList.push_back({OutputNoneItem, OutputKind_None, {}, 0, 0, 0});
    }
}

void TAudioOutput::SetOutputDeviceKind(int32_t Kind)
{
    OutputDeviceKind = Kind;
    Mix.OutputOpen = Kind != OutputKind_None;
}

void TAudioOutput::OpenAudioDevice()
{
    CloseAudioDevice();
    MixerThreadPriority.store(MixerPrioritySetting);
    MixInItems.clear();
    MixInHint.clear();
    StampOutput();
    const bool Valid = SelectedAudioDevice >= 0 && SelectedAudioDevice < int32_t(AudioDeviceList.size());
    // The kind has to be set before OpenSelected, which switches on it; a failure sets it back to
    // none.
    SetOutputDeviceKind(Valid ? AudioDeviceList[size_t(SelectedAudioDevice)].OutputType : OutputKind_None);
    std::string ErrorText;
    if (Valid && !OpenSelected(AudioDeviceList[size_t(SelectedAudioDevice)], ErrorText)) {
        Links.ShowErrorBox("Error|" + ErrorText);
        SetOutputDeviceKind(OutputKind_None);
    }
    UpdatePlaybackTrackingMode();
    AppendNoneItems();
    Links.SwitchScopeTimer();
}

bool TAudioOutput::OpenSelected(const TOutputInfo& Device, std::string& ErrorText)
{
    switch (OutputDeviceKind) {
    case OutputKind_DirectSound:
        if (!DS.OpenDirectSound(Device, ErrorText))
            return false;
        // In each branch the buffer length is set after opening and before sound starts.
        Mix.SetMixBufferLength(1024, true, false);
        DS.StartDirectSound();
        return true;
    case OutputKind_ASIO: {
        Links.BeginBusyCursor();
        const bool Opened = Links.OpenASIO(Device, ErrorText);
        Links.EndBusyCursor();
        if (!Opened)
            return false;
        Mix.SetMixBufferLength(1024, true, false);
        Links.StartASIO();
        return true;
    }
    case OutputKind_Plugin:
        if (!Links.LinkToHost(ErrorText))
            return false;
        Mix.SetMixBufferLength(1024, true, false);
        Links.SetPluginOutputActive(true);
        return true;
    default:
        SetOutputDeviceKind(OutputKind_None);
        return true;
    }
}

void TAudioOutput::AppendNoneItems()
{
    for (auto* Box : {&MixOutItems, &MixInItems}) {
        if (!Box->empty())
            Box->push_back({"-", ""});
        Box->push_back({OutputNoneItem, ""});
    }
    // An input box with no devices holds just the "none" item; a single input already makes three
    // with the separator, so two or more means there is something to choose.
    MixInEnabled = MixInItems.size() >= 2;
    MixInHint = std::string(MixInEnabled ? "" : "|^d^^(none available)^") + OutputInputLabel;
}

void TAudioOutput::CloseAudioDevice()
{
    Links.ClearScope();
    Mix.ConfigureMasterMonitor();
    switch (OutputDeviceKind) {
    case OutputKind_DirectSound: DS.CloseDirectSound(); break;
    case OutputKind_ASIO: Links.CloseASIO(); break;
    case OutputKind_Plugin: {
        // The lock keeps the plugin output from being switched off in the middle of work done
        // under it.
        TPICriticalSectionLock Lock(Mix.MixLock);
        Links.SetPluginOutputActive(false);
        break;
    }
    default: break;
    }
    SetOutputDeviceKind(OutputKind_None);
    UpdatePlaybackTrackingMode();
    Links.RebuildMixerRouting();
    MixOutItems.clear();
}

// SelectedAudioDevice is left alone, which lets ReacquireAudioDevice open the same entry again.
void TAudioOutput::ReleaseAudioDevice()
{
    Links.PauseForDeviceChange();
    if (OutputDeviceKind != OutputKind_None && Links.UseWAVMIDI()) {
        CloseAudioDevice();
        Links.UpdateFormatLabel();
    }
}

void TAudioOutput::ReacquireAudioDevice()
{
    if (OutputDeviceKind == OutputKind_None && Links.UseWAVMIDI()) {
        Links.ReleaseStartButton();
        OpenAudioDevice();
        Links.UpdateFormatLabel();
        Links.SelectCurrentFXTrack();
    }
    Links.ResumeAfterDeviceChange();
}

void TAudioOutput::SuspendAudioOutput()
{
    Mix.EnterMixLock();
    // Only the outermost suspend stops the sound. After two suspends the first resume brings the
    // count to 1 and restarts nothing.
    if (OutputSuspendCount == 0) {
        if (OutputDeviceKind == OutputKind_DirectSound)
            DS.StopStreaming();
        else if (OutputDeviceKind == OutputKind_ASIO && Links.ASIORendersInBufferSwitch())
            Links.SilenceASIOBuffers();
    }
    ++OutputSuspendCount;
}

void TAudioOutput::ResumeAudioOutput()
{
    --OutputSuspendCount;
    if (OutputSuspendCount == 0 && OutputDeviceKind == OutputKind_DirectSound) {
        // Cleared before streaming restarts, so that old sound in the buffer isn't heard again.
        DS.ClearDSBuffer();
        DS.StartDirectSound();
    }
    Mix.LeaveMixLock();
}

void TAudioOutput::ApplyDeviceBufferLength(bool KeepBuffers)
{
    switch (OutputDeviceKind) {
    case OutputKind_DirectSound: DS.SetupDSBuffer(KeepBuffers); break;
    case OutputKind_ASIO: Links.SetupASIOBuffers(KeepBuffers); break;
    case OutputKind_Plugin: Links.SetPluginOutputLength(); break;
    default: break;
    }
    Links.UpdateLatencyAllPlugins();
    Links.RefreshRouteTables();
}

void TAudioOutput::UpdatePlaybackTrackingMode()
{
    // A setting of 0 becomes 3 under DirectSound, while ASIO and the plugin host take it
    // unchanged; without a device the mode is -1.
    const int32_t S = Links.PlaybackTrackingSetting();
    switch (OutputDeviceKind) {
    case OutputKind_DirectSound: PlaybackTrackingMode = S == 0 ? 3 : S; break;
    case OutputKind_ASIO:
    case OutputKind_Plugin: PlaybackTrackingMode = S; break;
    default: PlaybackTrackingMode = -1; break;
    }
    Links.RecomputeOutputLatency();
}

void TAudioOutput::ResetUnderrunCount()
{
    UnderrunCount.store(0, std::memory_order_release);
    Posts.PostVisualUpdate(UnderrunRefreshKind);
}
