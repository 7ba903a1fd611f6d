#pragma once
// What the engine's host object reads and calls: the engine's objects, and the neighbours that
// are not built yet (the MIDI-out queue, the host program's MIDI port, controller links, the
// open-audio-file dialog), whose defaults answer as if they were absent. The MIDI methods are
// called on the audio thread and the workers: they neither block nor allocate.
#include <cstdint>
#include <string>

class TAudioOutput;
class TChannel;
class TChannelRack;
class TChannelSteps;
class TPublicChannel;
class TVoiceEngine;
class TMixResources;
class TMixRoutine;
class TOfflineRender;
class TPluginHosting;
class TSampleWork;
class TSongPatterns;
class TSongState;

class TBrivoHostLinks {
public:
    virtual ~TBrivoHostLinks() = default;

    virtual TMixResources& Mix() = 0;
    virtual TPluginHosting& Hosting() = 0;
    virtual TSongState& Song() = 0;
    virtual TMixRoutine& Routine() = 0;
    virtual TAudioOutput& Output() = 0;
    virtual TOfflineRender& Render() = 0;
    virtual TSampleWork& SampleWork() = 0;
    virtual TVoiceEngine& Voices() = 0;
    virtual TChannelRack& Rack() = 0;
    virtual TSongPatterns& Patterns() = 0;
    virtual TChannelSteps& Steps() = 0;

    // Msg at the song tick Tick onto the MIDI-out queue; false when there is no queue.
    virtual bool QueueMIDIOut(int32_t /*Tick*/, uint32_t /*Msg*/) noexcept { return false; }
    // The port whose messages go to the host program; -1 for none.
    virtual int32_t HostMIDIPort() noexcept { return -1; }
    // Msg to the host program, at a sample offset of the block being rendered.
    virtual void HostMIDIOut(int32_t /*Msg*/, int32_t /*Offset*/) noexcept {}
    // The internal controller links whose source is the event EventID take Value (0..65536).
    virtual void ControllerChanged(int32_t /*EventID*/, int32_t /*Value*/) noexcept {}
    // The open-audio-file dialog, started at FileName, which receives the chosen file; false
    // when cancelled.
    virtual bool OpenAudioFileDialog(std::u16string& /*FileName*/) { return false; }

    // The dispatcher's neighbours, on the GUI thread. The main window's parameter menu for the
    // event EventID: item Entry's action, its state (bit 0 disabled, bit 1 checked) and the
    // caption of its menu item Item.
    virtual void ParamMenuAction(int32_t /*EventID*/, int32_t /*Entry*/) {}
    virtual int32_t ParamMenuState(int32_t /*EventID*/, int32_t /*Entry*/) { return 0; }
    virtual std::u16string ParamMenuCaption(int32_t /*EventID*/, int32_t /*Item*/) { return {}; }
    // The main window's handle and the song's time selection in ticks (false: none).
    virtual uintptr_t MainWindowHandle() { return 0; }
    virtual bool SongSelection(int32_t& /*Start*/, int32_t& /*End*/) { return false; }
    // The time selection of an editor window showing the channel's notes (false: none shown, or
    // no selection).
    virtual bool NoteEditorSelection(TPublicChannel& /*Channel*/, int32_t& /*Start*/, int32_t& /*End*/) { return false; }
    // The shared animation clock's overflow count.
    virtual int32_t AnimOverflowCount() { return 0; }
    // A text of the project information: 1 author, 2 comments, 3 web address, else the title.
    virtual std::u16string ProjectInfoText(int32_t /*Which*/) { return {}; }
    // The project's file name; empty for a new project.
    virtual std::u16string ProjectFileName() { return {}; }
    // The piano roll's key names, when it shows Channel.
    virtual void RefreshPianoRollKeyNames(TChannel& /*Channel*/) {}
    // MIDI output switched on as the main window's menu command does, when it is off.
    virtual void SwitchMIDIOutOn() {}
    // The plugin database in the browser: flags 1 the generators' branch, 2 the effects'.
    virtual void ShowPluginDatabaseInBrowser(int32_t /*Flags*/) {}
    // A system-exclusive message to every MIDI output on Port.
    virtual void SendSysEx(int32_t /*Port*/, const uint8_t* /*Bytes*/, int32_t /*Length*/) {}
    // The sample file in the audio editor plugin on the mixer (Reuse: an instance there first).
    virtual void OpenInAudioEditor(const std::u16string& /*FileName*/, bool /*Reuse*/) {}
    // The file as an audio clip in the playlist: its clip channel, nullptr when not loaded.
    virtual TChannel* LoadAudioClip(const std::u16string& /*FileName*/) { return nullptr; }
    // The file as the sample of every selected channel.
    virtual void LoadIntoSelectedChannels(const std::u16string& /*FileName*/) {}
    // The browser shown at the file (not while rendering, loading or closing).
    virtual void ShowFileInBrowser(const std::u16string& /*FileName*/) {}
    // The file at the top of the browser's recent files.
    virtual void AddRecentFile(const std::u16string& /*FileName*/) {}
    // The folder for state files of the kind under the program's Folder (with its "/").
    virtual std::u16string StateFileFolder(const std::u16string& Folder);
    // The plugin picker for a plugin (closed instead when open).
    virtual void OpenPluginPicker(int32_t /*Mode*/, intptr_t /*Arg*/, int32_t /*Target*/) {}
    // The main window's application-idle handler, once.
    virtual void RunApplicationIdle() {}
    // The song rendered to a file: the transport in song mode, then the render window.
    virtual void RenderProjectAs(const std::u16string& /*Name*/) {}
    // A note played on the channel as a MIDI keyboard note; Velocity 0 or less releases it.
    virtual void KeyboardNote(TPublicChannel& /*Channel*/, int32_t /*Note*/, int32_t /*Velocity*/) {}
};
