#pragma once
// The main window's refresh, once a frame on the shared animation clock: the visual message
// queue drained, the refresh kinds performed, the activity lamps of channels, patterns and
// playlist tracks decayed, the meters paced. GUI thread only.
#include <atomic>
#include <cstdint>
#include <functional>

#include "Units/base/QuickLists.h"

class TControl;
class TEngineObjects;
class TGUIRefreshLinks;
class TMainWindowOps;
class TVisualUpdates;
struct TActivity;

class TGUIRefresh {
public:
    TGUIRefresh(TEngineObjects& Engine, TVisualUpdates& Updates, TMainWindowOps& Ops, TGUIRefreshLinks& Links);
    ~TGUIRefresh();
    TGUIRefresh(const TGUIRefresh&) = delete;
    TGUIRefresh& operator=(const TGUIRefresh&) = delete;

    void HandleVisualUpdate(int32_t Kind);
    // Kinds 8 and 9: false for state -1.
    bool ApplyRequestedPlayState(int32_t State);
    void ProcessVisMsg();
    void VisualTimerTimer();
    // Connected to the shared animation clock while On and the window is not closing.
    void EnableVisualTimer(bool On);

    // Frame interval in ms: the thresholds and the lamp decay follow it.
    void SetFrameInterval(int32_t IntervalMS);
    // The CPU meter's speed in units of 48 ms; a hidden CPU bar stops the meters.
    void SetCPUMeterSpeed(int32_t Units) { CPUMeterSpeed = Units; }
    void SetCPUBarVisible(bool Visible) { MeterCountdown = Visible ? 0 : -1; }

    // The main window's parts the frame drives: the meters when their countdown expires, the
    // hint bar's fade each frame with the frame interval.
    std::function<void()> OnMeterUpdate;
    std::function<void(int32_t IntervalMS)> OnFrame;

    // While playing, the song tick heard; while counting in, the beat of the count-in (-n .. -1)
    // the time display shows in TimeLabel.
    int32_t SongTick = 0;
    int32_t CountInBeat = 0;
    TControl* TimeLabel = nullptr;
    // -1 fast refresh off; else 1 asks the idle handler to make the compositor present a frame.
    int32_t FastRefreshRequest = -1;

    bool ShuttingDown = false;
    int32_t BusyThreshold = 3, SlowStepReload = 16;
    float Decay = 0.08f;
    int32_t CPUMeterSpeed = 20;
    int32_t MeterCountdown = 0;
    bool Busy = false;
    TQuickList PatternLamps, TrackLamps;

    // The main window's MIDI LEDs; the input LED goes dark when its countdown of frames runs
    // out, the sync LED follows the sync state (-1 none yet), which the MIDI clock thread writes.
    TControl* MIDIInputLED = nullptr;
    TControl* MIDISyncLED = nullptr;
    int32_t MIDIInputLEDCountdown = 0;
    // The input LED shows State (1 not handled, 2 first chance, 3 last chance) for 144 ms.
    void LightMIDIInput(int32_t State);
    std::atomic<int32_t>& SyncState;
    // The MIDI clock's beat state; the controller devices hear of each change.
    std::atomic<int32_t>& BeatState;

private:
    void ShowPlayPosition();
    void ShowCountIn();
    void DecayLamps(TQuickList& Lamps, bool Patterns);
    void UpdateMIDIIndicators();
    void LightLamp(TQuickList& Lamps, TActivity& Activity, intptr_t Index);
    static void TimerCallback(void* Self);

    TEngineObjects& Engine;
    TVisualUpdates& Updates;
    TMainWindowOps& Ops;
    TGUIRefreshLinks& Links;
    int32_t FrameInterval = 16;
    int32_t FrameCounter = 0;
    int32_t SlowStepCountdown = 0;
    int32_t ShownBeatState = 0;
};

// One lamp step: towards Level by at most Decay; true when the drawn level changed.
bool DecayActivity(TActivity& Activity, float Decay);
