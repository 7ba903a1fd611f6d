// The rack row's folding, selection, solo and filter group.
#include "engine/channels/ChanListSelection.h"

#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/PluginHosting.h"

#include <cmath>

namespace {

constexpr int32_t ChanSelScrollMargin = 8;

// With Flags the scope narrows to channels sharing Channel's filter group; without it every
// channel in the list counts.
bool ChanSelSameScope(const TPublicChannel& Channel, const TPublicChannel& Other, bool Flags)
{
    return !Flags || Other.FilterNum == Channel.FilterNum;
}

} // namespace

void TPublicChannel::Zip(bool Value)
{
    if (Zipped == Value)
        return;
    Zipped = Value;
    if (Value)
        Select(false);
    // Unfolding never passes through Select, so the row needs its own refresh here.
    Rack.Links.RefreshRow(*this);
}

bool TPublicChannel::Select(bool SetSelected)
{
    const bool Was = Selected;
    // A channel outside the shown filter can't become selected, so callers should go by the
    // returned state, not by what they asked for.
    Selected = SetSelected && IsInChanFilter();
    Rack.Links.RefreshRow(*this);
    // Held notes end only on the change from selected to not; deselecting an unselected channel
    // leaves them alone.
    if (Was && !Selected)
        Rack.Links.AllNotesOff(*this);
    return Selected;
}

bool TPublicChannel::IsSolo(bool Flags) const
{
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
        const TPublicChannel& Other = *Rack.ChanList.GetChannel(I);
        if (&Other != this && ChanSelSameScope(*this, Other, Flags) && Other.ChanEnabled)
            return false;
    }
    return ChanEnabled;
}

void TPublicChannel::Solo(bool Flags)
{
    // Read once before the loop, because the mute events sent below change what it is computed
    // from. With only B on among A, B and C, soloing B turns all three on; in any other state only
    // B stays on.
    const bool WasSolo = IsSolo(Flags);
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
        TPublicChannel& Other = *Rack.ChanList.GetChannel(I);
        if (ChanSelSameScope(*this, Other, Flags))
            Other.SetMuteButton(WasSolo || &Other == this);
    }
}

void TPublicChannel::SetMuteButton(bool Enabled)
{
    MuteBtnDown = Enabled;
    SetEventValue(RECEventID + CI_Enabled, Enabled ? 1 : 0, MuteButtonFlags);
}

void TPublicChannel::SetFilterNum(int32_t Value)
{
    FilterNum = Value;
    Rack.RebuildFilteredChanList();
    Rack.Links.RearrangeRack(nullptr);
    Hosting.Posts.SetProjectChanged();
}

void TPublicChannel::SwitchToFilter(bool OnlyIfNotAll)
{
    // Nothing to do when the channel's group is already shown, or when all groups show and the
    // caller accepts that.
    if ((OnlyIfNotAll && Rack.ShownFilterGroup == AllFilterGroups) || Rack.ShownFilterGroup == FilterNum)
        return;
    Rack.ShownFilterGroup = FilterNum;
    Rack.RebuildFilteredChanList();
    Rack.Links.RearrangeRack(this);
}

void TPublicChannel::AutoScroll()
{
    // The margin grows with the display scale and rounds down: 8 pixels at scale 1.3 give 10.4, so
    // 10.
    Rack.Links.ScrollRackTo(*this, int32_t(std::floor(ChanSelScrollMargin * Hosting.Settings.DisplayScale)));
}

void SoloChannelAt(TChannelRack& Rack, int32_t Chan)
{
    if (Chan >= 0 && Chan < Rack.ChanList.Count())
        Rack.ChanList.GetChannel(Chan)->Solo(false);
}

void ToggleChannelMuteAt(TChannelRack& Rack, int32_t Chan)
{
    if (Chan >= 0 && Chan < Rack.ChanList.Count()) {
        TPublicChannel& Channel = *Rack.ChanList.GetChannel(Chan);
        // The new state comes from ChanEnabled, not from the button's MuteBtnDown.
        Channel.SetMuteButton(!Channel.ChanEnabled);
    }
}

void UnmuteAllChannels(TChannelRack& Rack)
{
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I)
        Rack.ChanList.GetChannel(I)->SetMuteButton(true);
}

void SelectChannelAlone(TChannelRack& Rack, TPublicChannel& Channel)
{
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
        TPublicChannel& Other = *Rack.ChanList.GetChannel(I);
        // Select also applies the filter test, so a Channel outside the shown group leaves nothing
        // selected.
        Other.Select(&Other == &Channel);
    }
    Rack.Links.SelectedChannelChanged();
}
