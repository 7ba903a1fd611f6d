#pragma once
// What channel sample loading, the sample effects and the preview channel call of parts built
// elsewhere: the channel's plugin, the decoders, the GUI's hints, dialogs and settings. The
// defaults do what a headless engine can (nothing, or cancel); the engine and the GUI install
// their own.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/channels/SampleFileReader.h"
#include "engine/channels/LogKnob.h"

class TChannel;
class TPublicChannel;
class TWAVSample;
struct TKV720Params;

class TSampleLinks {
public:
    virtual ~TSampleLinks() = default;

    // The channel's generator plugin: its ID, its sample-request info bits, and a file for it.
    virtual std::u16string PluginID(TChannel& /*Channel*/) { return {}; }
    virtual int32_t PluginSampleRequestBits(TChannel& /*Channel*/) { return 0; }
    virtual void HandFileToPlugin(TChannel& /*Channel*/, const std::u16string& /*FileName*/) {}
    // The channel's stretch length, in beats, for its plugin (dispatch message 19).
    virtual void TellPluginStretch(TChannel& /*Channel*/, float /*Beats*/) {}
    // True while a plugin has asked the host to load a sample for it.
    virtual bool PluginAskedForSample() { return false; }
    // Scores, MIDI files and the speech editor (which gives the file it saved).
    virtual void LoadScore(TPublicChannel& /*Channel*/, const std::u16string& /*FileName*/) {}
    virtual void ImportMIDIFile(TPublicChannel& /*Channel*/, const std::u16string& /*FileName*/) {}
    virtual std::u16string EditSpeech(const std::u16string& FileName) { return FileName; }
    // The rack: a new channel at Index (-1: the end); the check of all channels after a kind change.
    virtual TPublicChannel* AddChannel(int32_t /*Index*/) { return nullptr; }
    virtual void CheckAllChannels() {}

    // Decoding; 0 on success (see ReadChannelSampleFile).
    virtual int32_t ReadSampleFile(TWAVSample& Sample, const std::u16string& FileName, TChannelRenderRequest& Render)
    {
        return ReadChannelSampleFile(Sample, FileName, Render);
    }

    // The bass synth takes a preset's parameters; a time becomes a gate-time knob position.
    virtual void SetBassSynthParams(TChannel& /*Channel*/, const TKV720Params& /*Params*/) {}
    virtual int32_t TimeToLogKnob(int32_t Time) { return ::TimeToLogKnob(Time); }

    virtual void ProjectChanged() {}
    // Settings window: its controls for the channel, the bass synth's, and the options read here.
    virtual void RefreshChannelSettings(TChannel& /*Channel*/) {}
    virtual void UpdateKV720Controls(TChannel& /*Channel*/) {}
    virtual bool AutoNameChannels() { return false; }
    virtual bool KeepLongSamplesOnDisk() { return false; }
    // The browser's recent files and the main window's recent samples.
    virtual void AddRecentFile(const std::u16string& /*FileName*/) {}
    virtual void AddRecentSample(const std::u16string& /*FileName*/) {}

    // Hint bar and cursor.
    virtual void ShowHint(const std::u16string& /*Text*/) {}
    virtual void SetBusyCursor(bool /*Busy*/) {}
    // The channel's step grid changed.
    virtual void StepGridChanged(TChannel& /*Channel*/) {}

    // Tempo detection: the choice dialog (256 + the index chosen, anything else cancels), the
    // number entry (false: cancelled), a yes/no question, and the project tempo.
    virtual int32_t ChooseTempo(const std::u16string& /*Text*/, const std::vector<std::u16string>& /*Choices*/)
    {
        return 0;
    }
    virtual bool EnterNumber(const std::u16string& /*Caption*/, double& /*Value*/) { return false; }
    virtual bool AskYesNo(const std::u16string& /*Text*/) { return false; }
    virtual void SetProjectTempo(double /*BPM*/) {}

