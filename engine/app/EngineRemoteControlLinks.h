#pragma once
// The controller links as the engine holds them: omni targets follow the rack's first selected
// channel and the mixer's current track, values come from the event values, lists change
// under the mixer lock, a failing formula asks the GUI for its hint, a control no link takes
// goes to the generic mappings, and a change of the links reaches the controller devices.
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/RemoteControlLists.h"

class TEngineObjects;

class TEngineRemoteControlLinks final : public TRemoteControlLinks, public TLinkFormulaErrorHint {
public:
    explicit TEngineRemoteControlLinks(TEngineObjects& E) : E(E) {}
    int32_t FirstSelectedChannel() override;
    int32_t CurrentFXTrack() override;
    double GetEventValue(int32_t ID) override;
    int32_t FindGenericMappingID(int32_t ControlID) override;
    TPICriticalSection* MixLock() override;
    void MappingsChanged() override;
    void LinkFormulaFailed() override;
    bool IsTargetTouched(int32_t ID) override;
    void SetTargetValue(int32_t ID, int32_t Value) override;
    void SmoothTarget(int32_t ID, int32_t Value, int32_t SmoothSpeed) override;
    // What a controller shows for ID: the value it glides to, else its current one. Lock takes
    // the mixer lock and the formula lock for the call.
    int32_t GetSmoothedEventValue(int32_t ID, bool Lock);

private:
    TEngineObjects& E;
};
