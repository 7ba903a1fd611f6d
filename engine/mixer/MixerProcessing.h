#pragma once
// The mixer's part of a slice: every track processed in routing order (effects with smart
// disabling and wet/dry mix, EQ with tails, levels, delay, meter, recording, sends, output
// hook), either on the mix thread or in the layers of the threading map, whose units run in
// parallel on the worker bank with the workers' own render contexts.
#include "engine/mixer/MixerTracks.h"

#include <atomic>
#include <cstdint>
#include <vector>

class TLocalRenderer;
struct TSTBTask;
struct TSTBTaskGroup;

// What the mix routine tells the mixer about the slice being processed.
struct TMixSliceInfo {
    int32_t SliceLength = 0;  // frames
    int32_t SongPos = 0;      // ticks
    bool StartsTick = false;  // the slice begins on a tick
    int32_t PlayState = 0;    // 1 playing
    int32_t RecordingState = 0;
    bool MetersShown = false;
};

struct TFXTPUnit {
    std::vector<int32_t> TrackNumT;
};

struct TFXTPLayer {
    std::vector<TFXTPUnit> Units;
    TSTBTaskGroup* Mix_TaskGroup = nullptr;
};

class TMixerProcessing {
public:
    explicit TMixerProcessing(TMixerTracks& Mixer);
    ~TMixerProcessing();
    TMixerProcessing(const TMixerProcessing&) = delete;
    TMixerProcessing& operator=(const TMixerProcessing&) = delete;

    // One track for the current slice; every track feeding it must have been processed.
    void ProcessFXTrack(TLocalRenderer& Renderer, int32_t Index);
    // Every track for the current slice, under the mixer lock; filled inserts cleared after.
    void ProcessMixerTracks();

    // Under the mixer lock, never during a slice.
    void RebuildMixerThreadingMap();
    void FreeThreadingMap();
    bool RunNextFXLayer();
    void ProcessFXUnit(TLocalRenderer& Renderer, int32_t UnitIndex);

    // Test builds run each worker task inside Guard, so that the real-time trap watches the
    // workers too.
    using TWorkerGuard = void (*)(void (*Run)(void* Arg), void* Arg);
    TWorkerGuard WorkerGuard = nullptr;

    TMixerTracks& Mixer;
    TMixSliceInfo Slice;
    std::vector<TFXTPLayer> FXLayers;
    int32_t FXLayerPos = -1;
    std::atomic<int32_t> MixJobsLeft{0};

private:
    void RunEffects(TFXTrack& T, TLocalRenderer& Renderer, bool Check);
    bool RunEQ(TFXTrack& T);
    void ApplyLevels(TFXTrack& T, const TLocalRenderer& Renderer);
    void WriteRecording(TFXTrack& T, TLocalRenderer& Renderer);
    void Send(TFXTrack& T);
    bool MayJoinLayer(const TFXTPLayer& Layer, int32_t Track) const;
    void LogThreadingMap() const;
    static void Mix_FXTaskLoop(void* Self, TSTBTask* Task);
    void RunFXTask(int32_t WorkerIndex);

    float LevelStep() const;
};
