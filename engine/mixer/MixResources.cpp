/*
 * Builds, resizes and frees what the mix routine renders with. A new sample rate or buffer length
 * passes through one setter each, which stores the value first and then brings the dependent parts
 * into line: render contexts, buffers, declickers, meters, plugins and the master monitor. The
 * main render context leads, and the workers' contexts copy its rate and get buffers of the same
 * capacity. Pools and lists are given their room ahead of time, so that a buffer can be mixed
 * without growing them.
 */
#include "engine/mixer/MixResources.h"

#include "Units/audio/AudioMeter.h"
#include "engine/mixer/VoiceTrigger.h"

#include <cmath>
#include <string>

namespace {

constexpr int32_t VoicesUpFront = 64;
constexpr int32_t TriggerQueueReserve = 1024;
constexpr int32_t AutomationClipVoiceReserve = 256;
constexpr int32_t MixJobMargin = 256;  // jobs beyond one per voice: the threaded generators
constexpr int32_t FirstSliceLength = 128;

struct TDeclickerPreset {
    TDeclickMode AttMode;
    double AttTime, AttTns;
    TDeclickMode DecMode;
    double DecTime, DecTns;
};

// The position in this table is the index into Declickers.
constexpr TDeclickerPreset DeclickerPresets[DeclickerPresetCount] = {
    {DM_None, 0, 0, DM_Fade, 10, 0},      {DM_Offset, 4, 0, DM_Filter, 10, 0},
    {DM_Offset, 4, 0, DM_Fade, 20, 0},    {DM_Fade, 20, 0, DM_Fade, 20, 0},
    {DM_Fade, 100, 0, DM_Fade, 100, 0},   {DM_Fade, 200, 5, DM_Fade, 200, 5},
};

} // namespace

TMixResources::TMixResources(TMixEngineLinks& Links, TEngineGUIPosts& GUIPosts, TMasterScopeView& Scope)
    : MainRenderer(nullptr, 0), FLinks(Links), FGUIPosts(GUIPosts), FScope(Scope)
{
}

// Does nothing when the pools were never created.
TMixResources::~TMixResources()
{
    if (TriggerQueue || ThreadBank)
        FreeVoicePools();
}

void TMixResources::CreateVoicePools()
{
    Voices = std::make_unique<TVoicePool<TMixVoice>>(VoicesUpFront);
    PLVoices = std::make_unique<TVoicePool<TPLVoice>>(VoicesUpFront);
    TriggerQueue = std::make_unique<TBufList>(int32_t(sizeof(TVoiceTrigger)), true);
    TriggerQueue->SetCapacity(TriggerQueueReserve);
    TriggerQueue->AllocBuffers(TriggerQueueReserve);
    for (auto& D : Declickers)
        D = std::make_unique<TDeclicker>();
    InitDeclickers();
    AutomationClipVoices = std::make_unique<TQuickList>();
    AutomationClipVoices->SetCapacity(AutomationClipVoiceReserve);
    ThreadBank = AcquireThreadBankGroup(0, TaskGroup, -1, 0, FLinks.MixTaskLoop());
    if (TaskGroup)
        TaskGroup->Flags = 0;  // the mix thread does not take tasks itself
    const int32_t Workers = ThreadBank ? ThreadBank->GetThreadCount() : 0;
    // Without a bank there are no workers, Renderers stays empty and the mix routine runs its jobs
    // on its own thread.
    for (int32_t I = 0; I < Workers; ++I) {
        Renderers.push_back(std::make_unique<TLocalRenderer>(&MainRenderer, SliceCapacity()));
        Renderers.back()->ReserveTempMixBuffer(MixBufferLength + SliceCapacityMargin);
    }
    MixJobs = std::make_unique<TQuickList>();
    EnsureMixJobCapacity();
}

void TMixResources::FreeVoicePools()
{
    MixJobs.reset();
    for (auto& R : Renderers)
        R.reset();
    Renderers.clear();
    if (ThreadBank)
        ReleaseThreadBankGroup(ThreadBank, TaskGroup);
    else
        FreeTaskGroup(TaskGroup);
    FLinks.ReleaseTrackRenderers();
    if (!TriggerQueue)
        return;
    Voices.reset();
    PLVoices.reset();
    TriggerQueue.reset();
    AutomationClipVoices.reset();
    for (auto& D : Declickers)
        D.reset();
}

// The list only grows here: 64 voices ask for room for 320 jobs. The mix routine adds no job
// beyond the capacity, so this must keep up with the voice pool.
void TMixResources::EnsureMixJobCapacity()
{
    const int32_t Needed = Voices->Capacity() + MixJobMargin;
    if (MixJobs->Capacity() < Needed)
        MixJobs->SetCapacity(Needed);
}

