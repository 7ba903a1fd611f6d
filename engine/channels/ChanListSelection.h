#pragma once
// Mute and solo of channels by number, as the typing keyboard's channel keys use them, and the
// flags of a mute button's click.
#include "engine/channels/SetEventValue.h"

#include <cstdint>

class TChannelRack;
class TPublicChannel;

// A mute or slot-enable button's click: a recorded tweak of the enabled item.
inline constexpr int32_t MuteButtonFlags =
    EV_Write | EV_ShowHint | EV_PassOn | EV_Tweak | EV_Modified | EV_RecordedList | EV_InitValue;

// Channel numbers outside the list change nothing.
void SoloChannelAt(TChannelRack& Rack, int32_t Chan);
void ToggleChannelMuteAt(TChannelRack& Rack, int32_t Chan);
void UnmuteAllChannels(TChannelRack& Rack);
// Channel selected, every other one not.
void SelectChannelAlone(TChannelRack& Rack, TPublicChannel& Channel);
