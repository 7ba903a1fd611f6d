#pragma once
// The host the bridged plugin sees inside the bridge program: what the plugin tells its host
// goes back over the bridge as callbacks, and the time and MIDI of the block being processed
// stay here for the plugin to ask for and to fill.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "Units/host/AudioPluginHostIf.h"
#include "Units/host/BridgedPlug.h"

class TBridgeProgramHost : public TBaseAudioPluginHost {
public:
    explicit TBridgeProgramHost(TWrapperBridge& SetBridge) : Bridge(SetBridge) {}

    void OnParamChanged(int32_t Index, float Value) override;
    void OnStuffChanged(TStuffChangedSet Changed, bool Post) override;
    void OnIOChanged() override;
    void OnLatencyChanged(bool CanSetActive) override;
    void OnProcessingDisabled(int32_t Reason) override;
    void OnRequestTimeInfo(uint32_t Flags, TTimeInfoRec& Info) override;
    void OnSendMidi(TAudioPluginMidiMsg Event, bool Delayed) override;

    // The block's time, and its MIDI output collected in place: the process thread's own.
    static constexpr int32_t MaxOutputEvents = 256;
    void BeginBlock(const TTimeInfoRec& Time);
    int32_t OutputEventCount() const { return FOutputCount; }
    const TBridgeProcessEvent& OutputEvent(int32_t Index) const { return FOutput[size_t(Index)]; }
    // The editor's size or position changed.
    void OnEditorResized();
    // Called when share 3 is to be rewritten before a change is announced.
    std::function<void()> OnInfoChanged;

private:
    void SendStuffChanged(uint32_t Flags);

    TWrapperBridge& Bridge;
    TTimeInfoRec FTime;
    std::array<TBridgeProcessEvent, MaxOutputEvents> FOutput{};
    int32_t FOutputCount = 0;
};
