#pragma once
// The one monitor of the master output that feeds the main window's scope, with the engine's
// scope sample and the spectrum window buffers.
#include "engine/mixer/MasterScopeView.h"
#include "engine/mixer/WAVMonitor.h"

#include <atomic>
#include <memory>
#include <vector>

class TMasterMonitor {
public:
    // Creates, sizes or removes the monitor for the scope's mode, size and zoom, under the
    // mixer lock so that no buffer is fed meanwhile.
    void Configure(TMasterScopeView& Scope, TPICriticalSection& MixLock, int32_t MixBufferLength,
                   int32_t SampleRate);
    void SetSampleRate(int32_t Rate) { ScopeSample.SetSmpRate(Rate, IP_None); }

    std::unique_ptr<TWAVMonitor> Monitor;  // nullptr while the scope is off
    std::atomic<bool> Enabled{false};
    std::atomic<bool> DataReady{false};    // set by the audio side when a block is complete
    TWAVSample ScopeSample;                // what the scope shows, filled from the monitor's output
    std::vector<float> SpecWindow, SpecBuffer;

private:
    void ConfigureSpectrum(TMasterScopeView& Scope, int32_t M);
    void ConfigureWaveform(TMasterScopeView& Scope, int32_t MixBufferLength, int32_t SampleRate);
};
