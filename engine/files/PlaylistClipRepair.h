#pragma once
// Audio clips in the playlist whose sample start or end lies before the sample: both bounds
// become "not set" and the user is told in which channel.
#include <cstdint>

class TChannelRack;
class TPLRecChannel;
class TPublicChannel;
struct TPLEvent;

// The channel a playlist item with an ID up to LastID names (channel = ID div 65536), when the
// rack has it.
TPublicChannel* PlaylistItemChannel(const TPLEvent& E, TChannelRack& Rack, int32_t LastID);

void RepairAudioClipEvents(TPLRecChannel& Playlist, TChannelRack& Rack);
