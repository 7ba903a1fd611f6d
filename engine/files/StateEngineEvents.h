#pragma once
// The events of channels, mixer tracks and plugins inside a state stream. The state writer and
// reader hand them here; what they need of parts built elsewhere (channel list editing, sample
// loading, plugin opening, the audio output and editor windows) goes through the virtuals,
// whose defaults suit a headless engine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/frame/ProjectFormat.h"

class TChannelRack;
class TCtrlRecChannel;
class TExPlugin;
class TPublicChannel;
class TStreamFrameWriter;
struct TStateReadContext;

enum class TEventResult {
    Done,
    BadSize, // the handler refuses the event's size: reading stops
    Stop,    // reading stops at once, without finishing
};

class TStateEngineEvents {
public:
    virtual ~TStateEngineEvents();

    // A channel's events after its ID_NewChan, up to its pattern step data. Result 0, or 4 when
    // a plugin failed to save its state.
    virtual int32_t WriteChannelEvents(TStreamFrameWriter& W, TPublicChannel& Chan, TStreamFormat Format);
    bool HasStepData(TPublicChannel& Chan, int32_t PatNum);
    void WriteStepEvents(TStreamFrameWriter& W, TPublicChannel& Chan, int32_t PatNum);
    // Track's events; Project false: the mixer-track-state form.
    int32_t WriteFXTrackEvents(TStreamFrameWriter& W, TChannelRack& Rack, int32_t Track, bool Project,
                               TCtrlRecChannel& InitValues);
    // Nothing for no plugin.
    int32_t WritePluginEvents(TStreamFrameWriter& W, TExPlugin* Plugin);

    // A new default channel at the end of the rack.
    virtual TPublicChannel& InsertChannel(TChannelRack& Rack);
    // A project load starts: the rack is emptied.
    virtual void ClearChannels(TChannelRack& Rack);
    // Loads FileName as the channel's sample; an empty name releases the sample. The default
    // only records the names.
    virtual void LoadChannelSample(TPublicChannel& Chan, const std::u16string& FileName);
    // Opens the plugin named Name in Plugin: 0, or an error code of the plugin base.
    virtual int32_t OpenPlugin(TExPlugin& Plugin, const std::u16string& Name);
    // Around opening a plugin.
    virtual void SuspendAudioOutput() {}
    virtual void ResumeAudioOutput() {}
    // A channel or plugin state brings its editor up.
    virtual void ShowPluginEditor(TExPlugin& Plugin);

    // Before the events of a state are read (a mixer-track state resets its track).
    virtual void PrepareLoad(TStateReadContext&) {}
    // Any event of this kind, the current one of Context.
    TEventResult ReadEvent(TStateReadContext& Context);
    // After the events were all read: layer children join their layers; a mixer-track state's
    // initial values are set, moved to its track.
    void FinishLoad(TStateReadContext& Context);
    // Files up to 11.5.9: sends of tracks 0..99 to tracks 100..103 go silent.
    void SilenceSendsToNewTracks(TChannelRack& Rack);

    std::vector<std::u16string> LoadedSampleNames;

private:
    std::vector<std::unique_ptr<TPublicChannel>> FChannels;
};
