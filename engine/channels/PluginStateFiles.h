#pragma once
// State files dropped where they do not belong to a channel: the state reader reports their
// kind, and each kind goes where it can be used (a mixer track, a free effect slot, a new
// channel, or over the plugin it was dropped on).
#include <cstdint>
#include <string>

class TChannel;
class TSampleWork;

enum : int32_t {
    StateKind_Channel = 32,
    StateKind_Effect = 48,
    StateKind_Generator = 49,
    StateKind_EffectAlt = 50,
    StateKind_Track = 64,
    StateKind_Plugin = 80,
};

// What the file was dropped on: a mixer slot (SlotTrack, Slot) or a channel.
struct TStateDropTarget {
    TChannel* Channel = nullptr;
    int32_t SlotTrack = -1, Slot = -1;
};

// Kinds other than those above are ignored. Track -1: the target's track.
void LoadPluginStateFile(TSampleWork& Work, const std::u16string& FileName, int32_t Kind, const TStateDropTarget& Target,
                         int32_t Track);
