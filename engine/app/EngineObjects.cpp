/*
 * Builds the engine's parts, joins them, hands out references to them and takes them down again.
 * The links sit by value in TObjects and reach the other parts through the engine, so they can
 * exist before the parts they ask for. The constructor leaves a project with its first channel but
 * opens no audio device; that waits for OpenAudioOutput. Playing goes through the transport, while
 * loading and rendering first stop it and kill the voices. Some parts are also installed in
 * globals, which the destructor clears before it frees the part behind them.
 */
#include "engine/app/EngineObjects.h"

#include "Units/audio/WAV.h"
#include "Units/audio/WaveTables.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QuickLFLists.h"
#include "Units/base/VistaUtil.h"
#include "Units/base/mt19937.h"
#include "Units/host/BridgedEditorPlaceholder.h"
#include "Units/host/BrivoHost.h"
#include "Units/host/engine/EngineBrivoHost.h"
#include "engine/app/AudioOutputChoice.h"
#include "engine/app/EngineBassSynth.h"
#include "engine/app/EngineBrivoHostLinks.h"
#include "engine/app/EngineChannelLinks.h"
#include "engine/app/EnginePLClipLinks.h"
#include "engine/app/EngineDelayLinks.h"
#include "engine/app/EngineEventValueLinks.h"
#include "engine/app/EngineFinishLinks.h"
#include "engine/app/EngineGenericLinkWindow.h"
#include "engine/app/EngineGenericMappings.h"
#include "engine/app/EngineLinkDialog.h"
#include "engine/app/EngineMIDIClock.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineMIDIProcessLinks.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineRemoteControlLinks.h"
#include "engine/app/EngineMixLinks.h"
#include "engine/app/EngineOutputClock.h"
#include "engine/app/EngineOutputLinks.h"
#include "engine/app/EnginePatternLinks.h"
#include "engine/app/EnginePlaybackLinks.h"
#include "engine/app/EngineRenderDialogLinks.h"
#include "engine/app/EngineRenderLinks.h"
#include "engine/app/EnginePluginLinks.h"
#include "engine/app/EngineRoutineLinks.h"
#include "engine/app/EngineSampleLinks.h"
#include "engine/app/EnginePlugListLinks.h"
#include "Units/host/engine/BridgedEditor.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/app/EngineSongTimeLinks.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/EngineStateEvents.h"
#include "engine/app/EngineStepLinks.h"
#include "engine/app/ProjectState.h"
#include "engine/app/EngineTrackLinks.h"
#include "engine/app/EngineUndoLinks.h"
#include "engine/app/EngineVoiceLinks.h"
#include "engine/app/Transport.h"
#include "engine/app/VisualUpdates.h"
#include "engine/app/WindowLinks.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PLClips.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/EventScan.h"
#include "engine/channels/SongState.h"
#include "engine/channels/UndoHistory.h"
#include "engine/channels/VelMap.h"
#include "engine/files/frame/ProjectFormat.h"
#include "engine/files/StateEventValues.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateModel.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/ASIOOutput.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/DSP_Plugins.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/FXTrackRecording.h"
#include "engine/mixer/FXTrackRecordingLinks.h"
#include "engine/mixer/RenderLinks.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/PluginDevice.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginStatePresetLinks.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"
#include "platform/vcl/Classes.h"
#include "platform/win/NamedObjectOwner.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace {

// The metronome's cut and cut-by groups: it cuts only itself.
constexpr int32_t MetronomeCutGroups = 0x20040;
constexpr int32_t VelocityCurveCount = 2;

std::u16string VelocityCurveFile(int32_t Kind)
{
    // Kind becomes a single character, so it has to be a digit: 1 gives "Vel curve 1.env", while
    // 10 would give a colon.
    return ProgramFolder + u"System/Config/Mapping/Vel curve " + std::u16string(1, char16_t(u'0' + Kind)) + u".env";
}

} // namespace

