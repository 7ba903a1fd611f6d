/*
 * Inserts, deletes and moves channels in the rack, and keeps the stored event IDs in step with the
 * channels' positions. A channel's number is its index in the list and is part of those IDs, so a
 * change of order takes a copy of the old list and passes it to RenumberChannels. That function
 * renumbers the channels, tidies the layers and rewrites the IDs through a map from old to new
 * numbers. The list changes are made under the mixer lock.
 */
#include "engine/channels/ChanListEditing.h"

#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"

#include <algorithm>

// DeleteChannelAt lowers this by one while the list and the numbering disagree, and raises it
// again before releasing the lock.
int32_t GUILayoutCounter = 1;

namespace {

constexpr int32_t ChanListLastChannelID = 0x0FFFFFFF;

// The renumbering being scanned: old channel number -> new one, -1 for a deleted channel. The
// scan's filter is a plain function, so it reads these.
std::vector<int32_t> ChanListNumberMap;

void ChanListNumberFilter(void* Event)
{
    // IDs outside the channel range belong to other kinds of event and are left alone.
    const int32_t ID = RecordID(Event);
    if (ID < 0 || ID > ChanListLastChannelID)
        return;
    const int32_t Chan = ChanIDOf(ID);
    if (Chan == OmniChannel) // every channel: renumbering leaves it
        return;
    if (Chan >= int32_t(ChanListNumberMap.size())) {
        // A playlist clip (the song's, an undo copy's) of a channel that never existed cannot play.
        const TRecChannel* Channel = FilteredRecChannel();
        if (Channel && Channel->EventSize() == int32_t(sizeof(TPLEvent)))
            SetRecordID(Event, DeletedEventID);
        return;
    }
    // Deleting channel 1 of three gives the map 0, -1, 1: events of channel 1 are marked deleted,
    // those of channel 2 now name channel 1, and the rest of their ID is kept.
    const int32_t NewChan = ChanListNumberMap[size_t(Chan)];
    SetRecordID(Event, NewChan < 0 ? DeletedEventID : WithChanID(ID, uint16_t(NewChan)));
}

std::vector<TPublicChannel*> ChanListCopy(const TChannelRack& Rack)
{
    std::vector<TPublicChannel*> List;
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I)
        List.push_back(Rack.ChanList.GetChannel(I));
    return List;
}

bool ChanListLoading(const TChannelRack& Rack) { return Rack.SampleWork && Rack.SampleWork->Loading; }

} // namespace

TPublicChannel& InsertChannel(TChannelRack& Rack, int32_t ChanNum, bool Rearrange)
{
    TPublicChannel* Channel;
    {
        TPICriticalSectionLock Lock(Rack.Hosting.Mix.MixLock);
        // OwnedChannels owns the object, while ChanList holds plain pointers. The channel starts
        // with the number of the end position, where Add puts it below.
        Rack.OwnedChannels.push_back(std::make_unique<TPublicChannel>(Rack, Rack.ChanList.Count()));
        Channel = Rack.OwnedChannels.back().get();
        const bool Loading = ChanListLoading(Rack);
        const bool GroupShown = Rack.ShownFilterGroup != AllFilterGroups;
        // A new channel joins the group on show, so that it is visible at once. With all groups
        // shown it gets group 0 during loading, and otherwise the unsorted group, which is made if
        // missing.
        Channel->FilterNum = GroupShown ? Rack.ShownFilterGroup
                           : Loading    ? 0
                                        : Rack.FilterGroups.FindOrAdd(UnsortedFilterGroup);
        // Worked out before the new channel is added. If the last shown channel is at index 4, the
        // new one goes to 5, right after its group.
        if (ChanNum == InsertAfterShownGroup && !Loading && GroupShown && Rack.FilteredChanList.Count() > 0) {
            const int32_t Last = Rack.FilteredChanList.Count() - 1;
            ChanNum = Rack.ChanList.IndexOf(Rack.FilteredChanList.GetChannel(Last)) + 1;
        }
        Rack.ChanList.Add(Channel);
        // Set directly so that the Zip(false) after it starts from the zipped state.
        Channel->Zipped = true;
        Channel->Zip(false);
        // A number that is still negative leaves the channel at the end, where no existing number
        // changes and no renumbering is needed.
        if (ChanNum >= 0)
            Channel->MoveTo(ChanNum);
        Rack.RebuildChannelTypeLists();
    }
    Rack.Links.UpdatePRView();
    if (Rearrange)
        Rack.Links.RearrangeRack(Channel);
    Rack.Hosting.Posts.SetProjectChanged();
    return *Channel;
}

