#pragma once
// Everything the MIDI devices and their scripts ask of the rest of the program, in one place:
// the settings and switches, the settings window, message boxes, the busy cursor, the debug
// log, hints, the project browser and the transport. The default does nothing (no window, every switch off); the
// program installs its own. GUI thread.
#include <cstdint>
#include <string>

class TMIDIInput;
class TQuickRegIniFile;
struct TMIDIFormDeviceControls;

class TMIDIEngineLinks {
public:
    virtual ~TMIDIEngineLinks() = default;

    // The switches: "Enable MIDI input", song MIDI output, the audio output, and MIDI sync
    // (1: the clock is sent).
    virtual bool MIDIInputEnabled() { return false; }
    virtual void SetMIDIInputEnabled(bool /*On*/) {}
    virtual bool MIDIOutputEnabled() { return false; }
    virtual bool AudioOutputEnabled() { return true; }
    virtual void SetUseWAVMIDI(bool /*Audio*/, bool /*MIDI*/) {}
    virtual int32_t SyncType() { return 0; }
    virtual void SetSynced(int32_t /*Value*/) {}
    // The transport stopped (SetTransportPlaying(0, 0)).
    virtual void StopTransport() {}

    // The engine runs as a host's plugin; the host record's MIDI port name.
    virtual bool PluginMode() { return false; }
    virtual std::string HostMIDIPortName() { return {}; }
    // The program's settings store (nullptr: none is kept) and its devices' section.
    virtual TQuickRegIniFile* Settings() { return nullptr; }
    virtual std::u16string DevicesSection() { return u"Devices"; }

    // The settings window: its device controls (nullptr while it has none), shown on a page,
    // its panes updated from the lists and its grids repainted.
    virtual TMIDIFormDeviceControls* MIDIForm() { return nullptr; }
    virtual bool SettingsWindowVisible() { return false; }
    virtual void ShowSettingsSheet(int32_t /*Index*/) {}
    virtual void UpdateMIDIInPane() {}
    virtual void UpdateMIDIOutPane() {}
    virtual void RepaintMIDIGrids() {}

    virtual bool MainWindowVisible() { return false; }
    // "Title|text"; Flags as a message box takes them (16: error).
    virtual void ShowMsgBox(const std::string& /*Text*/, int32_t /*Flags*/) {}
    virtual void BusyCursor(bool /*On*/) {}
    virtual void DebugLog(const std::string& /*Line*/) {}
    virtual void ShowHint(const std::string& /*Text*/) {}

    // The project browser: refreshed after the links changed, asked whether it shows its
    // automatic view, and opened on a branch by its caption.
    virtual void RefreshProjectBrowser() {}
    virtual bool ProjectBrowserAutoView() { return false; }
    virtual void OpenProjectBrowserBranch(const std::u16string& /*Caption*/) {}

    // A device asks for meter feedback on every refresh tick; the devices' request withdrawn.
    virtual void WantMeters() {}
    virtual void ClearWantMeters() {}
    // The generic controller mappings reloaded for the ports now in use.
    virtual void LoadGenericMappings() {}
    // An open input's handlers: data waiting, and its ring overflowed.
    virtual void MIDIInMIDIInput(TMIDIInput& /*Sender*/) {}
    virtual void MIDIInMIDIOverflow(TMIDIInput& /*Sender*/) {}
};

// The links in use; the do-nothing one until installed. nullptr puts that back.
TMIDIEngineLinks& MIDIEngineLinks();
void InstallMIDIEngineLinks(TMIDIEngineLinks* Links);

// Busy cursor on for one scope.
class TMIDIBusyCursor {
public:
    TMIDIBusyCursor() { MIDIEngineLinks().BusyCursor(true); }
    ~TMIDIBusyCursor() { MIDIEngineLinks().BusyCursor(false); }
    TMIDIBusyCursor(const TMIDIBusyCursor&) = delete;
    TMIDIBusyCursor& operator=(const TMIDIBusyCursor&) = delete;
};
