/*
 * Walks the playlist, resolves each item to its channel and resets the clip bounds of audio clips
 * that start or end too low. Items of other channel types, or whose ID names no channel, are left
 * untouched.
 */
#include "engine/files/PlaylistClipRepair.h"

#include <string>

#include "Units/base/MessageBoxHook.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/NoteRecChannel.h"
#include "engine/channels/PublicChannel.h"

namespace {

constexpr int32_t LastChannelItemID = 0x4FFFFFFF;
constexpr float LowestClipBound = -1.0f;
constexpr uint32_t RepairBoxFlags = 48; // OK, warning icon

const char16_t RepairText[] =
    u"Warning|Invalid data has been spotted in the playlist of this song, and has been corrected.\r\r"
    u"The problem was found in channel ";

void RepairAudioClipEvent(TPLEvent& E, TChannelRack& Rack)
{
    TPublicChannel* Chan = PlaylistItemChannel(E, Rack, LastChannelItemID);
    if (!Chan || Chan->ChanType != ChanType_AudioClip)
        return;
    // The comparison is strict, so a bound of exactly -1 is accepted.
    if (!(E.SampleStart() < LowestClipBound || E.SampleEnd() < LowestClipBound))
        return;
    InitPLEventClipBounds(E);
    // Shown once per repaired clip, after its bounds are reset.
    HintMessageBox(RepairText + Chan->GetValidName(0) + u".", RepairBoxFlags);
}

} // namespace

TPublicChannel* PlaylistItemChannel(const TPLEvent& E, TChannelRack& Rack, int32_t LastID)
{
    // Negative IDs must go first: division truncates towards zero, so -1 would otherwise name
    // channel 0. As an example, ID 131077 gives channel 2.
    if (E.ID < 0 || E.ID > LastID)
        return nullptr;
    const int32_t Index = E.ID / 65536;
    return Index < Rack.ChanList.Count() ? Rack.ChanList.GetChannel(Index) : nullptr;
}

void RepairAudioClipEvents(TPLRecChannel& Playlist, TChannelRack& Rack)
{
    for (int32_t I = 0; I < Playlist.Count(); ++I)
        RepairAudioClipEvent(*static_cast<TPLEvent*>(Playlist.Events(I)), Rack);
}
