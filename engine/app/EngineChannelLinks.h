#pragma once
// The channels' links: their voices (ended, or their arpeggio steps read again), their bass
// synths, the rack window's rows while it exists and the controller surfaces. The editors, the
// piano roll, the browser and the outer host are not built here: those calls do nothing.
#include "engine/channels/ChannelLinks.h"

class TEngineObjects;

class TEngineChannelLinks : public TChannelLinks {
public:
    explicit TEngineChannelLinks(TEngineObjects& E) : E(E) {}
    void KillChannelVoices(TChannel& Channel) override;
    void InvalidateArpSteps(TChannel& Channel, int32_t Color) override;
    std::unique_ptr<TChannelBassSynth> CreateBassSynth(TChannel&) override;
    void RearrangeRack(TPublicChannel* ScrollTo) override;
    void ScrollRackTo(TPublicChannel& Channel, int32_t Margin) override;
    void RefreshRow(TPublicChannel& Channel) override;
    void SelectedChannelChanged() override;
    void ResyncPlayPosition() override;
    void ValidateChannels() override;

private:
    TEngineObjects& E;
};
