#pragma once
// Starting a playlist clip's voice: an audio clip plays its channel's sample from the clip's
// start offset, an automation clip its envelope from there; either voice then catches up with
// the song. The mix routine starts song clips through its playback links, the playlist's
// preview starts clips directly.
#include "engine/mixer/SongPlaybackLinks.h"

#include <cstdint>

class TChannel;
class TVoiceEngine;
struct TPLEvent;

// Audio thread (or the preview's caller), under the mixer lock; never allocates. Time: ticks
// since the clip's start.
void PlayPLClip(TVoiceEngine& Engine, TChannel& Channel, const TPLEvent& Event, int32_t Time, bool IsPreview);

// An automation clip's output Time ticks after its start, 0..65536 (the envelope stops at the
// clip's end).
int32_t AutomationClipLevelAt(const TChannel& Channel, const TPLEvent& Event, int32_t Time);
// An automation output level in 0..65536.
int32_t AutomationLevel(float OutLevel);

// The clip start of the engine's song playback links; the engine's links derive from this.
class TClipPlayingLinks : public TSongPlaybackLinks {
public:
    explicit TClipPlayingLinks(TVoiceEngine& Engine) : ClipEngine(Engine) {}
    void PlayPLClip(TChannel& Channel, const TPLEvent& Clip, int32_t Time) override;

private:
    TVoiceEngine& ClipEngine;
};
