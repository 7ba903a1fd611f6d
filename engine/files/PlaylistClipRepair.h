#pragma once
// Audio clips in the playlist whose sample start or end lies before the sample: both bounds
// become "not set" and the user is told in which channel.
class TChannelRack;
class TPLRecChannel;

void RepairAudioClipEvents(TPLRecChannel& Playlist, TChannelRack& Rack);
