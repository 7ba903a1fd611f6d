#pragma once
// The voices' links: the controller links automation clips drive, pattern and playlist
// activity, and the note markers of a render.
#include "engine/mixer/VoiceLinks.h"

class TEngineObjects;

class TEngineVoiceLinks : public TVoiceLinks {
public:
    explicit TEngineVoiceLinks(TEngineObjects& E) : E(E) {}
    void ApplyValueToLinks(int32_t ControlID, int32_t Value) override;
    void RefPatternActivity(int32_t ItemID, int32_t Delta) override;
    void PostItemActivity(int32_t ItemID) override;
    void AddNoteMarker(TChannel& Channel) override;

private:
    TEngineObjects& E;
};
