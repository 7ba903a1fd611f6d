// The mixer window at 2560 x 1440 in the first compact mode with all 105 strips shown and every
// meter moving (a sine level per track): one refresh is UpdateMixerControls, the paint of the
// meters that moved and the present. Against cairo drawing the same 210 bars from the same two
// image parts into an ARGB32 surface. Also a full repaint of the window, and the refresh on an
// Xvfb of its own through the desktop backend, its presents a second against the headless ones.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "Units/controls/tests/ControlHost.h"
#include "Units/gui/DIBmp.h"
#include "bench/RatioReporter.h"
#include "bench/XvfbServer.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MasterScopeView.h"
#include "engine/mixer/MixEngineLinks.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginLinks.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowBackend.h"
#include "platform/x11/GdkBackend.h"

namespace {

// Measures how fast the mixer window can refresh its moving meters, with cairo drawing the same
// bars as the reference. Every benchmark builds its own TMeterBenchRig; MoveLevels feeds it new
// levels, UpdateMixerControls picks them up, and PumpMessages lets the window paint. RunRefreshes
// serves both the headless and the desktop run and leaves its wall-clock rate in a global.
// RunOnDesktop comes last, because it replaces the registered benchmarks and compares its rate
// with the headless one already stored.
constexpr int32_t FormW = 2560, FormH = 1440;

// Dispatches until no message is left. Painting happens in here, so a timed loop that only
// invalidated would leave the drawing out.
void PumpMessages()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

struct TMeterBenchRig {
    TMeterBenchRig()
    {
        Mixer.CreateFXTracks();
        Mixer.Options.FXViewMode = 0;
        Mixer.Options.ShowSharedPanel = false;
        Form = &Host.Place<TFXForm>({0, 0, FormW, FormH}, nullptr, Mixer, Links);
        Form->Show();
        PumpMessages();
    }
    // The audio side's levels for frame F: every track on its own sine.
    void MoveLevels(int32_t F)
    {
        for (int32_t T = 0; T < FXTrackCount; ++T) {
            TAudioMeter& M = Mixer.Track(T).AudioMeter;
            // Levels swing between 0.1 and 1.1, with neighbouring tracks 0.3 radians apart. Track
            // 0 has 0.6 at frame 0 and about 0.635 at frame 1; the second channel gets nine tenths
            // of that.
            const float L = 0.6f + 0.5f * std::sin(0.07f * float(F) + 0.3f * float(T));
            M.BlockPH[0] = L;
            M.BlockPH[1] = L * 0.9f;
            M.BlockPH[2] = M.BlockPH[3] = 1.05f;
        }
    }
    int32_t Shown() const
    {
        int32_t Count = 0;
        for (int32_t T = 0; T < FXTrackCount; ++T) {
            const TMixerTrackBtn* S = Form->Controls(T).BackBtn;
            // Counts a strip only if it has a parent and lies wholly between the parent's left and
            // right edges. In a parent 2000 wide, a strip 40 wide counts at 1960 but not at 1961.
            // A missing button adds 0.
            Count += S && S->Parent() && S->Left() >= 0 && S->Left() + S->Width() <= S->Parent()->Width();
        }
        return Count;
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

// Null during the headless run. RunOnDesktop points it at the backend before giving up ownership,
// and clears it once another backend is in place.
gdkdesk::TGdkBackend* Desktop = nullptr;
// Refreshes a wall-clock second, headless and on the desktop.
double HeadlessRate = 0, DesktopRate = 0;

// Rate is overwritten on each call, so after several repetitions it holds the last one's value.
void RunRefreshes(benchmark::State& State, double& Rate)
{
    TMeterBenchRig R;
    int32_t Frame = 0;
    // Taken after the rig is built, so invalidations from its setup don't count towards the check
    // below.
    const int32_t Before = R.Form->MeterInvalidations;
    const auto Start = std::chrono::steady_clock::now();
    for (auto _ : State) {
        R.MoveLevels(++Frame);
        R.Form->UpdateMixerControls();
        PumpMessages();
        // Inside the timed loop, so on the desktop the settling counts towards each refresh.
        if (Desktop)
            Desktop->Settle();
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    Rate = Seconds > 0 ? double(State.iterations()) / Seconds : 0;
    // Guards against timing refreshes that draw little. With 105 tracks and 10 iterations, fewer
    // than 1000 meter invalidations make the run an error; the margin of 5 allows for a few meters
    // that don't move.
    if (R.Form->MeterInvalidations - Before < int32_t(State.iterations()) * (FXTrackCount - 5))
        State.SkipWithError("not every meter moved");
    State.counters["refreshes/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["strips shown"] = R.Shown();
}

void BM_MixerMeterRefresh(benchmark::State& State) { RunRefreshes(State, HeadlessRate); }
BENCHMARK(BM_MixerMeterRefresh)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MixerMeterRefreshDesktop(benchmark::State& State) { RunRefreshes(State, DesktopRate); }

// Invalidates the whole form each time and leaves the levels alone, so this is the cost of drawing
// everything and not just what changed.
void BM_MixerFullRepaint(benchmark::State& State)
{
    TMeterBenchRig R;
    for (auto _ : State) {
        R.Form->Invalidate();
        PumpMessages();
    }
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerFullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same bars at the same places: for each bar the unlit part down to the level, the lit part
// below it, both from the window's own meter images.
void BM_CairoMeterBars(benchmark::State& State)
{
    TMeterBenchRig R;
    TDIB& Images = *R.Form->Meters().FXMeterIL[NormalMeter];
    // W is the width of one strip's meter and Q that of one of its two channel bars. The image
    // holds the unlit meter in its first W columns and the lit one in the next W.
    const int32_t W = R.Form->Meters().MeterWidth[NormalMeter], H = Images.Height(), Q = W / 2;
    struct TPlace {
        double X, Y;
        int32_t Track;
    };
    std::vector<TPlace> Meters;
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        TMixerTrackBtn* S = R.Form->Controls(T).BackBtn;
        if (!S || !S->Parent() || T == CurrentFXTrackView)
            continue;
        // The button sits inside a parent, so its meter's corner goes through screen coordinates
        // to reach the form's own. This is done once, outside the timed loop.
        const TPoint At = R.Form->ScreenToClient(S->ClientToScreen({R.Form->Controls(T).MeterR.Left, R.Form->Controls(T).MeterR.Top}));
        Meters.push_back({double(At.X), double(At.Y), T});
    }
    // Cairo draws straight from the bitmap's memory without copying it, so this surface has to be
    // destroyed while the rig still lives.
    cairo_surface_t* Parts = cairo_image_surface_create_for_data(Images.ImagePBits(), CAIRO_FORMAT_ARGB32,
                                                                 Images.Width(), H, int(Images.Stride()));
    cairo_surface_t* Window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FormW, FormH);
    cairo_t* Cr = cairo_create(Window);
    int32_t Frame = 0;
    for (auto _ : State) {
        R.MoveLevels(++Frame);
        for (const TPlace& M : Meters)
            for (int32_t C = 0; C < 2; ++C) {
                const float Level = R.Mixer.Track(M.Track).AudioMeter.BlockPH[C];
                // The number of unlit rows, kept within 0 and H so that neither rectangle gets a
                // negative height. With H = 100, a Y of 37.2 gives 38 unlit rows and 62 lit ones;
                // a Y below 0 lights the whole bar.
                const double Top = std::clamp(std::ceil(double(R.Form->Meters().MeterLevelToY(NormalMeter, Level))), 0.0, double(H));
                const double X = M.X + C * Q;
                // The source offset is where the image's left edge lands. With W = 10 and Q = 5,
                // the second bar starts at M.X + 5 and the image at M.X, so columns 5 to 9 show.
                cairo_set_source_surface(Cr, Parts, X - C * Q, M.Y);
                cairo_rectangle(Cr, X, M.Y, Q, Top);
                cairo_fill(Cr);
                // Moving the image another W to the left brings up the lit half: in the same
                // example, columns 15 to 19.
                cairo_set_source_surface(Cr, Parts, X - W - C * Q, M.Y);
                cairo_rectangle(Cr, X, M.Y + Top, Q, H - Top);
                cairo_fill(Cr);
            }
        cairo_surface_flush(Window);
    }
    cairo_destroy(Cr);
    cairo_surface_destroy(Window);
    cairo_surface_destroy(Parts);
    State.counters["bars"] = double(2 * Meters.size());
}
BENCHMARK(BM_CairoMeterBars)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

// The refresh again on an Xvfb of the window's size through the desktop backend.
void RunOnDesktop()
{
    std::string Name, Failure;
    const pid_t Server = StartXvfbServer(Name, "2560x1440x24");
    // An empty name means that no server came up; the headless results are already printed by
    // then.
    if (Name.empty()) {
        std::printf("no Xvfb: the desktop refresh needs an X server of its own\n");
        return;
    }
    // Set before the backend opens, so that it connects to the new server; without
    // WAYLAND_DISPLAY, GDK isn't drawn to a running Wayland session.
    setenv("DISPLAY", Name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    if (std::unique_ptr<gdkdesk::TGdkBackend> Backend = gdkdesk::TGdkBackend::Open(Failure)) {
        Desktop = Backend.get();
        SetWindowBackend(std::move(Backend));
        // Otherwise the next run would repeat the headless benchmarks too.
        benchmark::ClearRegisteredBenchmarks();
        // Registered here and not by the macro, since it needs the desktop backend in place.
        // Wall-clock time decides its iterations, as part of the work is done in the server's
        // process.
        benchmark::RegisterBenchmark("BM_MixerMeterRefreshDesktop", BM_MixerMeterRefreshDesktop)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RunSpecifiedBenchmarks();
        // The headless backend goes in before the server is stopped, so no window work is directed
        // at a display that is gone.
        SetWindowBackend(std::make_unique<THeadlessBackend>());
        Desktop = nullptr;
        std::printf("presents/s: desktop %.0f, headless %.0f\n", DesktopRate, HeadlessRate);
        // The headless rate stays 0 if a filter on the command line left that benchmark out.
        if (HeadlessRate > 0)
            std::printf("ratio mixer_meter_desktop_vs_headless_presents: %.2f\n", DesktopRate / HeadlessRate);
    } else {
        std::printf("the desktop backend could not open %s: %s\n", Name.c_str(), Failure.c_str());
    }
    kill(Server, SIGTERM);
    // Collects the ended child process so that it doesn't remain as a zombie.
    waitpid(Server, nullptr, 0);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("mixer_meter_refresh_vs_cairo_bars", "BM_MixerMeterRefresh/repeats:5_median",
                        "BM_CairoMeterBars/repeats:5_median");
    // Milliseconds: a second over a refresh's and a full repaint's time.
    Reporter.Times["one second"] = 1000;
    // Dividing 1000 ms by the median time turns it into a rate: 4 ms a refresh gives 250 a second.
    Reporter.PrintRatio("mixer_meter_refreshes_per_second", "one second", "BM_MixerMeterRefresh/repeats:5_median", 0);
    Reporter.PrintRatio("mixer_full_repaints_per_second", "one second", "BM_MixerFullRepaint/repeats:5_median", 0);
    RunOnDesktop();
    benchmark::Shutdown();
    return 0;
}
