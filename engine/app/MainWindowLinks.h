#pragma once
// What the main window asks of the windows and devices built later: one interface each for
// the settings window, the editor windows, the controller links and the browser. Each does
// nothing here, as with that part absent; its own issue installs the real one (tests install
// recorders). GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/commands/HintMessages.h"
#include "engine/files/StateModel.h"

class TCustomForm;
class TCustomWPForm;

// The settings window: the skin chosen, the version label, the hint line and the shortcut
// menu's commands.
class TSettingsWindowLinks {
public:
    virtual ~TSettingsWindowLinks() = default;
    // The selected text of the skin list.
    virtual std::u16string SkinName() { return u"Default"; }
    // The about page's version label.
    virtual std::u16string VersionText() { return std::u16string(u"Velvona ") + ProgramVersionText; }
    // The application's hint event.
    virtual void DisplayHint(const std::u16string&) {}
    // A hint without its leading "^" codes.
    virtual std::u16string StripHintPrefix(const std::u16string& Hint) { return ::StripHintPrefix(Hint); }
    // An item of the shortcut list: Index into the sorted shortcut items.
    virtual void ShortcutItemClick(int32_t /*Index*/) {}
    // The help at a context; a one-click recording (Kind 1 into the playlist as an audio clip,
    // 2 into the audio editor).
    virtual void ShowHelpContext(int32_t /*Context*/) {}
    virtual void OneClickRecord(int32_t /*Kind*/) {}
    // What the settings' reading asks of the window's commands: a control's click handling run
    // by its component name, the tools menu and list built, a tool started, the sample search
    // paths built from the folder grid, the path labels updated.
    virtual void ControlClick(const std::u16string& /*Name*/) {}
    virtual void BuildToolsMenu() {}
    virtual void Tools_Update() {}
    virtual void LaunchExternalTool(int32_t /*Index*/) {}
    virtual void BuildSampleSearchPaths() {}
    virtual void UpdatePathLabels() {}
    // The View menu's check marks, before a view button runs its item.
    virtual void UpdateViewMenu() {}
};

// The piano roll and playlist: the note colour menu's choice; the current piano-roll window
// (nullptr when none is open); the editor windows opened besides the playlist; their settings
// and the playlist's read from or written to the window layout (every extra window from the
// last opened to the first, then the playlist; reading also resets the playlist's zoom).
class TEditorWindowLinks {
public:
    virtual ~TEditorWindowLinks() = default;
    virtual void NoteColorMenuClick(int32_t /*Group*/) {}
    virtual TCustomForm* PianoRollWindow() { return nullptr; }
    virtual std::vector<TCustomWPForm*> ExtraEditorWindows() { return {}; }
    virtual void EditorsFromToReg(bool /*Write*/) {}
};

// Controller links: the general link settings of the last tweaked parameter (Tag -32 or -31);
// the remote-control link dialog on parameters; the MIDI devices' settings written and the
// devices freed as the program closes.
class TControllerLinkLinks {
public:
    virtual ~TControllerLinkLinks() = default;
    virtual void LastTweakedLinkMenuClick(int32_t /*Tag*/) {}
    virtual void ShowRemoteControlForm(const std::vector<int32_t>& /*EventIDs*/) {}
    virtual void ShowLinkForm(int32_t /*EventID*/) {}
    // The generic link window on one parameter or on several in turn.
    virtual void ShowGenericLinkForm(int32_t /*EventID*/) {}
    virtual void ShowGenericLinkFormMulti(const std::vector<int32_t>& /*EventIDs*/) {}
    virtual void SaveAndFreeMIDIDevices() {}
};

// The browser: its news panel setting and its refresh, the news download started anew; its
// automatic hiding, and that checked against the mouse, its automatic state; showing a folder:
// the state that shows the plugin database, the tree collapsed, its automatic expansion, a
// folder's node opened (nothing when the tree has none) and the jump to a file or folder; a
// folder read again when it lists it (a backup was written there).
class TBrowserLinks {
public:
    virtual ~TBrowserLinks() = default;
    virtual bool NewsPanelEnabled() { return true; }
    virtual void NewsPanelTimerTick() {}
    virtual void StartNewsDownload() {}
    virtual void DoAutoHide() {}
    // The browser hides by itself when the mouse leaves it.
    virtual bool AutoHides() { return false; }
    // Shown and following the focused window.
    virtual bool InAutoState() { return false; }
    virtual void SwitchBrowserStateToShow(bool /*PluginDatabase*/) {}
    virtual void CollapseTree() {}
    virtual bool AutoExpand() { return true; }
    virtual void SetAutoExpand(bool /*Value*/) {}
    virtual void ExpandFolderNode(const std::u16string& /*Path*/) {}
    virtual void JumpToFile(const std::u16string& /*Path*/) {}
    virtual void RescanFolderIfListed(const std::u16string& /*Folder*/) {}
};

struct TMainWindowLinks {
    TSettingsWindowLinks* Settings;
    TEditorWindowLinks* Editors;
    TControllerLinkLinks* ControllerLinks;
    TBrowserLinks* Browser;
};

// The links in use; each entry starts as the do-nothing one. Installing nullptr puts that back.
TMainWindowLinks& MainWindowLinks();
void InstallSettingsWindowLinks(TSettingsWindowLinks* Links);
void InstallEditorWindowLinks(TEditorWindowLinks* Links);
void InstallControllerLinkLinks(TControllerLinkLinks* Links);
void InstallBrowserLinks(TBrowserLinks* Links);
