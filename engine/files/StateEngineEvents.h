#pragma once
// The events of channels, mixer tracks and plugins inside a state stream. The state writer and
// reader hand them here; until their catalogue is built, the default writes none, skips them
// when reading (counted) and keeps a project's channels as default channels, so that what
// rides on channel 0 (pattern names, colours and markers) survives.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/files/ProjectFormat.h"

class TChannelRack;
class TCtrlRecChannel;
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
    virtual int32_t WriteChannelEvents(TStreamFrameWriter&, TPublicChannel&, TStreamFormat) { return 0; }
    virtual bool HasStepData(TPublicChannel&, int32_t /*PatNum*/) { return false; }
    virtual void WriteStepEvents(TStreamFrameWriter&, TPublicChannel&, int32_t /*PatNum*/) {}
    // Track's events; Project false: the mixer-track-state form.
    virtual int32_t WriteFXTrackEvents(TStreamFrameWriter&, int32_t /*Track*/, bool /*Project*/,
                                       TCtrlRecChannel& /*InitValues*/) { return 0; }
    virtual int32_t WritePluginEvents(TStreamFrameWriter&, void* /*Plugin*/) { return 0; }

    // A new default channel at the end of the rack.
    virtual TPublicChannel& InsertChannel(TChannelRack& Rack);
    // A project load starts: the rack is emptied.
    virtual void ClearChannels(TChannelRack& Rack);
    // Before the events of a state are read (a mixer-track state resets its track).
    virtual void PrepareLoad(TStateReadContext&) {}
    // Any event of this kind, the current one of Context.
    virtual TEventResult ReadEvent(TStateReadContext& Context);
    // After the events of a channel, plugin or mixer-track state were all read; a mixer-track
    // state's initial values are set here, moved to its track.
    virtual void FinishLoad(TStateReadContext&) {}
    // Files up to 11.5.9: sends of tracks 0..99 to tracks 100..103 go silent.
    virtual void SilenceSendsToNewTracks() {}

    int32_t SkippedEvents = 0;

private:
    std::vector<std::unique_ptr<TPublicChannel>> FChannels;
};
