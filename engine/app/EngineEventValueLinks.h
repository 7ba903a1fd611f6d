#pragma once
// The event-value service's links: a disabled channel's voices, the controls set by hand, the
// channels' controls on their plugin windows. The hint bar, the transport and recording are
// windows not built here: the defaults stay; names go to the rename dialog.
#include "engine/channels/EventValueLinks.h"

class TEngineObjects;

class TEngineEventValueLinks : public TEventValueLinks {
public:
    explicit TEngineEventValueLinks(TEngineObjects& E) : E(E) {}
    void ReleaseChannelVoices(TChannel& Channel) override;
    void StartPlaybackOnInput() override;
    void TouchEvent(int32_t ID, bool Held) override;
    bool EditName(const std::u16string& Title, std::u16string& Text) override;
    void RefreshControl(int32_t ID, int32_t Value) override;

private:
    TEngineObjects& E;
};
