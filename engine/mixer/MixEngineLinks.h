#pragma once
// What the mixing resources call of parts built elsewhere (output devices, plugin slots, the
// bass synth, delay compensation, the mixer track table, the main window's mix task loop).
// Those parts install their own; the recording default only notes what was asked.
#include "Units/base/QuickThreads.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TAudioMeter;

class TMixEngineLinks {
public:
    virtual ~TMixEngineLinks() = default;

    // Output devices.
    virtual bool IsOutputASIO() = 0;
    virtual void StopASIO() = 0;     // stops the driver and disposes its buffers
    virtual void StartASIO() = 0;    // re-creates the buffers and starts the driver
    virtual void SuspendAudioOutput() = 0;
    virtual void ResumeAudioOutput() = 0;
    virtual void ApplyDeviceBufferLength() = 0;

    // Plugins: the set-enabled message to every enabled native plugin, the block-size update
    // of every plugin, and the native host's four scratch buffers (called on the audio thread
    // when a buffer grows its slices).
    virtual void SetNativePluginsEnabled(bool Enabled) = 0;
    virtual void UpdatePluginBlockSizes() = 0;
    virtual void SetHostTempBuffers(float* const* Buffers) = 0;

    // Followers of the mixing rate.
    virtual void RebuildBassSynthTables() = 0;
    virtual void UpdateDelayCompensation() = 0;
    // The level meter of mixer track Track (0..104), or nullptr while there is none.
    virtual TAudioMeter* TrackMeter(int32_t Track) = 0;

    // The worker task of the mix routine's task group, and the track table's part of shutting
    // the pools down (tracks back on the main context, the threading map's groups freed).
    virtual TSTBTaskProc MixTaskLoop() = 0;
    virtual void ReleaseTrackRenderers() = 0;
};

class TRecordingMixEngineLinks : public TMixEngineLinks {
public:
    bool IsOutputASIO() override { return ASIO; }
    void StopASIO() override { Calls.push_back("StopASIO"); }
    void StartASIO() override { Calls.push_back("StartASIO"); }
    void SuspendAudioOutput() override { Calls.push_back("SuspendAudioOutput"); }
    void ResumeAudioOutput() override { Calls.push_back("ResumeAudioOutput"); }
    void ApplyDeviceBufferLength() override
    {
        Calls.push_back("ApplyDeviceBufferLength");
        if (OnApplyDeviceBufferLength)
            OnApplyDeviceBufferLength();
    }
    void SetNativePluginsEnabled(bool Enabled) override
    {
        Calls.push_back(Enabled ? "EnablePlugins" : "DisablePlugins");
    }
    void UpdatePluginBlockSizes() override { Calls.push_back("UpdatePluginBlockSizes"); }
    // Audio thread: keeps the pointers only.
    void SetHostTempBuffers(float* const* Buffers) override
    {
        for (int I = 0; I < 4; ++I)
            HostTempBuffers[I] = Buffers[I];
        ++HostTempBufferCalls;
    }
    void RebuildBassSynthTables() override { Calls.push_back("RebuildBassSynthTables"); }
    void UpdateDelayCompensation() override { Calls.push_back("UpdateDelayCompensation"); }
    TAudioMeter* TrackMeter(int32_t) override { return nullptr; }
    TSTBTaskProc MixTaskLoop() override { return {}; }
    void ReleaseTrackRenderers() override { Calls.push_back("ReleaseTrackRenderers"); }

    bool ASIO = false;
    std::function<void()> OnApplyDeviceBufferLength;  // an output under test takes the length
    std::vector<std::string> Calls;
    float* HostTempBuffers[4] = {};
    int32_t HostTempBufferCalls = 0;
};
