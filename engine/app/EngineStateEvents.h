#pragma once
// What reading a state needs of the engine: channels made in and cleared from the rack, their
// samples loaded from their files, and plugins opened with the output suspended. Plugin
// editors are windows: a state that brings one up shows nothing until they exist.
#include "engine/files/StateEngineEvents.h"

class TEngineObjects;
class TSampleWork;

class TEngineStateEvents : public TStateEngineEvents {
public:
    explicit TEngineStateEvents(TEngineObjects& E) : E(E) {}
    TPublicChannel& InsertChannel(TChannelRack& Rack) override;
    // Every voice ends first: none may play a channel that is gone.
    void ClearChannels(TChannelRack& Rack) override;
    void LoadChannelSample(TPublicChannel& Chan, const std::u16string& FileName) override;
    void SuspendAudioOutput() override;
    void ResumeAudioOutput() override;
    void ShowPluginEditor(TExPlugin&) override {}

    TSampleWork* SampleWork = nullptr;

private:
    TEngineObjects& E;
};
