#pragma once
// Delay compensation's links: the open output's buffer length and playback tracking. The
// settings window's tracking offset and format label, and the delay dialog, are not built
// here: no offset, nothing shown, the dialog cancelled.
#include "engine/mixer/DelayCompensation.h"

class TEngineObjects;

class TEngineDelayLinks : public TDelayCompensationLinks {
public:
    explicit TEngineDelayLinks(TEngineObjects& E) : E(E) {}
    int32_t OutputBufferLength() override;
    int32_t PlaybackTrackingMode() override;

private:
    TEngineObjects& E;
};
