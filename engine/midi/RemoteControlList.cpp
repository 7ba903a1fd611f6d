/*
 * Matches links to a parameter, and orders and searches a list by control id. Sort has to run
 * after links are appended and before FindByControlID, whose binary search relies on that order.
 */
#include "engine/midi/RemoteControlList.h"

#include <algorithm>

namespace {

int32_t ComparedEventID(const TRemoteControl& Link, int32_t SetEventID)
{
    // An omni-channel link is matched on the low 16 bits alone: 0x00030005 is compared as
    // 0x0FFF0005, so the same parameter on another channel gives the same id.
    if (Link.EventChanID() == OmniChannel && SetEventID >= 0 && SetEventID <= LastChannelEventID)
        return 0x0FFF0000 + (SetEventID & 0xFFFF);
    if (Link.EventID >= FirstOmniTrackID && Link.EventID <= LastMixerEventID && SetEventID >= FirstMixerEventID && SetEventID <= LastMixerEventID &&
        (SetEventID & 0xFFFF) > LastTrackItem)
        return (SetEventID & 0x3FFFFF) + FirstOmniTrackID;
    return SetEventID;
}

} // namespace

void TRemoteControlList::Sort()
{
    std::stable_sort(FList.begin(), FList.end(), [](const auto& A, const auto& B) { return A->ControlID < B->ControlID; });
}

int32_t TRemoteControlList::FindByControlID(int32_t Value) const
{
    // Lands on the first of several equal ids, so callers can walk forward from it through the
    // neighbours.
    const auto First = std::lower_bound(FList.begin(), FList.end(), Value,
                                        [](const auto& Link, int32_t V) { return Link->ControlID < V; });
    if (First == FList.end() || (*First)->ControlID != Value)
        return NoLinkTarget;
    return int32_t(First - FList.begin());
}

void TRemoteControlList::GetRemoteControls(int32_t SetEventID, TRemoteControlList& RemoteList, bool MarkIt)
{
    for (auto& Link : FList) {
        if (ComparedEventID(*Link, SetEventID) != Link->EventID)
            continue;
        // The caller's list owns separate copies, so editing them leaves the originals alone.
        auto Copy = NewRemoteControl(0);
        CopyRemoteControl(*Copy, *Link);
        RemoteList.Add(std::move(Copy));
        if (MarkIt)
            Link->Flags |= RC_Marked;
    }
}