    // Mixer effect slots for the audio editors: an empty slot, the ID of a slot's plugin, a
    // template state loaded into a slot, a file handed to its plugin, its editor focused.
    virtual bool SlotIsEmpty(int32_t /*Track*/, int32_t /*Slot*/) { return false; }
    virtual std::u16string SlotPluginID(int32_t /*Track*/, int32_t /*Slot*/) { return {}; }
    // A preset or state into a slot (-1 a template, -2 an effect state, -3 a state restored).
    virtual void SetSlotPreset(int32_t /*Track*/, int32_t /*Slot*/, const std::u16string& /*FileName*/,
                               int32_t /*Mode*/) {}
    virtual void HandFileToSlot(int32_t /*Track*/, int32_t /*Slot*/, const std::u16string& /*FileName*/) {}
    virtual void FocusSlotEditor(int32_t /*Track*/, int32_t /*Slot*/) {}
    // Runs the external tool marked as the default sample editor; false when there is none.
    virtual bool RunDefaultSampleEditor(const std::u16string& /*FileName*/) { return false; }

    // State files of other kinds: a track state, the first free slot of a track, a channel's
    // mixer routing, the selections of the rack and the mixer window.
    virtual void LoadTrackState(int32_t /*Track*/, const std::u16string& /*FileName*/) {}
    virtual int32_t FirstFreeSlot(int32_t /*Track*/) { return -1; }
    virtual bool RoutedToMixer(TChannel& /*Channel*/) { return false; }
    // AutoFXTrack and the channel's target-track control (event RECEventID + 8).
    virtual void SetChannelTrack(TChannel& /*Channel*/, int32_t /*Track*/) {}
    virtual void SelectOnlyChannel(TChannel& /*Channel*/) {}
    virtual void SelectMixerTrack(int32_t /*Track*/) {}
    // Restoring a plugin's state over another file: the target's state saved to a file, a
    // slot's name, its plugin closed.
    virtual void SaveTargetState(TChannel* /*Channel*/, int32_t /*Track*/, int32_t /*Slot*/,
                                 const std::u16string& /*FileName*/) {}
    virtual std::u16string SlotName(int32_t /*Track*/, int32_t /*Slot*/) { return {}; }
    virtual void SetSlotName(int32_t /*Track*/, int32_t /*Slot*/, const std::u16string& /*Name*/) {}
    virtual void CloseSlotPlugin(int32_t /*Track*/, int32_t /*Slot*/) {}

    // The main window's waveform scope and preview panel, for the preview channel's own files.
    virtual void ShowPreviewWaveform(const TWAVSample& /*Sample*/) {}
    virtual void ShowPreviewPanel() {}
    // The settings window's fast-preview option (keep previewed files on disk).
    virtual bool FastSamplePreview() { return false; }

    // A channel's sample for what plays it directly: the bass synth's user waveform, a
    // generator plugin's copy (dispatch message 10), the playlist's clips of the channel.
    virtual void SetBassSynthWaveform(TChannel& /*Channel*/, const TWAVSample& /*Sample*/) {}
    virtual void PublishSampleToPlugin(TChannel& /*Channel*/, const TWAVSample& /*Sample*/) {}
    virtual void CheckAudioClip(TPublicChannel& /*Channel*/) {}

    // The GUI animation level (0..3).
    virtual int32_t FancyAnimationsLevel() { return 0; }
    // The open-sample dialog, started at StartFile: the files chosen, none when cancelled.
    virtual std::vector<std::u16string> ChooseSampleFiles(const std::u16string& /*StartFile*/) { return {}; }

    // ".BST" files: whether the channel's plugin takes them itself (the modular host while that
    // option is on or Shift is held), and the state reader reading one into the channel as a
    // channel state: ChannelStateRead, ChannelStateOfAnotherKind with the kind it holds, or a
    // failure.
    virtual bool WirrowizingAllowed(TPublicChannel& /*Channel*/) { return false; }
    virtual int32_t ReadChannelState(TChannel& /*Channel*/, const std::u16string& /*FileName*/, int32_t& /*FoundKind*/)
    {
        return -1;
    }
};
