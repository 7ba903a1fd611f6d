#pragma once
// Sample loading's links to the engine: new channels in the rack, the project tempo, the bass
// synth's parameters, mixer slots and tracks, channel states read by the state reader, the
// host object's loading on a plugin's behalf. The plugin's own sample requests, the settings
// window, the dialogs, the hint bar and the browser keep the headless defaults until they exist.
#include "engine/channels/SampleLinks.h"

class TEngineObjects;

class TEngineSampleLinks : public TSampleLinks {
public:
    explicit TEngineSampleLinks(TEngineObjects& E) : E(E) {}
    TPublicChannel* AddChannel(int32_t Index) override;
    void SetProjectTempo(double BPM) override;
    void SetBassSynthParams(TChannel& Channel, const TKV720Params& Params) override;
    bool SlotIsEmpty(int32_t Track, int32_t Slot) override;
    int32_t FirstFreeSlot(int32_t Track) override;
    bool RoutedToMixer(TChannel& Channel) override;
    void SetChannelTrack(TChannel& Channel, int32_t Track) override;
    int32_t ReadChannelState(TChannel& Channel, const std::u16string& FileName, int32_t& FoundKind) override;
    bool PluginAskedForSample() override;

private:
    TEngineObjects& E;
};
