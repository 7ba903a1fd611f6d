#pragma once
// The mixing resources' links: the output devices, the plugins, the bass synth's tables, delay
// compensation and the mix routine's worker task.
#include "engine/mixer/MixEngineLinks.h"

class TEngineObjects;

class TEngineMixLinks : public TMixEngineLinks {
public:
    explicit TEngineMixLinks(TEngineObjects& E) : E(E) {}
    bool IsOutputASIO() override;
    void StopASIO() override;
    void StartASIO() override;
    void SuspendAudioOutput() override;
    void ResumeAudioOutput() override;
    void ApplyDeviceBufferLength() override;
    void SetNativePluginsEnabled(bool Enabled) override;
    void UpdatePluginBlockSizes() override;
    void SetHostTempBuffers(float* const* Buffers) override;
    void RebuildBassSynthTables() override;
    void UpdateDelayCompensation() override;
    // The mixer window's meters; none without it.
    TAudioMeter* TrackMeter(int32_t) override { return nullptr; }
    TSTBTaskProc MixTaskLoop() override;
    void ReleaseTrackRenderers() override;

private:
    TEngineObjects& E;
};