void TMixResources::TopUpVoicePools()
{
    if (!Voices)
        return;
    Voices->TopUp(MixLock);
    PLVoices->TopUp(MixLock);
    {
        // The mix thread fills and reads the job list while it holds this lock, so the list may be
        // reallocated only inside it.
        TPICriticalSectionLock Lock(MixLock);
        EnsureMixJobCapacity();
    }
    // Taking the counts and logging happen after the lock is left, so that log work does not hold
    // up the audio thread.
    const int32_t Dropped = Voices->TakeDroppedCount();
    const int32_t DroppedClips = PLVoices->TakeDroppedCount();
    if (Dropped > 0)
        FGUIPosts.AppendDebugLogLine("Voice pool full: " + std::to_string(Dropped) + " note voices not started");
    if (DroppedClips > 0)
        FGUIPosts.AppendDebugLogLine("Voice pool full: " + std::to_string(DroppedClips) +
                                     " playlist clip voices not started");
}

void TMixResources::SetMixSampleRate(int32_t Rate)
{
    // Goes first, because the workers' contexts, the declickers and the meters below take their
    // rate from MainRenderer.
    MainRenderer.SetSmpRate(Rate);
    for (auto& R : Renderers)
        R->SetSmpRate(MainRenderer.SmpRate());
    MixSampleRate = Rate;
    SetMixSmpRate(Rate);
    MixOmegaMul = 2 * M_PI / Rate;
    // At 48000 Hz the ceiling is 23950 Hz, the EQ tail 9600 samples and the smart-disable time
    // 192000 samples.
    MixFilterCeiling = Rate * 0.5 - 50;
    MasterMonitor.SetSampleRate(Rate);
    ConfigureMasterMonitor();
    EQTailSamples = Rate / 5;
    SmartDisableSamples = Rate * 4;
    FLinks.RebuildBassSynthTables();
    FLinks.UpdateDelayCompensation();
    InitDeclickers();
    SetupTrackMeters();
}

// The presets hold no rate of their own, so this runs again after each rate change. Empty slots
// are skipped, which lets the rate be set before the pools exist.
void TMixResources::InitDeclickers()
{
    for (int32_t I = 0; I < DeclickerPresetCount; ++I)
        if (Declickers[I]) {
            const TDeclickerPreset& P = DeclickerPresets[I];
            Declickers[I]->Init(P.AttMode, P.AttTime, P.AttTns, P.DecMode, P.DecTime, P.DecTns, MainRenderer);
        }
}

void TMixResources::SetupTrackMeters()
{
    for (int32_t T = 0; T < FXTrackCount; ++T)
        if (TAudioMeter* Meter = FLinks.TrackMeter(T))
            Meter->Init(9.090909, 500, 2500, MainRenderer);
}

// With Suspend the output is stopped before any buffer changes and started again only when
// buffers, monitor and plugins all have the new length. A driver is stopped and restarted only if
// ReapplyToDevice is set too.
void TMixResources::SetMixBufferLength(int32_t Length, bool ReapplyToDevice, bool Suspend)
{
    const bool ASIO = ReapplyToDevice && FLinks.IsOutputASIO();
    if (Suspend) {
        if (ASIO)
            FLinks.StopASIO();
        FLinks.SuspendAudioOutput();
    }
    MixBufferLength = Length;
    if (ReapplyToDevice)
        FLinks.ApplyDeviceBufferLength();
    // Taken from the field after the device step, at 8 bytes per stereo frame: 4096 frames make
    // 32768 bytes.
    MixBufferBytes = MixBufferLength * 8;
    // Room for the longest slice a buffer can ask for, so that growing inside a buffer only
    // re-lays pointers.
    const int32_t LongestSlice = std::max(MixBufferLength, FirstSliceLength);
    MixBlock.Reserve(LongestSlice, MixBufferBytes);
    MainRenderer.ReserveTempMixBuffer(LongestSlice + SliceCapacityMargin);
    for (auto& R : Renderers)
        R->ReserveTempMixBuffer(LongestSlice + SliceCapacityMargin);
    // Starts with room for 160 frames, 128 plus the margin; FitSlice lays the buffers out anew
    // when a longer slice comes.
    AllocMixBuffers(FirstSliceLength, true);
    ConfigureMasterMonitor();
    // Plugins are disabled while their block size changes.
    FLinks.SetNativePluginsEnabled(false);
    FLinks.UpdatePluginBlockSizes();
    FLinks.SetNativePluginsEnabled(true);
    if (Suspend) {
        if (ASIO)
            FLinks.StartASIO();
        FLinks.ResumeAudioOutput();
    }
}

void TMixResources::AllocMixBuffers(int32_t SliceLength, bool ResetMasterPos)
{
    MixBlock.Alloc(SliceLength, ResetMasterPos, MixBufferBytes);
    // SliceCapacity already answers with the value MixBlock.Alloc has just set, margin included.
    MainRenderer.AllocTempMixBuffer(SliceCapacity());
    for (auto& R : Renderers)
        R->AllocTempMixBuffer(SliceCapacity());
    // The host keeps bare pointers to the scratch buffers, so they are handed over again after
    // each allocation.
    FLinks.SetHostTempBuffers(MainRenderer.TempMixBuffer);
}

void TMixResources::ConfigureMasterMonitor()
{
    MasterMonitor.Configure(FScope, MixLock, MixBufferLength, MixSampleRate);
}