// The links come first, so that they outlive every object that calls them; the objects are
// made by the constructor and freed by the destructor, each in its own order.
struct TEngineObjects::TObjects {
    // The engine's F is still unset while this runs, so a links object may keep the reference to E
    // but must not call its accessors yet.
    explicit TObjects(TEngineObjects& E)
        : MixLinks(E), OutputClock(E), SongTimeLinks(E), PluginLinks(E), ChannelLinks(E), PatternLinks(E),
          TrackLinks(E), VoiceLinks(E), RoutineLinks(E), DelayLinks(E), OutputLinks(E), SampleLinks(E), EventValueLinks(E),
          StateEvents(E), MainWindowLinks(E), Project(MainWindowLinks, Posts), StepLinks(E), FinishLinks(E), BrivoHostLinks(E), PlugListLinks(E), RenderDialogLinks(E),
          RemoteControlLinks(E), LinkDialog(E), GenericLinkWindow(E), PLClipLinks(E), UndoLinks(E)
    {
    }

    TVisualUpdates Posts;
    TIdleScopeView Scope;
    TEngineMixLinks MixLinks;
    TEngineOutputClock OutputClock;
    TEngineSongTimeLinks SongTimeLinks;
    TEnginePluginLinks PluginLinks;
    TEngineChannelLinks ChannelLinks;
    TEnginePatternLinks PatternLinks;
    TEngineTrackLinks TrackLinks;
    TEngineVoiceLinks VoiceLinks;
    TEngineRoutineLinks RoutineLinks;
    TEngineDelayLinks DelayLinks;
    TEngineOutputLinks OutputLinks;
    TFXTrackRecordingLinks RecordingLinks;  // the transport's and the playlist's parts come with them
    TEngineRenderLinks RenderLinks;
    TEngineSampleLinks SampleLinks;
    TEngineEventValueLinks EventValueLinks;
    TEngineStateEvents StateEvents;
    TEngineMainWindowLinks MainWindowLinks;
    // Built from MainWindowLinks and Posts, so both must stay declared above it: members are built
    // in the order of declaration, whatever the initialiser list says.
    TProjectState Project;
    TStateEditorLinks EditorLinks;
    TStateSettingsLinks SettingsLinks;
    TEngineStepLinks StepLinks;
    TEngineFinishLinks FinishLinks;
    TEngineBrivoHostLinks BrivoHostLinks;
    TEnginePlugListLinks PlugListLinks;
    TEngineRenderDialogLinks RenderDialogLinks;
    TEngineRemoteControlLinks RemoteControlLinks;
    TEngineLinkDialog LinkDialog;
    TEngineGenericLinkWindow GenericLinkWindow;
    TEnginePLClipLinks PLClipLinks;
    TEngineUndoLinks UndoLinks;

    // From here on the pointers are empty until the constructor body fills them, and the accessors
    // dereference them untested. Left alone they would be freed from the bottom up; the destructor
    // resets them by hand because it needs a different order.
    std::unique_ptr<TMixResources> Mix;
    std::unique_ptr<TSongState> Song;
    std::unique_ptr<TRWLockRecord> MIDIOutLock;
    std::unique_ptr<TEngineMIDILinks> MIDILinks;
    std::unique_ptr<TEngineMIDIDevices> MIDIDevices;
    std::unique_ptr<TEngineGenericMappings> GenericMappings;
    std::unique_ptr<TEngineMIDIClock> MIDIClock;
    std::unique_ptr<TPluginHosting> Hosting;
    std::unique_ptr<TChannelRack> Rack;
    std::unique_ptr<TPLClips> PLClips;
    std::unique_ptr<TSongPatterns> Patterns;
    std::unique_ptr<TUndoHistory> Undo;
    std::unique_ptr<TMixerTracks> Mixer;
    std::unique_ptr<TEngineKV720Links> BassSynths;
    std::unique_ptr<TVoiceEngine> Voices;
    std::unique_ptr<TEnginePlaybackLinks> PlaybackLinks;
    std::unique_ptr<TMixRoutine> Routine;
    std::unique_ptr<TMixerProcessing> MixerProc;
    std::unique_ptr<TDelayCompensation> Delays;
    std::unique_ptr<TAudioOutput> Output;
    std::unique_ptr<TASIOOutput> ASIO;
    std::unique_ptr<TPluginDevice> PluginDevice;
    std::unique_ptr<TFXTrackRecording> Recording;
    std::unique_ptr<TOfflineRender> Render;
    std::unique_ptr<TSampleWork> SampleWork;
    std::unique_ptr<TEventValues> EventValues;
    std::unique_ptr<TChannel> Metronome;
    std::unique_ptr<TWAVSample> WorkSample;
    std::unique_ptr<TVelMap> VelocityCurves[VelocityCurveCount];
    std::unique_ptr<TChannelSteps> Steps;
    std::unique_ptr<TStateModel> Model;
    std::unique_ptr<TStatePresetLinks> PresetLinks;
    std::unique_ptr<TTransport> Transport;
    std::unique_ptr<TEngineNoteInput> NoteInput;
    std::unique_ptr<TEngineMIDIProcessLinks> MIDIProcess;
    // Set only if this engine created the host object. A host that was already there is neither
    // freed in the destructor nor returned by BrivoHost().
    bool OwnsBrivoHost = false;
};

