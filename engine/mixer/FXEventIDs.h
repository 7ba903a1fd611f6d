#pragma once
// The event IDs of the mixer: 0x20000000 + (track shl 22) + (slot shl 16) + item, addressing a
// slot's switch, mix level and plugin parameters, a track's sends, levels and EQ.
#include <cstdint>

class TMixerTracks;

inline constexpr int32_t MixerEventIDBase = 0x20000000;
inline constexpr int32_t FXItemSlotEnable = 0x1F00;
inline constexpr int32_t FXItemSlotMixLevel = 0x1F01;
inline constexpr int32_t FXItemSend = 0x1F40;  // + destination track
inline constexpr int32_t FXItemVol = 0x1FC0;
inline constexpr int32_t FXItemPan = 0x1FC1;
inline constexpr int32_t FXItemStereoSep = 0x1FC2;
inline constexpr int32_t FXItemEQ = 0x1FD0;  // + 8 x (0 level, 1 frequency, 2 width) + band
inline constexpr int32_t FXItemPluginParam = 0x8000;  // + parameter

enum class TFXEventKind { None, SlotEnable, SlotMixLevel, Send, Vol, Pan, StereoSep, EQ, PluginParam };

struct TFXEventItem {
    TFXEventKind Kind = TFXEventKind::None;
    int32_t Track = -1;
    int32_t Slot = 0;
    int32_t Index = 0;  // the send's destination, the EQ band or the plugin parameter
    int32_t EQParam = 0;  // 0 level, 1 frequency, 2 width
    int32_t Min = 0, Max = 0;  // the value range; a plugin parameter has its own scale
};

inline int32_t FXEventID(int32_t Track, int32_t Slot, int32_t Item)
{
    return MixerEventIDBase + (Track << 22) + (Slot << 16) + Item;
}
// Kind None for an ID that is not the mixer's or names no track, slot or item.
TFXEventItem DecodeFXEventID(int32_t ID);
// Stores the value (limited to its range) under the mixer lock and updates what follows from
// it. False, changing nothing, for plugin parameters and IDs that are not the mixer's.
bool SetFXEventValue(TMixerTracks& Mixer, int32_t ID, int32_t Value);
// The stored value; false, leaving Value, where SetFXEventValue would change nothing (and for
// a slot without a plugin).
bool GetFXEventValue(TMixerTracks& Mixer, int32_t ID, int32_t& Value);
