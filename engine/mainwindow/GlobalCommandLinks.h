#pragma once
// What the global commands, the main window's keys, messages and drops ask of parts built
// later: the song-position commands, undo and time markers, the editors, the mixer and channel
// windows, the browser and pickers, the saving of projects and the controller devices. Each
// does nothing here, as with that part absent; its owner installs the real one (tests install
// recorders). GUI thread only.
#include <cstdint>
#include <string>

class TCustomForm;

// ImportMIDIFileToEditor's flags: the file was opened as a project; its notes go into the
// current pattern.
constexpr int32_t MIDIImportAsProject = 1, MIDIImportNotes = 2;

class TGlobalCommandLinks {
public:
    virtual ~TGlobalCommandLinks() = default;

    // Song position, markers and step edit.
    virtual void MoveSongPosByBars(int32_t /*Bars*/) {}
    // The marker's index, -1 when there was none.
    virtual int32_t JumpToMarker(int32_t /*N*/, bool /*Select*/) { return -1; }
    virtual int32_t MoveStepEditPos(int32_t Direction, int32_t /*Steps*/) { return Direction; }
    virtual void SwitchSnap() {}
    // Undo history, time markers and the live time selection.
    virtual void UndoToggle() {}
    virtual void GoToUndoPosBy(int32_t /*Steps*/) {}
    virtual void AddAutoTimeMarker(const std::u16string& /*Name*/) {}
    virtual void LiveTimeSelection(bool /*Start*/) {}
    // The computer keyboard as a piano: on, and a key down (its message data) it plays.
    virtual bool TypingKeyboardOn();
    virtual bool TypedKeyDown(uint32_t KeyData);
    // The editor window's own keys; true when it took the key.
    virtual bool EditorKeyDown(uint16_t& /*Key*/, uint32_t /*Shift*/) { return false; }
    // A MIDI file into the editor window, its channels from ChanIndex on; MIDIImport flags.
    virtual void ImportMIDIFileToEditor(const std::u16string& /*FileName*/, int32_t /*ChanIndex*/, int32_t /*Flags*/) {}

    // Plugin windows hand the command to their plugin.
    virtual bool IsPluginWindow(const TCustomForm& /*Form*/) { return false; }

    // Mixer and channel rack.
    virtual void IncCurrentFXTrack(int32_t /*Steps*/) {}
    virtual void SelectNextChan(int32_t /*Steps*/) {}
    virtual void FocusNextEffect(int32_t /*Steps*/) {}

    // Browser and pickers. Kind 0 the plugin picker, 1 the project picker.
    virtual bool BrowserVisible() { return false; }
    virtual void BrowserSearchNext(int32_t /*Direction*/) {}
    virtual void BrowserReread() {}
    virtual void BrowserSmartSearch() {}
    virtual void BrowserCollapse() {}
    virtual void BrowserJumpToFile(const std::u16string& /*FileName*/) {}
    virtual void BrowserAddRecentFile(const std::u16string& /*FileName*/) {}
    virtual void TogglePicker(int32_t /*Kind*/) {}

    // The File and Edit menus' items; the save commands give the hint they showed.
    virtual void NewProjectMenuClick() {}
    virtual void UndoMenuClick() {}
    virtual std::u16string SaveProjectCommand(bool /*NewVersion*/) { return {}; }

    // Controller devices and MIDI ports.
    virtual void SendControllerText(const std::string& Text);
    // The engine's MIDI devices are checked against the system's soon.
    virtual void MIDIDevicesChanged();
    // The settings window's display refresh options applied again.
    virtual void ApplySmoothUpdates() {}
};

TGlobalCommandLinks& GlobalCommandLinks();
// nullptr puts the do-nothing links back.
void InstallGlobalCommandLinks(TGlobalCommandLinks* Links);