// A part is made once the parts it takes by reference exist. Where a links object needs a part
// that comes later, the pointer is assigned as soon as that part is made, as with
// RoutineLinks.BassSynths.
TEngineObjects::TEngineObjects() : F(std::make_unique<TObjects>(*this))
{
    TObjects& O = *F;
    // The project state is a direct member of TObjects, so the captured reference keeps its
    // address for as long as the engine lives.
    O.Posts.MarkProjectChanged = [&Project = O.Project] { Project.SetProjectChanged(1); };
    // The engine-wide containers: the song's event channels and lists.
    O.Mix = std::make_unique<TMixResources>(O.MixLinks, O.Posts, O.Scope);
    O.Song = std::make_unique<TSongState>(*O.Mix, O.SongTimeLinks, O.OutputClock, O.OutputClock);
    // What bridges of killed processes left in shared memory, before any new bridge names its own.
    SweepNamedObjects();
    // The native plugin host object, before any plugin can open.
    if (!BrivoPlugHost) {
        // The factory is set before the host is created and taken back only after the host is
        // freed. Both steps hang on OwnsBrivoHost, so a host that was found in place keeps its own
        // factory.
        SetBrivoHostFactory(EngineBrivoHostFactory(O.BrivoHostLinks));
        CreateBrivoHost();
        O.OwnsBrivoHost = true;
    }
    InitPathAliases();

    // The main window's objects: the locks (the mixer lock, the song's, the MIDI clock's and the
    // MIDI output's), the visual message queue, then what plays.
    O.MIDIOutLock = std::make_unique<TRWLockRecord>();
    // Made ready before the MIDI links and devices take a reference to it; DoneRWLock waits until
    // both of them are gone.
    InitRWLock(*O.MIDIOutLock);
    O.MIDILinks = std::make_unique<TEngineMIDILinks>(*O.MIDIOutLock, O.RemoteControlLinks);
    // Works on the output list that the MIDI links own, under the same lock, so the devices must
    // be freed before the links.
    O.MIDIDevices = std::make_unique<TEngineMIDIDevices>(*O.MIDIOutLock, O.MIDILinks->Outputs());
    O.GenericMappings = std::make_unique<TEngineGenericMappings>(*this);
    O.MIDIDevices->GenericMappings = O.GenericMappings.get();
    O.MIDIClock = std::make_unique<TEngineMIDIClock>(*this);
    O.MIDIDevices->GenericLinkWindow = &O.GenericLinkWindow;
    SetLinkFormulaErrorHint(&O.RemoteControlLinks);
    // The lambda refers to lists inside MIDILinks. The destructor frees the song, and with it this
    // scan, before those lists.
    O.Song->Scan.Register(ssControllerLinks, "controller links",
                          [&Lists = O.MIDILinks->RemoteControlLists()](TEventFilterProc Proc) { Lists.FilterLinkIDs(Proc); });
    O.Hosting = std::make_unique<TPluginHosting>(*O.Mix, O.Posts, O.PluginLinks);
    O.Rack = std::make_unique<TChannelRack>(*O.Hosting, *O.Song, O.ChannelLinks);
    O.PLClips = std::make_unique<TPLClips>(*O.Rack, O.PLClipLinks);
    O.Patterns = std::make_unique<TSongPatterns>(*O.Song, *O.Mix, O.PatternLinks, O.Posts.VisMsgQueue);
    // The history becomes the song's: every edit from here on saves its step there.
    O.Undo = std::make_unique<TUndoHistory>(*O.Patterns, *O.Rack, O.UndoLinks, O.OutputClock);
    O.Mixer = std::make_unique<TMixerTracks>(*O.Hosting, O.TrackLinks);
    O.BassSynths = std::make_unique<TEngineKV720Links>(*O.Rack, *O.Mixer);
    // The routine's links were built before the synths existed, so the pointer is filled in here
    // and set to null again before the synths are freed.
    O.RoutineLinks.BassSynths = O.BassSynths.get();
    O.Voices = std::make_unique<TVoiceEngine>(*O.Mix, *O.Hosting, *O.Song, O.VoiceLinks);
    O.RenderLinks.Voices = O.Voices.get();
    O.PlaybackLinks = std::make_unique<TEnginePlaybackLinks>(*this);
    O.Routine = std::make_unique<TMixRoutine>(*O.Voices, O.RoutineLinks, *O.PlaybackLinks);
    O.MixerProc = std::make_unique<TMixerProcessing>(*O.Mixer);
    // The processing is made after the routine and joined to it by hand. The routine outlives it,
    // so the destructor has to cut this pointer first.
    O.Routine->Mixer = O.MixerProc.get();
    O.Delays = std::make_unique<TDelayCompensation>(*O.Mixer, O.DelayLinks);
    O.Output = std::make_unique<TAudioOutput>(*O.Mix, *O.Routine, O.OutputLinks, O.Posts);
    O.ASIO = std::make_unique<TASIOOutput>(*O.Output, *O.Mixer);
    O.PluginDevice = std::make_unique<TPluginDevice>(*O.Output, *O.Mixer);
    O.Recording = std::make_unique<TFXTrackRecording>(*O.Mixer, *O.Delays, *O.Song, O.RecordingLinks);
    O.Render = std::make_unique<TOfflineRender>(*O.Routine, *O.Mixer, *O.Recording, *O.Delays, *O.Output, *O.Rack,
                                                O.RenderLinks);
    O.EventValues = std::make_unique<TEventValues>(*O.Rack, *O.Mixer, O.EventValueLinks);
    // Glides is part of the routine, so the pointer is good only as long as the routine is; the
    // event values are freed well before it.
    O.EventValueLinks.Glides = &O.Routine->Glides;
    // Lets code without a reference to the engine find the values. The MIDI links and the note
    // recording ask InstalledEventValues() and treat null as no values.
    InstallEventValues(O.EventValues.get());
    // Projects read and write the real values, not the stream's stand-in table.
    InstallStateSetEventValue(SetEventValue);
    O.Mixer->CreateFXTracks();
    O.Mixer->ResetFXTracks();

    // What the audio thread touches exists before any output opens.
    O.Mix->CreateVoicePools();
    O.Mix->SetMixSampleRate(44100);
    // The length passed in is the one already set, so the call is made for what it sets up, now
    // that the sample rate is known.
    O.Mix->SetMixBufferLength(O.Mix->MixBufferLength, false, false);
    // The voices draw from the same generator that Random() returns, so their draws and those of
    // its other users come out of one sequence.
    O.Voices->Random = &GlobalRandom();
    // The sample work brings the preview channel and the channel sample object.
    O.SampleWork = std::make_unique<TSampleWork>(*O.Voices, *O.Rack, O.SampleLinks);
    // The state events were built without the sample work and receive it here; the destructor
    // takes the pointer back before freeing it.
    O.StateEvents.SampleWork = O.SampleWork.get();
    O.Metronome = std::make_unique<TChannel>(*O.Rack);
    O.Metronome->CutNum = O.Metronome->CutByNum = MetronomeCutGroups;
    O.Metronome->Pitchable = false;
    O.WorkSample = std::make_unique<TWAVSample>();
    for (int32_t K = 0; K < VelocityCurveCount; ++K) {
        O.VelocityCurves[K] = std::make_unique<TVelMap>();
        // The default goes in before the file is tried and again in the catch, because a read that
        // fails halfway may already have changed part of the curve.
        O.VelocityCurves[K]->Default();
        try {
            // The array counts from 0 and the files from 1: entry 0 reads curve 1 and entry 1
            // reads curve 2.
            TFileStream Stream(VelocityCurveFile(K + 1), fmOpenRead);
            // One method serves both directions: false reads the curve from the stream, and the
            // destructor passes true to write it.
            O.VelocityCurves[K]->SaveRestoreState(Stream, false);
        } catch (const std::exception&) {
            O.VelocityCurves[K]->Default();  // none stored, or unreadable: the straight line
        }
    }

    // The project model with its first channel and the tempo.
    O.StepLinks.Song = O.Song.get();
    O.Steps = std::make_unique<TChannelSteps>(*O.Rack, *O.Patterns, O.StepLinks);
    // Gathers references and pointers to the parts a project is read into and saved from, and owns
    // none of them. It is therefore freed before the steps, the mixer, the rack, the patterns and
    // the song.
    O.Model = std::make_unique<TStateModel>(TStateModel{*O.Song, *O.Patterns, *O.Rack, O.MainWindowLinks,
                                                        *O.MIDILinks, O.EditorLinks, O.SettingsLinks,
                                                        O.StateEvents, O.Steps.get(), &O.FinishLinks, O.Mixer.get()});
    O.PresetLinks = std::make_unique<TStatePresetLinks>(*O.Model);
    // The hosting outlives these preset links, so the destructor puts the default ones back before
    // it frees them.
    O.Hosting->PresetLinks = O.PresetLinks.get();
    O.Transport = std::make_unique<TTransport>(*this);
    // The step links have been in use since the steps were made, but the transport exists only
    // now. The pointer is cleared again before the transport is freed.
    O.StepLinks.Transport = O.Transport.get();
    // Its constructor calls Patterns(), Rack() and Voices(), so those three must exist by now.
    O.NoteInput = std::make_unique<TEngineNoteInput>(*this, O.OutputClock);
    O.MIDIProcess = std::make_unique<TEngineMIDIProcessLinks>(*this);
    InstallMIDIProcessLinks(O.MIDIProcess.get());
    O.MIDIDevices->SetSong(O.Song.get());
    O.MIDIDevices->SetLinkDialog(&O.LinkDialog);
    InitWaveTables();
    InsertChannel(*O.Rack, InsertAfterShownGroup, false);
    // The tempo is given the value it already has, so the project does not change and only the
    // call's further effects count.
    O.Song->SetProjectTempo(O.Song->GetProjectTempo(), true);
    ::PlugListLinks = &O.PlugListLinks;
    // This hook and PlugListLinks are global. They are set last and cleared near the start of the
    // destructor, so the windows behind them are not reached while the engine is half built or
    // half gone.
    MakeBridgedEditorPlaceholder = MakeBridgedEditorForm;
}

