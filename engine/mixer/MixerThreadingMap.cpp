// The threading map: layers of tracks that may run at the same time, each layer's units spread
// over the worker bank, and the slice's walk through them (or through the processing order on
// the mix thread when there is no map).
#include "engine/mixer/MixerProcessing.h"

#include "Units/audio/SoundProcs.h"
#include "Units/base/QuickThreads.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"

#include <algorithm>
#include <string>

TMixerProcessing::TMixerProcessing(TMixerTracks& SetMixer) : Mixer(SetMixer) {}

TMixerProcessing::~TMixerProcessing() { FreeThreadingMap(); }

void TMixerProcessing::FreeThreadingMap()
{
    for (int32_t T = 0; T < FXTrackCount; ++T)
        Mixer.Track(T).Renderer = &Mixer.Hosting.Mix.MainRenderer;
    for (TFXTPLayer& Layer : FXLayers)
        FreeTaskGroup(Layer.Mix_TaskGroup);
    FXLayers.clear();
}

// Refuses Track when a track already in the layer plays to the same output channel or routes into
// it, as the two could not run at the same time. A negative OutputChanNum never clashes. Only
// routes from the layer into Track are looked at, so MixProcessOrder has to put a source before
// its target.
bool TMixerProcessing::MayJoinLayer(const TFXTPLayer& Layer, int32_t Track) const
{
    const TFXTrack& E = Mixer.Tracks()[Track];
    for (const TFXTPUnit& Unit : Layer.Units)
        for (int32_t F : Unit.TrackNumT) {
            const TFXTrack& Other = Mixer.Tracks()[F];
            if (Other.OutputChanNum >= 0 && Other.OutputChanNum == E.OutputChanNum)
                return false;
            for (const TFXRouteItem& Item : Other.RouteItems)
                if (Item.TrackNum == Track)
                    return false;
        }
    return true;
}

void TMixerProcessing::RebuildMixerThreadingMap()
{
    TMixResources& Mix = Mixer.Hosting.Mix;
    TPICriticalSectionLock Lock(Mix.MixLock);
    FreeThreadingMap();
    if (!Mixer.RoutingBuilt || !Mixer.Hosting.Settings.MultithreadedMixer)
        return;
    const int32_t Workers = int32_t(Mix.Renderers.size());
    // Layers are filled greedily in processing order: the first track that may not join closes the
    // layer and opens the next. With order 3, 4, 5 and a route from 3 to 5, layer one takes 3 and
    // 4, and layer two starts at 5. An empty layer accepts any track, so each round moves A on and
    // the loop ends.
    for (int32_t A = 0; A < MixOrderLength;) {
        TFXTPLayer& Layer = FXLayers.emplace_back();
        PrepareTaskGroup(Layer.Mix_TaskGroup, std::max(Workers, 1), 0, {&Mix_FXTaskLoop, this});
        for (; A < MixOrderLength; ++A) {
            const int32_t E = Mixer.MixProcessOrder[A];
            if (!MayJoinLayer(Layer, E))
                break;
            // A track that wants no unit of its own is appended to the last unit, where one worker
            // runs the tracks in order. The first track of a layer opens a unit in any case, so
            // back() is valid.
            if (Layer.Units.empty() || Mixer.FXTrackWantsUnit(E))
                Layer.Units.emplace_back();
            Layer.Units.back().TrackNumT.push_back(E);
        }
    }
    LogThreadingMap();
}

void TMixerProcessing::LogThreadingMap() const
{
    std::string Text = "Mixer threading map rebuilt: " + std::to_string(FXLayers.size()) + " layer(s)";
    for (size_t L = 0; L < FXLayers.size(); ++L) {
        const std::vector<TFXTPUnit>& Units = FXLayers[L].Units;
        Text += "\r   Layer " + std::to_string(L + 1) + ": " + std::to_string(Units.size()) + " unit(s)";
        for (size_t U = 0; U < Units.size(); ++U) {
            Text += "\r      Unit " + std::to_string(U + 1) + ": track(s) ";
            for (size_t K = 0; K < Units[U].TrackNumT.size(); ++K)
                Text += (K ? "," : "") + std::to_string(Units[U].TrackNumT[K]);
        }
    }
    Mixer.Hosting.Posts.AppendDebugLogLine(Text + "\r---");
}

void TMixerProcessing::ProcessMixerTracks()
{
    if (!FXLayers.empty()) {
        FXLayerPos = -1;
        while (RunNextFXLayer()) {
        }
    } else {
        for (int32_t Track : Mixer.MixProcessOrder)
            ProcessFXTrack(Mixer.Hosting.Mix.MainRenderer, Track);
    }
    // Runs once all tracks are done. Only buffers marked Filled are cleared, and track 0 is left
    // out.
    for (int32_t T = 1; T <= LastInsertFXTrack; ++T) {
        TFXTrack& Tr = Mixer.Track(T);
        if (Tr.Filled) {
            ClearStereoBuffer(Tr.Buffer(), Slice.SliceLength);
            Tr.Filled = false;
        }
    }
}

bool TMixerProcessing::RunNextFXLayer()
{
    if (++FXLayerPos >= int32_t(FXLayers.size()))
        return false;
    TFXTPLayer& Layer = FXLayers[size_t(FXLayerPos)];
    TMixResources& Mix = Mixer.Hosting.Mix;
    const int32_t Units = int32_t(Layer.Units.size());
    // Has to be set before the group starts, because the tasks draw their unit numbers from it.
    // The next call resets it and moves FXLayerPos, so RunTaskGroup must not return until the
    // layer is done.
    MixJobsLeft.store(Units, std::memory_order_relaxed);
    if (!Mix.ThreadBank || Mix.Renderers.empty()) {
        RunFXTask(-1);
        return true;
    }
    // Three units on eight renderers need three tasks; twelve units run on eight tasks, which loop
    // for the rest.
    Layer.Mix_TaskGroup->Count = std::min(int32_t(Mix.Renderers.size()), Units);
    Mix.ThreadBank->RunTaskGroup(Layer.Mix_TaskGroup);
    return true;
}

void TMixerProcessing::ProcessFXUnit(TLocalRenderer& Renderer, int32_t UnitIndex)
{
    for (int32_t Track : FXLayers[size_t(FXLayerPos)].Units[size_t(UnitIndex)].TrackNumT)
        ProcessFXTrack(Renderer, Track);
}

void TMixerProcessing::Mix_FXTaskLoop(void* Data, TSTBTask* Task)
{
    auto* Self = static_cast<TMixerProcessing*>(Data);
    struct TRun {
        TMixerProcessing* Self;
        int32_t Worker;
    } Run{Self, int32_t(Task->Tag)};
    auto Body = [](void* Arg) {
        auto* R = static_cast<TRun*>(Arg);
        R->Self->RunFXTask(R->Worker);
    };
    if (Self->WorkerGuard)
        Self->WorkerGuard(Body, &Run);
    else
        Body(&Run);
}

// Worker -1: the mix thread itself, when there is no bank.
void TMixerProcessing::RunFXTask(int32_t WorkerIndex)
{
    TMixResources& Mix = Mixer.Hosting.Mix;
    TLocalRenderer& Renderer = WorkerIndex < 0 ? Mix.MainRenderer : *Mix.Renderers[size_t(WorkerIndex)];
    // fetch_sub returns the old count, so three units are handed out as 2, 1, 0, each number to
    // one worker only. A worker that gets a negative number finds nothing left and stops.
    for (int32_t U; (U = MixJobsLeft.fetch_sub(1, std::memory_order_acq_rel) - 1) >= 0;)
        ProcessFXUnit(Renderer, U);
}
