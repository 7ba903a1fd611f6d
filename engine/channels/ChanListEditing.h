#pragma once
// Inserting, deleting and moving channels. Channels are numbered by their place in the list,
// and every stored reference to a number (event IDs in patterns, the playlist, the global and
// recording channels, undo copies, ID lists, caches and links, layer children) follows when
// the list changes: the deleted channel's references go, later ones move down. The list and
// the numbering change inside one hold of the mixer lock, so the audio thread never sees them
// half done. GUI thread.
#include <cstdint>
#include <string>
#include <vector>

class TChannelRack;
class TPublicChannel;

// Position arguments of InsertChannel.
inline constexpr int32_t InsertAfterShownGroup = -1; // or at the end when all groups show
inline constexpr int32_t InsertAtEnd = -2;

// While 0 or less the editors skip their re-layouts and the position resync (1 normally).
extern int32_t GUILayoutCounter;

// A new default channel, owned by the rack, in the shown filter group (else "Unsorted", or
// group 0 while loading), placed at ChanNum (0 and more, or the two constants above). With
// Rearrange the rack lays out and scrolls to it.
TPublicChannel& InsertChannel(TChannelRack& Rack, int32_t ChanNum, bool Rearrange);
// Frees the channel at Index (the rack's own; one made elsewhere is only taken out).
void DeleteChannelAt(TChannelRack& Rack, int32_t Index);
// After the list changed, under the mixer lock. OldList is the list before the change, with
// deleted channels as nullptr.
void RenumberChannels(TChannelRack& Rack, const std::vector<TPublicChannel*>& OldList);
// The channels whose sample is that file go (an undone audio recording takes them along).
void DeleteChannelsUsingFile(TChannelRack& Rack, const std::u16string& FileName);
