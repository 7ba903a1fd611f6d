// The channel rack window of 100 channels in interactive mode on a 1920 x 1080 display: the steps
// scrolled by one (TimeScrollerChange repaints every grid, the window paints and presents),
// against cairo blitting the same visible step images into an ARGB32 surface of the form's
// size. Then RearrangeChannels of 500 channels against SetBounds of the same controls alone.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/NumB.h"
#include "Units/controls/tests/ControlHost.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/tests/FakeSkinImageWindows.h"
#include "bench/RatioReporter.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SSGrid.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/channels/tests/RackWindowModel.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"
#include "testing/ScopedOverride.h"

namespace {

// Measures the rack form with two pairs of benchmarks, and main prints the ratio of each pair's
// median CPU times. TRackBench builds a new rack and form for every benchmark call, outside the
// timed loop. The scrolling run drives the form through its time scroller and the message queue,
// while its cairo counterpart only reads the form's layout and draws to a surface of its own. The
// other pair lets the form lay out 500 rows, then replays the resulting bounds control by control.
constexpr int32_t ScreenW = 1920, ScreenH = 1080, PatternSteps = 256;

// Returns as soon as the queue is empty, without waiting, so the paints it dispatches count in the
// time of the loop that calls it.
void PumpMessages()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

// A rack of Channels channels in a window filling the display; with Steps every other step set.
struct TRackBench {
    TRackBench(int32_t Channels, bool Steps)
    {
        Skin.Cell = {16, 30};
        BuildStepButtonImages();
        M.Patterns.Pattern(M.SongRig.Song.CurPatNum).SSLength = PatternSteps;
        M.Patterns.Pattern(M.SongRig.Song.CurPatNum).PatLength = PatternSteps * M.SongRig.Song.TicksPerStep;
        // The model may hold channels already, so this tops it up to the requested count instead
        // of adding that many.
        while (M.Rack.ChanList.Count() < Channels)
            M.Add();
        M.Rack.RebuildFilteredChanList();
        // Steps false ends the loop at once. Otherwise bits 0, 2, up to 254 are set, 128 in each
        // channel.
        for (int32_t C = 0; C < Channels && Steps; ++C)
            for (int32_t S = 0; S < PatternSteps; S += 2)
                M.Steps.PRSetBit(*M.Rack.ChanList.GetChannel(C), S, 1);
        Form = new TStepSeqForm(&Host.Form(), &Host.Form(), {M.Rack, M.Patterns, M.Steps, M.StepLinks, Main});
        Form->Show();
        PumpMessages();
        Form->AdjustControlPositions();
        // The limits are cleared before the bounds are set so that they cannot hold the form below
        // the display's size. The same pair follows RearrangeChannels, so that the layout pass
        // does not decide the final size.
        Form->SetMinMax({0, 0, 0, 0});
        Form->SetBounds(0, 0, ScreenW, ScreenH);
        // Reads the client width, so it must follow SetBounds. A step that fits only in part is
        // dropped: 1610 free pixels at 20 a step give 80.
        Form->SetnStepsShown((Form->ClientWidth() - Form->RackLeftWidth - 2 * Form->GridMargin) / Form->BaseStepWidth);
        Form->RearrangeChannels(false);
        Form->SetMinMax({0, 0, 0, 0});
        Form->SetBounds(0, 0, ScreenW, ScreenH);
        // Paints left over from the setup are done here, not in the first timed iteration.
        PumpMessages();
    }
    // The form goes first, while the model, Main and the host window it was created with still
    // exist.
    ~TRackBench() { delete Form; }