// Works in stages: the window hooks, then sound and threads, the project's channels, the open
// plugins and the host, and last the parts themselves. A pointer held by something that lives
// longer is cleared before its target is freed.
TEngineObjects::~TEngineObjects()
{
    TObjects& O = *F;
    // The picker closes while the links it was given are still installed.
    HidePluginPicker();
    ::PlugListLinks = nullptr;
    MakeBridgedEditorPlaceholder = nullptr;
    // Audio off and the project cleared before anything they read goes.
    O.Render->StopRendering();
    O.Output->CloseAudioDevice();
    // The thread stops here, while the song it follows still exists; the clock object itself is
    // freed only after the song.
    O.MIDIClock->StopMIDIThread();
    O.StateEvents.ClearChannels(*O.Rack);
    // Every plugin still open (each close takes it off the list).
    TQuickList& Plugins = O.Hosting->GlobalPluginList;
    // Closing a plugin shortens the list, so the count is read afresh and the last entry taken:
    // with three open, entries 2, 1 and 0 are closed in turn. A close that left its plugin on the
    // list would keep the loop running.
    while (Plugins.Count() > 0)
        static_cast<TDSPPlugin*>(Plugins.Get(Plugins.Count() - 1))->ClosePlugin();
    // With the plugins gone, the host object and the sample handles they left open.
    if (O.OwnsBrivoHost) {
        FreeBrivoHost();
        SetBrivoHostFactory(nullptr);
    }

    // The devices live on until after the song is freed, so they must let go of it now.
    O.MIDIDevices->SetSong(nullptr);
    O.MIDIDevices->SetLinkDialog(nullptr);
    InstallMIDIProcessLinks(nullptr);
    // These links reach the note input, the transport and the rack through the engine, so they go
    // before any of those, and only once they are no longer installed.
    O.MIDIProcess.reset();
    O.NoteInput.reset();
    O.StepLinks.Transport = nullptr;
    O.Transport.reset();
    O.Hosting->PresetLinks = &DefaultPluginPresetLinks();
    O.PresetLinks.reset();
    O.Model.reset();
    O.Steps.reset();
    // Both installs are undone before the event values are freed, so that neither project reading
    // nor the MIDI links can reach them afterwards.
    InstallStateSetEventValue(nullptr);
    InstallEventValues(nullptr);
    O.EventValues.reset();
    // The order follows what the constructors were given. The render took the recording, the
    // delays and the output; the plugin device and the ASIO output took the output; the recording
    // took the delays. Each goes before what it refers to.
    O.Render.reset();
    O.Recording.reset();
    O.PluginDevice.reset();
    O.ASIO.reset();
    O.Output.reset();
    O.Delays.reset();
    O.WorkSample.reset();
    // Its steps hold copies of patterns and channels: gone before them.
    O.Undo.reset();
    // The mixer slots, after the threading map that runs their tracks; then the channel lists
    // with the preview and metronome channels.
    O.RoutineLinks.BassSynths = nullptr;
    // Built on the rack and the mixer tracks, so it is freed ahead of both.
    O.BassSynths.reset();
    O.Routine->Mixer = nullptr;
    O.MixerProc.reset();
    O.Mixer.reset();
    O.StateEvents.SampleWork = nullptr;
    // The sample work and the metronome channel were both built on the rack, so the rack has to
    // wait for them.
    O.SampleWork.reset();
    O.Metronome.reset();
    O.PLClips.reset();
    O.Rack.reset();
    // The song's event channels, then the voice pools and what renders them.
    O.Patterns.reset();
    O.Song.reset();
    O.Mix->FreeVoicePools();
    // The routine was given the voices and the playback links, so it goes before either.
    O.Routine.reset();
    O.PlaybackLinks.reset();
    O.Voices.reset();
    // The rack, the mixer tracks and the voices were built on the hosting; it can go now that the
    // three are gone.
    O.Hosting.reset();
    O.MIDIDevices->GenericLinkWindow = nullptr;
    // The devices outlive the mappings by a few steps, so the pointer is cleared first.
    O.MIDIDevices->GenericMappings = nullptr;
    O.GenericMappings.reset();
    // After the song, whose position jumps it follows.
    O.MIDIClock.reset();
    O.MIDIDevices.reset();
    RemoveLinkFormulaErrorHint(&O.RemoteControlLinks);
    O.MIDILinks.reset();
    DoneRWLock(*O.MIDIOutLock);
    O.MIDIOutLock.reset();
    for (int32_t K = 0; K < VelocityCurveCount; ++K) {
        try {
            // fmCreate replaces the file from the last run. An exception that left a destructor
            // would end the program, so a failed save is caught inside the loop and the next curve
            // still gets its turn.
            TFileStream Stream(VelocityCurveFile(K + 1), fmCreate);
            O.VelocityCurves[K]->SaveRestoreState(Stream, true);
        } catch (const std::exception&) {
            // A curve that cannot be kept is the default next time.
        }
        O.VelocityCurves[K].reset();
    }
    O.Mix.reset();  // the mixer lock last
}

