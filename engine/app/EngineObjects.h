#pragma once
// The engine as the program holds it: every engine-wide object made once, in the order the
// start-up makes them, joined through the links the lower folders declare, and freed in the
// order the shut-down frees them (the output closed first, the mixer lock last). Windows are
// not part of it: their links do nothing until the window that owns them exists. One per
// process; GUI thread only.
#include "engine/mixer/RenderOptions.h"

#include <cstdint>
#include <memory>
#include <string>

class TASIOOutput;
class TAudioOutput;
class TChannel;
class TChannelRack;
class TChannelSteps;
class TDelayCompensation;
class TEngineBrivoHost;
class TEngineEventValueLinks;
class TEngineMIDILinks;
class TEngineLinkDialog;
class TEngineRemoteControlLinks;
class TEngineMIDIDevices;
class TEngineGenericMappings;
class TEngineMIDIClock;
class TEngineTrackLinks;
class TEngineGUIPosts;
class TFXTrackRecording;
class TLFMsgHandler_MW;
class TMixerProcessing;
class TMixerTracks;
class TMixResources;
class TMixRoutine;
class TOfflineRender;
class TPLClips;
class TRenderDialogLinks;
class TPluginDevice;
class TPluginHosting;
class TSampleWork;
class TSongPatterns;
class TStepLinks;
class TSongState;
class TProjectState;
class TEngineMainWindowLinks;
class TEnginePluginFormLinks;
class TEngineMIDIProcessLinks;
class TEngineNoteInput;
class TTransport;
class TUndoHistory;
class TVelMap;
class TVisualUpdates;
class TVoiceEngine;
class TWAVSample;
class Tmt19937;
struct TRWLockRecord;
struct TStateModel;

class TEngineObjects {
public:
    TEngineObjects();
    ~TEngineObjects();
    TEngineObjects(const TEngineObjects&) = delete;
    TEngineObjects& operator=(const TEngineObjects&) = delete;

    // Lists the output devices and opens the one stored as DeviceName (the kind digit followed
    // by the name, as the settings keep it); none found or empty: the first entry. LastDevice
    // (plugin mode) opens the last entry instead.
    void OpenAudioOutput(const std::string& DeviceName = {}, bool LastDevice = false);
    void CloseAudioOutput();

    // The project file read into the model and finished, the output suspended around it:
    // the reader's result (0 read). Playback stops first.
    int32_t LoadProject(const std::u16string& FileName);
    // The project saved through a temporary file: the writer's result (0 saved).
    int32_t SaveProject(const std::u16string& FileName);

    // Through the transport: from the start of the song (SongMode) or of the current pattern;
    // stopped, every voice gone.
    void Play(bool SongMode);
    void Stop();
    // The range the mode plays: the whole song (to the end of the bar its last playlist item
    // ends in) or the current pattern. Under the mixer lock.
    void UpdatePlayRange();

    // An offline render of the project; it runs on its own thread and ends on this one (the
    // caller's message loop runs the synchronised calls).
    void StartRendering(const std::u16string& FileName, const TRenderOptions& Options);
    bool Rendering() const;

    // The landed objects.
    TMixResources& Mix();
    TSongState& Song();
    TSongPatterns& Patterns();
    TChannelRack& Rack();
    TPLClips& PLClips();  // clip channels' playlist side, automation clips among them
    TChannelSteps& Steps();
    TStepLinks& StepLinks();
    TPluginHosting& Hosting();
    // What the plugin windows ask of the program; the main window sets its key handlers there.
    TEnginePluginFormLinks& PluginFormLinks();
    TMixerTracks& Mixer();
    TEngineTrackLinks& TrackLinks();  // the track table's, which the mixer window joins
    TVoiceEngine& Voices();
    TMixerProcessing& MixerProcessing();
    TDelayCompensation& Delays();
    TMixRoutine& Routine();
    TAudioOutput& Output();
    TASIOOutput& ASIO();
    TPluginDevice& PluginDevice();
    TFXTrackRecording& Recording();
    TOfflineRender& Render();
    // What the render dialog asks of the program.
    TRenderDialogLinks& RenderDialogLinks();
    // The remote-control link dialog's opener.
    TEngineLinkDialog& LinkDialog();
    // What the controller link lists ask of the engine.
    TEngineRemoteControlLinks& RemoteControlLinks();
    // What the event values ask of the windows, the hint bar's value texts among them.
    TEngineEventValueLinks& EventValueLinks();
    TStateModel& Model();
    // The project's undo history, which the song's edits save their steps in.
    TUndoHistory& Undo();
    TTransport& Transport();
    // The MIDI message path's program side; the main window installs its part.
    TEngineMIDIProcessLinks& MIDIProcess();
    // Notes played live: the keyboard notes, the note router that picks their channel, the
    // position commands of step edit.
    TEngineNoteInput& NoteInput();
    TEngineGUIPosts& Posts();
    TLFMsgHandler_MW& VisMsgQueue();
    // Refresh requests and the queue the main window drains.
    TVisualUpdates& VisualUpdates();
    // The project's names, recent files and changed mark.
    TProjectState& Project();
    // What the state reader asks of the main window; the window installs its part.
    TEngineMainWindowLinks& MainWindowLinks();
    TRWLockRecord& MIDIOutLock();
    TEngineMIDILinks& MIDI();  // the MIDI outputs, their sender and the plugins' MIDI out
    TEngineMIDIDevices& MIDIDevices();  // the MIDI ports' device objects
    TEngineGenericMappings& GenericMappings();  // the controllers' links to the focused window
    TEngineMIDIClock& MIDIClock();  // the sync stream and the plugin MIDI that waits for its tick
    TSampleWork& SampleWork();  // every file into a channel goes through it
    TChannel& PreviewChannel();
    TChannel& MetronomeChannel();
    TWAVSample& WorkSample();
    // Kind 1 or 2.
    TVelMap& VelocityCurve(int32_t Kind);
    Tmt19937& Random();
    // The native plugin host object when this engine made it (nullptr when one was there before).
    TEngineBrivoHost* BrivoHost();

private:
    struct TObjects;
    std::unique_ptr<TObjects> F;
};