    // Declared before SkinScope: members are destroyed in reverse order, so the override ends
    // while Skin is still alive.
    TFakeSkinImageWindows Skin;
    vntest::TScopedOverride<TSkinImageWindows*> SkinScope{SkinImageWindows, &Skin};
    TRackModel M;
    TRecordingRackMain Main;
    TControlHost Host{{0, 0, ScreenW, ScreenH}};
    TStepSeqForm* Form = nullptr;
};

void BM_RackScrollSteps(benchmark::State& State)
{
    TRackBench B(100, true);
    TNumBar& Scroller = *B.Form->TimeScroller;
    int32_t Shown = 0;
    for (auto _ : State) {
        // Wraps to 0 after the last position, so each iteration moves the scroller as long as Max
        // is above 0.
        B.Form->MoveTimeScroller(Scroller.Position() < Scroller.Max() ? Scroller.Position() + 1 : 0);
        PumpMessages();
        ++Shown;
    }
    TRect Due{};
    // A pending update rectangle means the last scroll was not painted, and a differing first step
    // means the rack did not follow. In both cases the timing is rejected.
    if (Shown == 0 || GetUpdateRect(B.Host.Form().Handle(), &Due, false) ||
        B.M.Rack.StepView.FirstStepShown != Scroller.Position())
        State.SkipWithError("the steps did not follow the scroller");
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["steps shown"] = double(B.M.Rack.StepView.nStepsShown);
}
BENCHMARK(BM_RackScrollSteps)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CairoVisibleStepBlits(benchmark::State& State)
{
    TRackBench B(100, true); // the same images, rows and visible steps
    TDIBmp& Strip = *StepButtonStrip;
    // The strip holds six images side by side, so one image is a sixth of its width.
    const int32_t W = Strip.Width() / 6, H = Strip.Height();
    const int32_t Steps = B.M.Rack.StepView.nStepsShown, Step = B.Form->Layout.StepWidth;
    const TRect Back = B.Form->BackWP->GetClientRect();
    std::vector<TPoint> Grids;
    // Keeps the rows that start above the bottom of the back panel, including one cut off by it.
    for (int32_t C = 0; C < B.M.Rack.ChanList.Count(); ++C) {
        const TSSGrid& G = *B.Form->RowOf(*B.M.Rack.ChanList.GetChannel(C))->Grid;
        if (G.Top() < Back.Bottom)
            Grids.push_back({G.Left(), G.Top()});
    }
    // Cairo uses the strip's pixels in place without copying them, so the strip must outlive this
    // surface.
    cairo_surface_t* Images = cairo_image_surface_create_for_data(Strip.ImagePBits(), CAIRO_FORMAT_ARGB32,
                                                                  Strip.Width(), H, int(Strip.Stride()));
    cairo_surface_t* Form = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ScreenW, ScreenH);
    cairo_t* Cr = cairo_create(Form);
    int32_t First = 0;
    for (auto _ : State) {
        // Keeps every position inside the pattern, and needs fewer than 256 shown steps. With 80
        // shown, First runs from 0 to 175 and the last position drawn is 175 + 79 = 254.
        First = (First + 1) % (PatternSteps - Steps);
        for (const TPoint& G : Grids)
            for (int32_t S = 0; S < Steps; ++S) {
                // Even positions take the images from 2 on, matching the steps TRackBench sets,
                // and every second group of four takes the next image. Position 6 gives 2 + 1 = 3,
                // position 9 gives 0 + 0 = 0.
                const int32_t Pos = First + S, Image = (Pos % 2 ? 0 : 2) + (Pos / 4) % 2;
                const double X = G.X + 1 + S * Step;
                // Shifts the whole strip left so that the wanted image lands at X, and the
                // rectangle cuts off its neighbours. Image 3 at a width of 16 shifts it by 48.
                cairo_set_source_surface(Cr, Images, X - Image * W, G.Y);
                cairo_rectangle(Cr, X, G.Y, W, H);
                cairo_fill(Cr);
            }
        cairo_surface_flush(Form);
    }
    cairo_destroy(Cr);
    cairo_surface_destroy(Form);
    cairo_surface_destroy(Images);
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["grids"] = double(Grids.size());
}
BENCHMARK(BM_CairoVisibleStepBlits)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RearrangeChannels(benchmark::State& State)
{
    TRackBench B(500, false);
    for (auto _ : State)
        B.Form->RearrangeChannels(false);
    // Checked once after the loop: a layout that left rows out would look fast and spoil the
    // ratio.
    if (B.Form->RowsHeight() != 500 * B.Form->RowHeight)
        State.SkipWithError("the rows were not laid out");
}
BENCHMARK(BM_RearrangeChannels)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetBoundsAlone(benchmark::State& State)
{
    TRackBench B(500, false);
    struct TPlaced {
        TControl* Control;
        TRect Bounds;
    };
    // Bounds are collected before timing, from visible controls only. The loop hands each control
    // the bounds it already has, so no layout arithmetic is timed.
    std::vector<TPlaced> Placed;
    for (int32_t C = 0; C < 500; ++C) {
        TRackRow& R = *B.Form->RowOf(*B.M.Rack.ChanList.GetChannel(C));
        for (TControl* Control : R.Controls())
            if (Control->Visible())
                Placed.push_back({Control, Control->BoundsRect()});
    }
    for (auto _ : State)
        for (const TPlaced& P : Placed)
            P.Control->SetBoundsRect(P.Bounds);
    State.counters["controls"] = double(Placed.size());
}
BENCHMARK(BM_SetBoundsAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

// The names looked up below carry the repetition count and the median suffix. If Repetitions
// changes, they must change too, because PrintRatio prints nothing for a name it cannot find.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("rack_scroll_steps_vs_cairo_blits", "BM_RackScrollSteps/repeats:5_median",
                        "BM_CairoVisibleStepBlits/repeats:5_median");
    Reporter.PrintRatio("rack_rearrange_vs_setbounds", "BM_RearrangeChannels/repeats:5_median",
                        "BM_SetBoundsAlone/repeats:5_median");
    benchmark::Shutdown();
    return 0;
}
