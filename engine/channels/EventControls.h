#pragma once
// The controls behind event IDs as one model table: each item's range, default, a selector's
// item count and the name its hint gives. The event-value service scales and names by it; the
// windows' controls take their ranges from it.
#include <cstdint>

class TCustomSelector;

struct TEventControl {
    int32_t Min = 0, Max = 0, Default = 0;
    int32_t Items = 0;  // a selector's item count; 0 for knobs and sliders
    const char16_t* Name = u"";
};

// Channel items (the low 16 bits of a channel's ID). The pitch item spans the channel's pitch
// range; the chord selector holds four fixed items before the chord list. False for an item
// that no control shows.
bool ChannelEventControl(int32_t Item, int32_t ChanType, int32_t PitchRange, int32_t ChordCount, TEventControl& C);
// Main volume, swing, main pitch and tempo; false for any other ID.
bool GlobalEventControl(int32_t ID, TEventControl& C);
// The range and default of the global event the control sets; its Tag is that event.
void TakeEventRange(TCustomSelector& Control, int32_t EventID);

// Channel item layout.
enum : int32_t {
    CI_Vol = 0, CI_Pan = 1, CI_FCut = 2, CI_FRes = 3, CI_Pitch = 4, CI_FType = 5, CI_PortaTime = 6,
    CI_Enabled = 7, CI_FXTrack = 8, CI_GateTime = 9, CI_LayerFade = 10, CI_ShiftTime = 11, CI_SwingMix = 12,
    CI_OfsPan = 16, CI_OfsVol = 17, CI_OfsPitch = 18, CI_OfsFCut = 19, CI_OfsFRes = 20,
    CI_KV720 = 259, CI_KV720End = 293,
    CI_Delay = 512, CI_DelayEnd = 518,
    CI_ArpDir = 768, CI_ArpRange = 769, CI_ArpChord = 770, CI_ArpTime = 771, CI_ArpGate = 772, CI_ArpRepeat = 773,
    CI_Track = 0x500,    // + set x 16 + value 0..2
    CI_ACLFO = 0x600,    // + 0..3 LFO settings, + 4 the level
    CI_Env = 0x1000,     // + target x 256 + field 2..16
    CI_EnvEnd = 0x14FF,
    CI_PianoRoll = 0x4000,
    CI_PluginParam = 0x8000,
};

// Global IDs.
enum : int32_t {
    GlobalMainVol = 0x40000000, GlobalSwing = 0x40000001, GlobalMainPitch = 0x40000002, GlobalTempo = 0x40000005,
};

// Envelope fields 8 (amount) and 11 (LFO amount) span +-this per target.
int32_t EnvelopeAmountRange(int32_t Target);
inline constexpr int32_t ChordSelectorFixedItems = 4;  // the stored chord is the item - 2
inline constexpr int32_t GateOffFrom = 1447;           // gate and arpeggio time: "Off" / "Hold"
