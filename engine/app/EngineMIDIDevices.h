#pragma once
// The MIDI devices as the program holds them: the device lists, their links to the program's
// settings, switches, windows and log, the check after the system reports a device change,
// and the settings and the freeing at the close. Installed while it lives. GUI thread.
#include <memory>

class TEngineGenericLinkWindow;
class TEngineGenericMappings;
class TEngineLinkDialog;
class TSongState;

#include "engine/app/MainWindowLinks.h"
#include "engine/channels/MIDIDeviceCheck.h"
#include "engine/midi/ControllerNotifications.h"
#include "engine/midi/MIDIDeviceLists.h"
#include "engine/midi/MIDIEngineLinks.h"
#include "engine/midi/MIDIFormDeviceControls.h"

class TEngineMIDIDevices final : public TMIDIEngineLinks, public TMIDIDeviceLinks, public TControllerLinkLinks {
public:
    TEngineMIDIDevices(TRWLockRecord& OutLock, TMIDIOutList& OutPorts);
    ~TEngineMIDIDevices() override;
    TEngineMIDIDevices(const TEngineMIDIDevices&) = delete;
    TEngineMIDIDevices& operator=(const TEngineMIDIDevices&) = delete;

    // The start-up's part: the lists built, the outputs opened by the song's MIDI output
    // switch, then the inputs by the MIDI input switch; the main window hears of device changes.
    void StartDevices(bool Sync, bool Input);

    TMIDIDeviceLists& Lists() { return FLists; }
    TMIDIDeviceCheck& DeviceCheck() { return FCheck; }
    // Feedback to the initialized devices.
    TControllerNotifications& Controllers() { return FControllers; }

    bool MIDIInputEnabled() override { return FMIDIInput; }
    void SetMIDIInputEnabled(bool On) override { FMIDIInput = On; }
    bool MIDIOutputEnabled() override;
    bool AudioOutputEnabled() override;
    void SetUseWAVMIDI(bool Audio, bool MIDI) override;
    int32_t SyncType() override { return FSynced; }
    void SetSynced(int32_t Value) override { FSynced = Value; }
    void StopTransport() override;
    bool PluginMode() override;
    std::string HostMIDIPortName() override;
    TQuickRegIniFile* Settings() override;
    std::u16string DevicesSection() override;
    TMIDIFormDeviceControls* MIDIForm() override { return &FForm; }
    bool SettingsWindowVisible() override;
    bool MainWindowVisible() override;
    void ShowMsgBox(const std::string& Text, int32_t Flags) override;
    void BusyCursor(bool On) override;
    void DebugLog(const std::string& Line) override;
    void ShowHint(const std::string& Text) override;
    void WantMeters() override { FControllers.MetersWanted = true; }
    void ClearWantMeters() override { FControllers.MetersWanted = false; }

    bool ProgramReady() override;
    bool ShuttingDown() override;
    void CheckMIDIDevices() override { FLists.CheckMIDIDeviceChanges(); }

    void SaveAndFreeMIDIDevices() override;
    void ShowRemoteControlForm(const std::vector<int32_t>& EventIDs) override;
    void ShowLinkForm(int32_t EventID) override;
    void ShowGenericLinkForm(int32_t EventID) override;
    void ShowGenericLinkFormMulti(const std::vector<int32_t>& EventIDs) override;

    // The song whose MIDI event time the input handler sets; the engine objects set it.
    void SetSong(TSongState* Song) { FSong = Song; }
    // The link dialog the controller links open; the engine objects set it.
    void SetLinkDialog(TEngineLinkDialog* Dialog) { FLinkDialog = Dialog; }
    void MIDIInMIDIInput(TMIDIInput& Sender) override;
    // The open inputs' generic mappings, once the engine objects joined them here.
    void LoadGenericMappings() override;
    TEngineGenericMappings* GenericMappings = nullptr;
    // The generic link window the controller links open; the engine objects set it.
    TEngineGenericLinkWindow* GenericLinkWindow = nullptr;
    void MIDIInMIDIOverflow(TMIDIInput& Sender) override;

private:
    TMIDIDeviceLists FLists;
    TMIDIDeviceCheck FCheck{*this};
    TControllerNotifications FControllers{FLists.InitializedMIDIDevices};
    // The settings window's device controls, until that window holds them.
    TMIDIFormDeviceControls FForm;
    bool FMIDIInput = false;
    TSongState* FSong = nullptr;
    TEngineLinkDialog* FLinkDialog = nullptr;
    int32_t FSynced = 0;
};
