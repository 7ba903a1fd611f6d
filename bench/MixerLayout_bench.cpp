// The mixer window at 1920 x 1080 switching between two wide view modes: the whole rebuild of the
// 105 strips (layout, placing every control, the shared knob and fader pictures rendered anew,
// every strip refreshed) against placing the same controls at the same bounds alone. A switch
// must feel instant: the rebuild's absolute time is printed beside the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/tests/ControlHost.h"
#include "Units/gui/PaintLists.h"
#include "bench/RatioReporter.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MasterScopeView.h"
#include "engine/mixer/MixEngineLinks.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginLinks.h"

namespace {

constexpr int32_t FormW = 1920, FormH = 1080;

struct TMixerWindowRig {
    TMixerWindowRig()
    {
        Mixer.CreateFXTracks();
        Form = &Host.Place<TFXForm>({0, 0, FormW, FormH}, nullptr, Mixer, Links);
        Form->Show();
    }
    TRecordingMixEngineLinks EngineLinks;
    TRecordingGUIPosts Posts;
    TRecordingScopeView Scope;
    TMixResources Mix{EngineLinks, Posts, Scope};
    TPluginLinks PluginLinks;
    TPluginHosting Hosting{Mix, Posts, PluginLinks};
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Hosting, TrackLinks};
    TFXFormLinks Links;
    TControlHost Host{{0, 0, FormW, FormH}};
    TFXForm* Form = nullptr;
};

void SwitchMode(TMixerWindowRig& R, int32_t Mode)
{
    R.Mixer.Options.FXViewMode = Mode;
    R.Form->RebuildTracksPanels();
}

void BM_RebuildAfterModeSwitch(benchmark::State& State)
{
    TMixerWindowRig R;
    int32_t Mode = 3;
    const int32_t Made = R.Form->ControlsCreated;
    for (auto _ : State) {
        Mode = Mode == 3 ? 4 : 3;
        SwitchMode(R, Mode);
    }
    if (R.Form->ControlsCreated != Made && Made > 0)
        State.SkipWithError("a mode switch made controls");
}
BENCHMARK(BM_RebuildAfterModeSwitch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every control of every strip given the bounds it has in the other mode, and nothing else.
void BM_SetBoundsAlone(benchmark::State& State)
{
    TMixerWindowRig R;
    std::vector<std::pair<TControl*, TRect>> Modes[2];
    for (int32_t K = 0; K < 2; ++K) {
        SwitchMode(R, 3 + K);
        for (int32_t T = 0; T < FXTrackCount; ++T) {
            TFXTrackControls& C = R.Form->Controls(T);
            const auto Keep = [&](TControl* Control) {
                if (Control)
                    Modes[K].push_back({Control, Control->BoundsRect()});
            };
            Keep(C.BackBtn);
            Keep(C.VolSlider);
            Keep(C.PanWheel);
            Keep(C.SSWheel);
            Keep(C.RecBtn);
            Keep(C.PluginsBtn);
            Keep(C.MuteBtn);
            Keep(C.DelBtn);
            Keep(C.FlipYBtn);
            Keep(C.RevSBtn);
        }
    }
    int32_t K = 0;
    for (auto _ : State) {
        K ^= 1;
        // Painting suspended as the rebuild suspends it.
        for (int32_t Side = 0; Side < MixerDockPanels; ++Side)
            DisableAlignAndPaint(*R.Form->TracksPanel(Side).Panel);
        for (const auto& [Control, Bounds] : Modes[K])
            Control->SetBoundsRect(Bounds);
        for (int32_t Side = 0; Side < MixerDockPanels; ++Side)
            EnableAlignAndPaint(*R.Form->TracksPanel(Side).Panel);
    }
}
BENCHMARK(BM_SetBoundsAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("mixer_rebuild_after_mode_switch_vs_set_bounds", "BM_RebuildAfterModeSwitch/repeats:5_median",
                        "BM_SetBoundsAlone/repeats:5_median");
    const auto Rebuild = Reporter.Times.find("BM_RebuildAfterModeSwitch/repeats:5_median");
    if (Rebuild != Reporter.Times.end())
        std::printf("mixer rebuild after a mode switch: %.2f ms\n", Rebuild->second);
    benchmark::Shutdown();
    return 0;
}
