#pragma once
// Mute and solo of channels by number, as the typing keyboard's channel keys use them.
#include <cstdint>

class TChannelRack;

// Channel numbers outside the list change nothing.
void SoloChannelAt(TChannelRack& Rack, int32_t Chan);
void ToggleChannelMuteAt(TChannelRack& Rack, int32_t Chan);
void UnmuteAllChannels(TChannelRack& Rack);
