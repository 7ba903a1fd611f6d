#pragma once
// A VST3 plugin whose sides are the fake's, made in this process rather than loaded from a
// module: for code that must not depend on the test bundles (fuzz targets, benchmarks).
#include <memory>

#include "Units/host/VST3Plugin.h"
#include "Units/host/tests/plugins/VST3Fake.h"

struct TVST3InProcessPlugin {
    // Recorder hears the sides' calls.
    explicit TVST3InProcessPlugin(TAudioPluginHostIf* Host = nullptr, TFakeRecorder Recorder = nullptr,
                                  const TFakeConfig& SetConfig = {})
        : Config(SetConfig)
    {
        SetAudioPluginText(Info.Filename, "/nowhere/None.vst3");
        Plugin = std::make_unique<TVST3Plugin>(Host, &Info, TAudioProps{44100, 256, 120, {16, 4, 96}});
        auto* Component = new TFakeSide(TFakeRole::Component, Config, Recorder);
        Plugin->Component = Component;
        Component->queryInterface(GUIDToTUID(IID_IAudioProcessor).data(), reinterpret_cast<void**>(&Plugin->AudioProcessor));
        Plugin->EditController = new TFakeSide(TFakeRole::Controller, Config, Recorder);
        Plugin->IsValid = true;
        Plugin->RetrieveProperties();
    }
    TFakeConfig Config;
    TAudioPluginInfo Info;
    std::unique_ptr<TVST3Plugin> Plugin;
};
