#pragma once
// What the parameter menu asks of the parts built later, one interface per owner: the editor
// windows, the controller links, the plugin windows, the song's automation recording and the
// main window's commands. Each does nothing here, as with its owner absent (no editor shows
// an event, no control lies on a plugin window); the controller links' default is the
// program's, and the main commands' default sets the tempo control and opens the tap window.
// Tests install recorders. GUI thread only.
#include <cstdint>

class TControl;

// The editor windows: the one showing an event, how many there are, the piano roll.
class TParamMenuEditorLinks {
public:
    virtual ~TParamMenuEditorLinks() = default;
    virtual bool EditorShowsEvent(int32_t /*EventID*/) { return false; }
    virtual int32_t EditorWindowCount() { return 0; }
    virtual bool PianoRollExists() { return false; }
    // Variant 0 the event editor, 1 a new window, 2 the piano roll.
    virtual void OpenEventEditor(int32_t /*EventID*/, int32_t /*Variant*/) {}
};

// Controller links of an event: in either link list, among the generic links, and the dialogs.
// The default asks the program's link lists and opens its link dialog.
class TParamMenuControllerLinks {
public:
    virtual ~TParamMenuControllerLinks() = default;
    virtual bool HasControllerLink(int32_t EventID);
    virtual bool HasGenericLink(int32_t /*EventID*/) { return false; }
    virtual void ShowLinkForm(int32_t EventID);
    virtual void ShowGenericLinkForm(int32_t EventID);
};

// Where a control of a channel's or plugin's editor window sits: its window's tracking and
// envelope pages and channel.
struct TPluginWindowPlace {
    int32_t TrackTargetNum = 0;
    int32_t EnvTargetNum = 0;
    int32_t Channel = 0;
};

class TParamMenuPluginWindowLinks {
public:
    virtual ~TParamMenuPluginWindowLinks() = default;
    // False when Control lies on no plugin window.
    virtual bool PluginWindowPlace(TControl& /*Control*/, TPluginWindowPlace& /*Place*/) { return false; }
    virtual bool SelectedChannelEditorVisible() { return false; }
    // The tempo-sync box of the envelope or LFO panel that holds Control, pressed.
    virtual void PressTempoSyncBox(TControl& /*Control*/) {}
};

// The song's automation: the current value written at time 0 of the global automation.
class TParamMenuRecordingLinks {
public:
    virtual ~TParamMenuRecordingLinks() = default;
    virtual void InitAutomationEvent(int32_t /*EventID*/) {}
};

// The main window's commands that the menu's other items run.
class TParamMenuCommandLinks {
public:
    virtual ~TParamMenuCommandLinks() = default;
    virtual void ResetMenuClick(TControl& /*Control*/) {}
    virtual void SoloMenuClick(int32_t /*LinkID*/) {}
    virtual void CreateAutoClipMenuClick(int32_t /*LinkID*/) {}
    virtual void TapTempoMenuClick();
    virtual void TempoMenuClick(int32_t /*BPM*/) {}
    // The half-speed item has checked or unchecked itself: the tempo is applied again.
    virtual void TwiceSlowerMenuClick();
    // The main tempo control at BPM, without starting playback that waits for input; Release
    // also ends the control's interaction.
    virtual void SetMainTempo(double BPM, bool Release);
};

struct TParamMenuLinks {
    TParamMenuEditorLinks* Editors;
    TParamMenuControllerLinks* ControllerLinks;
    TParamMenuPluginWindowLinks* PluginWindows;
    TParamMenuRecordingLinks* Recording;
    TParamMenuCommandLinks* Commands;
};

// The links in use; each entry starts as the default one. Installing nullptr puts that back.
TParamMenuLinks& ParamMenuLinks();
void InstallParamMenuEditorLinks(TParamMenuEditorLinks* Links);
void InstallParamMenuControllerLinks(TParamMenuControllerLinks* Links);
void InstallParamMenuPluginWindowLinks(TParamMenuPluginWindowLinks* Links);
void InstallParamMenuRecordingLinks(TParamMenuRecordingLinks* Links);
void InstallParamMenuCommandLinks(TParamMenuCommandLinks* Links);
