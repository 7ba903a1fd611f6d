#pragma once
// The one audio output device of the engine: the device list the settings window offers,
// opening, closing, releasing and taking back the chosen device, nested suspends around
// reconfiguration, the device's buffer length, and the per-buffer services every output path
// shares (output position and its wrap, time stamp, load measurement with the safe-overload
// priority drop, the master monitor feed, underruns, the main-volume ramp).
#include "engine/mixer/AudioOutputLinks.h"
#include "engine/mixer/DSOutput.h"
#include "engine/mixer/MixerThread.h"
#include "engine/mixer/OutputLoadTotals.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class TEngineGUIPosts;
class TMixResources;
class TMixRoutine;

enum : int32_t {
    OutputKind_Rendering = -2,
    OutputKind_None = -1,
    OutputKind_DirectSound = 0,
    OutputKind_ASIO = 1,
    OutputKind_Plugin = 2,
};

// Underrun counts are shown through this refresh kind.
constexpr int32_t UnderrunRefreshKind = 1;
// From this mix position on every sample position moves back by MixPosWrapShift at once. The
// shift is a whole multiple of 16 so that tick positions keep the fraction their rounding (to
// even, and to multiples of 8) depends on.
constexpr int32_t MixPosWrap = 2141723647;
constexpr int32_t MixPosWrapShift = 2141723632;

struct TOutputInfo {
    std::string Name;
    int32_t OutputType = OutputKind_None;
    TGUID GUID;  // the simple output's device (all zero: the default one) or the ASIO driver
    int32_t Index = 0, DefaultIn = 0, DefaultOut = 0;
};

// An item of a device box; texts starting with "-" are headers and separators.
struct TOutputBoxItem {
    std::string Text;
    std::string Hint;
};

class TAudioOutput {
public:
    TAudioOutput(TMixResources& Mix, TMixRoutine& Routine, TAudioOutputLinks& Links, TEngineGUIPosts& Posts);
    ~TAudioOutput();
    TAudioOutput(const TAudioOutput&) = delete;
    TAudioOutput& operator=(const TAudioOutput&) = delete;

    // GUI thread.
    void EnumerateAudioDevices();
    // Selects the entry for the settings box's item Index (headers do not count).
    void SelectAudioDevice(int32_t Index) { SelectedAudioDevice = Index; }
    void OpenAudioDevice();
    void CloseAudioDevice();
    void ReleaseAudioDevice();
    void ReacquireAudioDevice();
    // Nestable; the mixer lock is held from suspend to resume.
    void SuspendAudioOutput();
    void ResumeAudioOutput();
    void ApplyDeviceBufferLength(bool KeepBuffers);
    void UpdatePlaybackTrackingMode();
    int32_t GetUnderrunCount() const { return UnderrunCount.load(std::memory_order_acquire); }
    void ResetUnderrunCount();
    void ReadLoadTotals(int64_t& Period, int64_t& Busy) const { FLoadTotals.Read(Period, Busy); }

    // Output thread, inside the mixer lock.
    void WrapMixPositions();
    void BeginCPUMeasure();
    void EndCPUMeasure();
    void FeedMasterMonitor(int32_t Length, int32_t ClipBits);
    void CountUnderrun();
    // Just before the lock: the output position at the buffer's start and the time.
    void StampOutput();
    // The same with the time a driver gives.
    void StampOutputAt(uint32_t TimeMS);
    // The master gain ramp of the slice: started by the mix routine, applied to the master and
    // to every other output pair, each over the same frames.
    void StartMainVolumeRamp(float Goal, int32_t SliceLength);
    void ApplyMainVolumeRamp(float* Buffer);
    // Inside the mixer lock, where sound starts afresh (a render, playback from a stop): the
    // main output's and every mixer track's gains stand at their set values, so that nothing
    // fades in from what the last run left.
    void SnapGainRamps();
    // The kind, and with it whether live and song notes may queue.
    void SetOutputDeviceKind(int32_t Kind);

    TMixResources& Mix;
    TMixRoutine& Routine;
    TAudioOutputLinks& Links;
    TEngineGUIPosts& Posts;

    std::vector<TOutputInfo> AudioDeviceList;
    std::vector<TOutputBoxItem> DeviceBoxItems;  // the settings window's device box
    int32_t SelectedAudioDevice = -1;            // index into AudioDeviceList
    int32_t OutputDeviceKind = OutputKind_None;
    int32_t OutputSuspendCount = 0;
    // Read by a driver's callback while the mixer thread renders.
    std::atomic<int32_t> OutputPos{0};
    // Low half the output position at the latest buffer's start, high half the time in ms.
    std::atomic<uint64_t> OutputTimeStamp{0};
    std::atomic<int32_t> PlaybackTrackingMode{-1};

    // The mixer window's output and input boxes.
    std::vector<TOutputBoxItem> MixOutItems, MixInItems;
    bool MixInEnabled = false;
    std::string MixInHint;

    // Load measurement: the enable value (negative: off), the counter readings, the load.
    int32_t CPUMeasureEnable = 0;
    int64_t PrevStartCount = 0, StartCount = 0, EndCount = 0;
    float MixerLoad = 0;
    std::atomic<TThreadPriority> MixerThreadPriority{TThreadPriority::tpTimeCritical};
    TThreadPriority MixerPrioritySetting = TThreadPriority::tpTimeCritical;
    float SafeOverloadThreshold = 0.95f;  // 1000 with safe overloads off

    std::atomic<int32_t> UnderrunCount{0};

    TDSOutput DS{*this};

private:
    void AppendNoneItems();
    bool OpenSelected(const TOutputInfo& Device, std::string& ErrorText);

    TOutputLoadTotals FLoadTotals;
    float FRampStart = 1.0f, FRampStep = 0, FRampGoal = 1.0f;
    int32_t FRampLength = 0;
};
