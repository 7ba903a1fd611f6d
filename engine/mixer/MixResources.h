#pragma once
// The engine's mixing resources: the mixer lock, the mixing rate with the constants derived
// from it, the output buffer length with the mix block of all mixer tracks, and the pools the
// mix routine works with (voices, the trigger queue, declicker presets, the worker task group
// with one render context per worker, the job list). One object per engine; tests make their own.
#include "Units/base/QuickLists.h"
#include "Units/base/QuickThreads.h"
#include "engine/mixer/Declicker.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/LocalRenderer.h"
#include "engine/mixer/MasterMonitor.h"
#include "engine/mixer/MixBlock.h"
#include "engine/mixer/MixEngineLinks.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/PLVoice.h"
#include "engine/mixer/VoicePool.h"
#include "platform/win/PICriticalSection.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int32_t DeclickerPresetCount = 6;

class TMixResources {
public:
    TMixResources(TMixEngineLinks& Links, TEngineGUIPosts& GUIPosts, TMasterScopeView& Scope);
    ~TMixResources();
    TMixResources(const TMixResources&) = delete;
    TMixResources& operator=(const TMixResources&) = delete;

    // Every edit of state the audio thread reads happens inside; the output threads hold it
    // for each buffer. Reentrant.
    void EnterMixLock() { MixLock.Enter(); }
    void LeaveMixLock() { MixLock.Leave(); }

    // Once at start-up, after the main render context exists, and once at shut-down.
    void CreateVoicePools();
    void FreeVoicePools();
    // Not on the audio thread (the GUI refresh): makes voices ahead before the spare ones run
    // out, and logs starts that found none.
    void TopUpVoicePools();

    // With the output closed or suspended.
    void SetMixSampleRate(int32_t Rate);
    void SetMixBufferLength(int32_t Length, bool ReapplyToDevice, bool Suspend);
    // Lays the mix block out for slices of SliceLength + 32 frames. On the audio thread inside
    // a buffer (ResetMasterPos false) for slices up to MixBufferLength it allocates nothing.
    void AllocMixBuffers(int32_t SliceLength, bool ResetMasterPos);
    // Inside a buffer: grows the mix buffers when a slice longer than their capacity comes.
    void FitSlice(int32_t SliceLength)
    {
        if (SliceLength > SliceCapacity())
            AllocMixBuffers(SliceLength, false);
    }
    void ConfigureMasterMonitor();

    int32_t SliceCapacity() const { return MixBlock.SliceCapacity(); }

    TPICriticalSection MixLock;

    int32_t MixSampleRate = 44100;
    double MixOmegaMul = 2 * M_PI / 44100;  // 2 pi / rate
    double MixFilterCeiling = 22000;        // rate x 0.5 - 50 Hz
    int32_t EQTailSamples = 44100 / 5;      // a track with an active EQ band keeps processing this long
    int32_t SmartDisableSamples = 44100 * 4;  // silence before a smart-disabled effect is skipped

    int32_t MixBufferLength = 4096;  // stereo frames
    int32_t MixBufferBytes = 4096 * 8;
    TMixBlock MixBlock;

    TLocalRenderer MainRenderer;  // the mix thread's
    std::vector<std::unique_ptr<TLocalRenderer>> Renderers;  // one per worker of the bank

    std::unique_ptr<TVoicePool<TMixVoice>> Voices;
    std::unique_ptr<TVoicePool<TPLVoice>> PLVoices;
    std::unique_ptr<TBufList> TriggerQueue;
    // An audio device is open or a render runs: notes queue only then. The output sets it on
    // the GUI thread while no output thread runs.
    std::atomic<bool> OutputOpen{false};
    std::unique_ptr<TDeclicker> Declickers[DeclickerPresetCount];
    std::unique_ptr<TQuickList> AutomationClipVoices;
    TSharedThreadBank* ThreadBank = nullptr;
    TSTBTaskGroup* TaskGroup = nullptr;
    std::unique_ptr<TQuickList> MixJobs;

    TMasterMonitor MasterMonitor;

private:
    void InitDeclickers();
    void SetupTrackMeters();
    void EnsureMixJobCapacity();

    TMixEngineLinks& FLinks;
    TEngineGUIPosts& FGUIPosts;
    TMasterScopeView& FScope;
};
