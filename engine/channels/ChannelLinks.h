#pragma once
// What channels call of parts built elsewhere: the voice engine, the bass synth, the editor
// windows, the displays that show a channel and the outer host. The defaults do nothing (a
// headless engine); those parts install their own.
#include "engine/channels/ChanListLinks.h"

#include <cstdint>
#include <memory>

class TChannel;
class TKV720;
class TPublicChannel;

// The built-in bass synth as a channel owns it.
class TChannelBassSynth {
public:
    virtual ~TChannelBassSynth() = default;
    virtual void Reset() = 0;
    // Its parameter Index (0..34 as the channel's events number them); nullptr for none.
    virtual int32_t* Param(int32_t /*Index*/) { return nullptr; }
    // The synth whose settings state streams save; nullptr for none.
    virtual TKV720* Synth() { return nullptr; }
    // A voice of the channel starts, or its note goes off (the envelope enters its release).
    virtual void StartEnvelope() {}
    virtual void ReleaseEnvelope() {}
};

class TChannelLinks : public TChanListLinks {
public:
    virtual ~TChannelLinks() = default;

    // Under the mixer lock: ends the channel's voices and drops its queued triggers.
    virtual void KillChannelVoices(TChannel&) {}
    // The channel's voices of a colour group that wait for an arpeggio step re-read the table.
    virtual void InvalidateArpSteps(TChannel&, int32_t /*Color*/) {}
    // A new bass synth for the channel; nullptr leaves it without one.
    virtual std::unique_ptr<TChannelBassSynth> CreateBassSynth(TChannel&) { return nullptr; }
    // The channel is going: the active editor's plugin forgets it.
    virtual void ChannelDestroyed(TChannel&) {}

    // Every editor window showing the channel closes.
    virtual void CloseChannelEditors(TPublicChannel&) {}
    // The channel's name changed: its row, settings window, editors and clip display follow.
    virtual void ChannelRenamed(TPublicChannel&) {}
    // The channel's colour changed: its row button fades, the clip and the piano roll follow.
    virtual void ChannelColorChanged(TPublicChannel&) {}
    // Notification 0 to the host the engine runs in, when there is one.
    virtual void NotifyOuterHost() {}
};
