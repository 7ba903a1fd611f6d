/*
 * Keeps the playlist's items and the paint item in step with a channel's clip mode. An item
 * belongs to a channel or pattern by its ID alone, so finding a channel's clips means scanning the
 * whole playlist, under the song's notes lock because the items are changed on the way. Repaints
 * and editor updates go through Links, outside that lock.
 */
#include "engine/channels/PLClips.h"

#include "engine/channels/ChannelRack.h"
#include "engine/channels/PLClipLinks.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"

namespace {

constexpr uint8_t PLClipFinePitch = 120;
constexpr float PLClipLFODepthUnit = 128;

int32_t ChannelClipID(const TPublicChannel& C) { return C.RECEventID + PLClipItem; }

} // namespace

TPLItemOwner DecodePLItemID(int32_t ID)
{
    // The owner's number is in the high word: 0x50035000 is pattern 3, 0x00025000 is channel 2.
    if (ID >= PatternItemBaseID)
        return {-1, (ID - PatternItemBaseID) >> 16};
    return {ID >> 16, -1};
}

TPLClips::TPLClips(TChannelRack& Rack, TPLClipLinks& Links) : Rack(Rack), Links(Links)
{
    // A real item's ID differs from this one, so the first SetPaintItem fills in the whole item.
    PaintItem.ID = DeletedEventID;
}

void TPLClips::SetPLClip(TPublicChannel& C, bool Value)
{
    if (C.IsPLClip == Value)
        return;
    // The clips are only marked, so the count and the indices hold throughout the loop.
    if (!Value) {
        TPICriticalSectionLock Lock(Rack.Song.NotesLock);
        TPLRecChannel& Playlist = Rack.Song.SongPlaylist;
        const int32_t ClipID = ChannelClipID(C);
        for (int32_t I = 0; I < Playlist.Count(); ++I)
            if (Playlist.PLEvent(I).ID == ClipID)
                Playlist.PLEvent(I).ID = DeletedEventID;
    }
    // Set before CheckAudioClip, which does nothing for a channel whose flag is off.
    C.IsPLClip = Value;
    if (Links.PlaylistExists()) {
        CheckAudioClip(C);
        Links.AfterEdition();
    }
    if (Value)
        MakeDefaultPLItem(C);
    else
        Links.DetachMEnvEditor(C);
}

void TPLClips::CheckAudioClip(TPublicChannel& C)
{
    if (C.IsPLClip && Links.PlaylistExists())
        Links.RefreshClipLengths();
}

void TPLClips::AfterClipEdition(TPublicChannel& C)
{
    if (!C.IsPLClip)
        return;
    Links.BeginBufferedPaint();
    // Painted both before and after the lengths change, so that a clip that shrinks also clears
    // the area it leaves.
    Links.RepaintChannelClips(C);
    {
        TPICriticalSectionLock Lock(Rack.Song.NotesLock);
        TPLRecChannel& Playlist = Rack.Song.SongPlaylist;
        const int32_t ClipID = ChannelClipID(C);
        for (int32_t I = 0; I < Playlist.Count(); ++I) {
            TPLEvent& E = Playlist.PLEvent(I);
            if (E.ID == ClipID)
                E.Length = Links.GetPLClipLength(E);
        }
    }
    Links.CalcNoteList();
    Links.RepaintChannelClips(C);
    Links.EndBufferedPaint();
}

void TPLClips::SetPaintItem(int32_t ID)
{
    // Choosing the current item again keeps its offsets and levels; only a different ID starts
    // from the defaults.
    if (PaintItem.ID != ID) {
        PaintItem = {};
        PaintItem.ID = ID;
        PaintItem.PitchOfs = PLClipFinePitch;
        PaintItem.Levels.SetWord(DefaultNoteLevels);
        InitPLEventClipBounds(PaintItem);
    }
    Links.SelectPaintItem(PaintItem);
}

void TPLClips::MakeDefaultPLItem(TPublicChannel& C)
{
    if (C.IsPLClip)
        SetPaintItem(ChannelClipID(C));
}

void TPLClips::SetPLPaintPattern(int32_t Pattern) { SetPaintItem(PatternItemBaseID + PLClipItem + (Pattern << 16)); }

void TPLClips::ShowPLClipProperties(TPublicChannel& C)
{
    Links.SwitchToFilter(C);
    Links.SelectOnlyChannel(C);
    Links.ShowCSForm(C);
    if (C.ChanType == ChanType_AudioClip)
        Links.ShowSamplePage(C);
}

void TPLClips::InitMEnvEditor(TPublicChannel& C)
{
    if (!C.ACArticulator)
        return;
    TACArticulator& A = *C.ACArticulator;
    // An enabled LFO takes the editor in place of the envelope, with its level as a fraction of
    // 128: level 64 gives 0.5.
    if (A.LFO->Enabled)
        Links.BindMEnvEditor(C, *A.LFO, float(A.LFOIntLevel) / PLClipLFODepthUnit);
    else
        Links.BindMEnvEditor(C, *A.Envelope, 1);
}

bool TPLClips::IsAutomationClipItem(int32_t ID) const
{
    // Pattern IDs must be turned away first: they decode to channel -1, which the upper bound
    // below would let through.
    if (ID < 0 || ID >= PatternItemBaseID)
        return false;
    const int32_t Index = DecodePLItemID(ID).Channel;
    return Index < Rack.ChanList.Count() && Rack.ChanList.GetChannel(Index)->ChanType == ChanType_AutoClip;
}
