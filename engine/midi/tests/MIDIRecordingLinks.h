#pragma once
// The program's side of the MIDI devices as a test sets it: its switches, a settings store, the
// settings window's controls, and what the devices showed, hinted and logged.
#include "Units/base/QuickRegIniFile.h"
#include "engine/midi/MIDIDeviceLists.h"
#include "engine/midi/MIDIEngineLinks.h"
#include "engine/midi/MIDIFormDeviceControls.h"

#include <memory>
#include <string>
#include <vector>

namespace miditest {

class TRecordingMIDILinks : public TMIDIEngineLinks {
public:
    TRecordingMIDILinks() { InstallMIDIEngineLinks(this); }
    ~TRecordingMIDILinks() override { InstallMIDIEngineLinks(nullptr); }

    bool MIDIInputEnabled() override { return InputOn; }
    void SetMIDIInputEnabled(bool On) override { InputOn = On; }
    bool MIDIOutputEnabled() override { return OutputOn; }
    // As the transport does: the outputs follow the switch.
    void SetUseWAVMIDI(bool, bool MIDI) override
    {
        OutputOn = MIDI;
        if (Lists)
            Lists->OpenMIDIOutputs(-1);
    }
    int32_t SyncType() override { return Sync; }
    void SetSynced(int32_t Value) override { Sync = Value; }
    bool PluginMode() override { return Plugin; }
    std::string HostMIDIPortName() override { return "Host MIDI"; }
    TQuickRegIniFile* Settings() override { return Ini.get(); }
    std::u16string DevicesSection() override { return Plugin ? u"Plugin version specific\\Devices" : u"Devices"; }
    TMIDIFormDeviceControls* MIDIForm() override { return &Form; }
    bool MainWindowVisible() override { return true; }
    void ShowMsgBox(const std::string& Text, int32_t) override { Boxes.push_back(Text); }
    void DebugLog(const std::string& Line) override { Log.push_back(Line); }
    void ShowHint(const std::string& Text) override { Hints.push_back(Text); }

    bool InputOn = true, OutputOn = true, Plugin = false;
    int32_t Sync = 0;
    TMIDIDeviceLists* Lists = nullptr;
    std::unique_ptr<TQuickRegIniFile> Ini;
    TMIDIFormDeviceControls Form;
    std::vector<std::string> Boxes, Log, Hints;
};

} // namespace miditest
