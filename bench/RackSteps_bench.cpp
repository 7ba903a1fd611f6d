// The channel rack while a pattern plays: 100 rows of 16 set steps, the play step advancing one
// step a frame; each frame every row moves its lit step (UpdateCurrentPos), the window paints
// what that invalidated and presents it. The reference blits the same two step images a row
// with cairo into an ARGB32 surface of the form's size.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <vector>

#include "Units/controls/tests/ControlHost.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "bench/RatioReporter.h"
#include "engine/channels/tests/RackRowModel.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"

namespace {

constexpr int32_t FormW = 1920, FormH = 1080, Rows = 100, Columns = 4, Steps = 16;
constexpr int32_t RowW = 1 + Steps * 20 + 8, RowH = 30;

TPoint RowOrigin(int32_t Row) { return {(Row % Columns) * (RowW + 8), (Row / Columns) * (RowH + 2)}; }

void PumpMessages()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

void BM_RackStepsAdvance(benchmark::State& State)
{
    TRackRowModel M;
    while (M.F.Rack.ChanList.Count() < Rows)
        M.F.Add();
    TControlHost Host({0, 0, FormW, FormH});
    std::vector<TSSGrid*> Grids;
    for (int32_t R = 0; R < Rows; ++R) {
        TPublicChannel& C = *M.F.Rack.ChanList.GetChannel(R);
        for (int32_t S = 0; S < Steps; ++S)
            M.F.Steps.PRSetBit(C, S, 1);
        const TPoint O = RowOrigin(R);
        Grids.push_back(&Host.Place<TSSGrid>({O.X, O.Y, O.X + RowW, O.Y + RowH}, nullptr, C, M.Rack));
    }
    PumpMessages();
    int32_t Step = 0;
    for (auto _ : State) {
        Step = (Step + 1) % Steps;
        M.Layout.PlayStep = Step;
        for (TSSGrid* G : Grids)
            G->UpdateCurrentPos();
        PumpMessages();
    }
    // Every row lit its step, and a move of the light leaves a paint that the pump did.
    int32_t Lit = 0;
    for (TSSGrid* G : Grids)
        Lit += G->LocatorPos == Step;
    M.Layout.PlayStep = (Step + 1) % Steps;
    Grids[0]->UpdateCurrentPos();
    TRect Due{};
    const bool Invalidated = GetUpdateRect(Host.Form().Handle(), &Due, false);
    PumpMessages();
    if (Lit != Rows || !Invalidated || GetUpdateRect(Host.Form().Handle(), &Due, false))
        State.SkipWithError("rows did not follow the play step");
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RackStepsAdvance)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CairoStepBlits(benchmark::State& State)
{
    const TRackRowModel M; // the skin and its step images
    TDIBmp& Strip = *StepButtonStrip;
    const int32_t W = Strip.Width() / 6, H = Strip.Height();
    cairo_surface_t* Images = cairo_image_surface_create_for_data(Strip.ImagePBits(), CAIRO_FORMAT_ARGB32,
                                                                  Strip.Width(), H, int(Strip.Stride()));
    cairo_surface_t* Form = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FormW, FormH);
    cairo_t* Cr = cairo_create(Form);
    const auto Blit = [&](int32_t Row, int32_t StepIndex, int32_t Image) {
        const TPoint O = RowOrigin(Row);
        const double X = O.X + 1 + StepIndex * 20, Y = O.Y;
        cairo_set_source_surface(Cr, Images, X - Image * W, Y);
        cairo_rectangle(Cr, X, Y, W, H);
        cairo_fill(Cr);
    };
    int32_t Step = 0;
    for (auto _ : State) {
        const int32_t Old = Step;
        Step = (Step + 1) % Steps;
        for (int32_t R = 0; R < Rows; ++R) {
            Blit(R, Old, (Old / 4) % 2 ? 3 : 2);
            Blit(R, Step, 4);
        }
        cairo_surface_flush(Form);
    }
    cairo_destroy(Cr);
    cairo_surface_destroy(Form);
    cairo_surface_destroy(Images);
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CairoStepBlits)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("rack_steps_advance_vs_cairo_blits", "BM_RackStepsAdvance/repeats:5_median",
                        "BM_CairoStepBlits/repeats:5_median");
    benchmark::Shutdown();
    return 0;
}
