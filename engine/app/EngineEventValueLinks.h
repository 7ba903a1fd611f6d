#pragma once
// The event-value service's links: a disabled channel's voices, the controls set by hand. Controls, the hint bar, the
// transport, recording and the name editor are windows not built here: the defaults stay.
#include "engine/channels/EventValueLinks.h"

class TEngineObjects;

class TEngineEventValueLinks : public TEventValueLinks {
public:
    explicit TEngineEventValueLinks(TEngineObjects& E) : E(E) {}
    void ReleaseChannelVoices(TChannel& Channel) override;
    void StartPlaybackOnInput() override;
    void TouchEvent(int32_t ID, bool Held) override;

private:
    TEngineObjects& E;
};