// Lists the devices, adds the one named in the environment if it is needed, then turns DeviceName
// and LastDevice into an index in that list, selects it and opens it.
void TEngineObjects::OpenAudioOutput(const std::string& DeviceName, bool LastDevice)
{
    TAudioOutput& Out = *F->Output;
    Out.EnumerateAudioDevices();
    // A headless run names its device in the environment; on a machine without sound hardware
    // no simple output is listed to open it through.
    const bool Listed = std::any_of(Out.AudioDeviceList.begin(), Out.AudioDeviceList.end(),
                                    [](const TOutputInfo& D) { return D.OutputType == OutputKind_DirectSound; });
    // One listed DirectSound device is enough for the variable to be ignored. Unset, it gives null
    // and nothing is added; set but empty, it still counts as set.
    if (const char* Headless = std::getenv("VELVONA_AUDIO"); Headless && !Listed) {
        // The entry is given the DirectSound kind that the search above looks for. It goes to the
        // front of both lists, so the older entries move down by one in each alike.
        Out.AudioDeviceList.insert(Out.AudioDeviceList.begin(), TOutputInfo{Headless, OutputKind_DirectSound, {}, 0, 0, 0});
        Out.DeviceBoxItems.insert(Out.DeviceBoxItems.begin(), TOutputBoxItem{Headless, ""});
    }
    Out.SelectAudioDevice(ChooseAudioOutputIndex(Out.AudioDeviceList, DeviceName, LastDevice));
    Out.OpenAudioDevice();
}