void DeleteChannelAt(TChannelRack& Rack, int32_t Index)
{
    if (Index < 0 || Index >= Rack.ChanList.Count())
        return;
    std::vector<TPublicChannel*> OldList = ChanListCopy(Rack);
    TPublicChannel* Channel = OldList[size_t(Index)];
    // The empty entry marks the deleted channel for RenumberChannels, which then maps its old
    // number to -1 and never touches the freed object.
    OldList[size_t(Index)] = nullptr;
    TChannelLinks& Links = Rack.Links;
    Links.SuspendBrowserUpdates();
    {
        TPICriticalSectionLock Lock(Rack.Hosting.Mix.MixLock);
        --GUILayoutCounter;
        Links.HandleQueuedVisualMessages();
        Rack.ChanList.Delete(Index);
        // Freed before the numbering moves: freeing deletes its links by its own number.
        std::erase_if(Rack.OwnedChannels, [Channel](const auto& Owned) { return Owned.get() == Channel; });
        Rack.RebuildChannelTypeLists();
        RenumberChannels(Rack, OldList);
        ++GUILayoutCounter;
        Links.ResyncPlayPosition();
    }
    Links.ResumeBrowserUpdates();
    if (Rack.ChanList.Count() > 0)
        Links.RearrangeRack(nullptr);
    Links.UpdatePRView();
    Rack.Hosting.Posts.SetProjectChanged();
}

void TPublicChannel::MoveTo(int32_t ChanNum)
{
    const int32_t From = Rack.ChanList.IndexOf(this);
    ChanNum = std::clamp(ChanNum, 0, Rack.ChanList.Count() - 1);
    if (From < 0 || ChanNum == From)
        return;
    Rack.Links.HandleQueuedVisualMessages();
    // Copied before the move, as the old order is the only record of the old numbers. Moving the
    // first of three channels to the end gives the map 2, 0, 1.
    const std::vector<TPublicChannel*> OldList = ChanListCopy(Rack);
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    Rack.ChanList.Move(From, ChanNum);
    Rack.RebuildChannelTypeLists();
    RenumberChannels(Rack, OldList);
}

void RenumberChannels(TChannelRack& Rack, const std::vector<TPublicChannel*>& OldList)
{
    // The callers here already hold this lock, so it has to allow being taken again by the same
    // thread.
    TPICriticalSectionLock Lock(Rack.Hosting.Mix.MixLock);
    // All the numbers are set before anything below uses them, since the map is filled from
    // ChanIndex.
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I)
        Rack.ChanList.GetChannel(I)->SetChanIndex(I);
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
        TPublicChannel& Layer = *Rack.ChanList.GetChannel(I);
        // Child may point to a channel that DeleteChannelAt has just freed, so the test must not
        // read through it.
        std::erase_if(Layer.LayerList, [&Rack](const TChannel* Child) { return Rack.ChanList.IndexOf(Child) < 0; });
        Layer.UpdateLevels_Crossfade();
    }
    // Every stored ID follows, in the same hold of the lock: patterns, playlist, global and
    // recording channels, undo copies, ID lists, caches and links.
    ChanListNumberMap.assign(OldList.size(), DeletedEventID);
    for (size_t Old = 0; Old < OldList.size(); ++Old)
        if (OldList[Old])
            ChanListNumberMap[Old] = OldList[Old]->ChanIndex;
    Rack.Song.Scan.ScanAllRecChannels(ChanListNumberFilter);
    ChanListNumberMap.clear();
}

void DeleteChannelsUsingFile(TChannelRack& Rack, const std::u16string& FileName)
{
    // Runs backwards because a deletion moves the later channels down by one. Going forwards, with
    // matches at 2 and 3, the second would slip to 2 and be passed over.
    for (int32_t I = Rack.ChanList.Count() - 1; I >= 0; --I) {
        const TPublicChannel& Channel = *Rack.ChanList.GetChannel(I);
        if (Channel.WAVSample && Channel.WAVSample->SampleFileName == FileName)
            DeleteChannelAt(Rack, I);
    }
}
