#pragma once
// A playlist-clip voice: steps a live track through its blocks, playing each block's clip in
// turn until the block runs out or the voice is ended. Voices live in the engine's pool and are
// reused, so nothing here allocates.
#include "engine/channels/RecEvents.h"

#include <cstdint>

class TSongPlayback;

inline constexpr int32_t OpenPLVoiceEnd = 0x7FFFFFFD;

class TPLVoice {
public:
    TPLVoice() { PLEvent.ID = DeletedEventID; }

    // The end of what the voice is playing: its end, or its next step when still open.
    int32_t GetCuePos() const;
    bool HasEvent() const { return PLEvent.ID != DeletedEventID; }
    // Appends the clip played so far to the recorded playlist while the playlist is recorded.
    void DumpPLEvent(TSongPlayback& Playback);
    void Visual_On(TSongPlayback& Playback, int32_t SetTime);
    void Visual_Off(TSongPlayback& Playback);

    int32_t SourceID = -1;  // track << 16 | block >> 16
    TPLEvent PLEvent{};
    int32_t StartPos = 0, EndPos = OpenPLVoiceEnd, NextPos = 0, LastPos = 0;  // mix ticks
    int32_t TrackNum = -1, BlockNum = -1;
};