void TEngineObjects::CloseAudioOutput() { F->Output->CloseAudioDevice(); }

// The output stays open, suspended: the audio thread never sees a half-read project.
int32_t TEngineObjects::LoadProject(const std::u16string& FileName)
{
    Stop();
    F->Output->SuspendAudioOutput();
    // The result is held until the output has resumed, so a load that returns an error still gets
    // the sound running again.
    const int32_t Result = LoadStateFile(FileName, sfProject, TStateTarget{}, *F->Model);
    F->Output->ResumeAudioOutput();
    return Result;
}

int32_t TEngineObjects::SaveProject(const std::u16string& FileName)
{
    // Unlike loading, saving neither stops playback nor suspends the output.
    return SaveStateFile(FileName, sfProject, TStateTarget{}, false, *F->Model);
}

void TEngineObjects::Play(bool SongMode)
{
    // The mode is set before the start, so that playback begins in it.
    F->Transport->SetSongMode(SongMode ? 1 : 0, 0);
    F->Transport->SetTransportPlaying(Transport_Play, 0);
}

void TEngineObjects::UpdatePlayRange() { F->Transport->UpdatePlayRange(); }

// Stopping a stopped engine is no panic here: loading and shutting down only need silence.
void TEngineObjects::Stop()
{
    TTransport& T = *F->Transport;
    // A transport waiting for input counts as active although the play state is stopped, so the
    // wait is called off too.
    if (F->Song->PlayState != PlayState_Stopped || T.WaitForInputActive)
        T.SetTransportPlaying(Transport_Stop, 0);
    // Runs even if the transport was idle, since notes played by hand can sound without it.
    KillAllVoices(*F->Voices);
}

void TEngineObjects::StartRendering(const std::u16string& FileName, const TRenderOptions& Options)
{
    Stop();
    {
        // The mode and the play range change under one hold of the mixer lock, so code that takes
        // the lock does not see the one without the other. The inner block releases it before the
        // render starts.
        TPICriticalSectionLock Lock(F->Mix->MixLock);
        F->Song->SongMode = true;
        UpdatePlayRange();
    }
    F->Render->StartRendering(FileName, Options);
}

bool TEngineObjects::Rendering() const { return F->Render->Rendering(); }

// The accessors below do not test their pointers: a part can be asked for from the moment the
// constructor makes it until the destructor frees it. Links and other direct members of TObjects
// are there throughout.
TMixResources& TEngineObjects::Mix() { return *F->Mix; }
TSongState& TEngineObjects::Song() { return *F->Song; }
TSongPatterns& TEngineObjects::Patterns() { return *F->Patterns; }
TChannelRack& TEngineObjects::Rack() { return *F->Rack; }
TPLClips& TEngineObjects::PLClips() { return *F->PLClips; }
TChannelSteps& TEngineObjects::Steps() { return *F->Steps; }
TStepLinks& TEngineObjects::StepLinks() { return F->StepLinks; }
TPluginHosting& TEngineObjects::Hosting() { return *F->Hosting; }
TMixerTracks& TEngineObjects::Mixer() { return *F->Mixer; }
TEngineTrackLinks& TEngineObjects::TrackLinks() { return F->TrackLinks; }
TEnginePluginFormLinks& TEngineObjects::PluginFormLinks() { return F->PluginLinks.FormLinks; }
TVoiceEngine& TEngineObjects::Voices() { return *F->Voices; }
TMixerProcessing& TEngineObjects::MixerProcessing() { return *F->MixerProc; }
TDelayCompensation& TEngineObjects::Delays() { return *F->Delays; }
TMixRoutine& TEngineObjects::Routine() { return *F->Routine; }
TAudioOutput& TEngineObjects::Output() { return *F->Output; }
TASIOOutput& TEngineObjects::ASIO() { return *F->ASIO; }
TPluginDevice& TEngineObjects::PluginDevice() { return *F->PluginDevice; }
TFXTrackRecording& TEngineObjects::Recording() { return *F->Recording; }
TOfflineRender& TEngineObjects::Render() { return *F->Render; }
TRenderDialogLinks& TEngineObjects::RenderDialogLinks() { return F->RenderDialogLinks; }
TEngineLinkDialog& TEngineObjects::LinkDialog() { return F->LinkDialog; }
TEngineRemoteControlLinks& TEngineObjects::RemoteControlLinks() { return F->RemoteControlLinks; }
TEngineEventValueLinks& TEngineObjects::EventValueLinks() { return F->EventValueLinks; }
TStateModel& TEngineObjects::Model() { return *F->Model; }
TUndoHistory& TEngineObjects::Undo() { return *F->Undo; }
TTransport& TEngineObjects::Transport() { return *F->Transport; }
TEngineMIDIProcessLinks& TEngineObjects::MIDIProcess() { return *F->MIDIProcess; }
TEngineNoteInput& TEngineObjects::NoteInput() { return *F->NoteInput; }
// Posts(), VisMsgQueue() and VisualUpdates() lead to the same object: as the posts interface, as
// the queue inside it and as its full type.
TEngineGUIPosts& TEngineObjects::Posts() { return F->Posts; }
TLFMsgHandler_MW& TEngineObjects::VisMsgQueue() { return F->Posts.VisMsgQueue; }
TVisualUpdates& TEngineObjects::VisualUpdates() { return F->Posts; }
TProjectState& TEngineObjects::Project() { return F->Project; }
TEngineMainWindowLinks& TEngineObjects::MainWindowLinks() { return F->MainWindowLinks; }
TRWLockRecord& TEngineObjects::MIDIOutLock() { return *F->MIDIOutLock; }
TEngineMIDILinks& TEngineObjects::MIDI() { return *F->MIDILinks; }
TEngineMIDIClock& TEngineObjects::MIDIClock() { return *F->MIDIClock; }
TEngineMIDIDevices& TEngineObjects::MIDIDevices() { return *F->MIDIDevices; }
TEngineGenericMappings& TEngineObjects::GenericMappings() { return *F->GenericMappings; }
TSampleWork& TEngineObjects::SampleWork() { return *F->SampleWork; }
// The channel belongs to the sample work, so the reference is good only as long as that is.
TChannel& TEngineObjects::PreviewChannel() { return *F->SampleWork->PreviewChannel; }
TChannel& TEngineObjects::MetronomeChannel() { return *F->Metronome; }
TWAVSample& TEngineObjects::WorkSample() { return *F->WorkSample; }
// Kind counts from 1, as the file names do: 1 gives entry 0 and 2 gives entry 1. Other values lie
// outside the array.
TVelMap& TEngineObjects::VelocityCurve(int32_t Kind) { return *F->VelocityCurves[Kind - 1]; }
Tmt19937& TEngineObjects::Random() { return GlobalRandom(); }
TEngineBrivoHost* TEngineObjects::BrivoHost()
{
    // The cast relies on the host having come from the factory this engine set. A host made
    // elsewhere may be of another class, so callers get null for it and must expect that.
    return F->OwnsBrivoHost ? static_cast<TEngineBrivoHost*>(BrivoPlugHost) : nullptr;
}
