// Dragging a form among 30 others: each step proposes a rectangle, clips and snaps it
// (ClipWindowSize) and moves the window (WM_WINDOWPOSCHANGING and the move). The reference is
// the same drag with snapping off; dragging must stay smooth with many windows open.
#include <benchmark/benchmark.h>

#include <vector>

#include "Units/gui/CustomWPForm.h"
#include "bench/RatioReporter.h"
#include "platform/vcl/Application.h"

namespace {

constexpr int32_t DragSteps = 1000;

struct TSnapDesk {
    TSnapDesk()
    {
        App = new TApplication(nullptr);
        for (int32_t i = 0; i < 30; ++i) {
            auto* Other = new TCustomWPForm(App);
            Other->SetBorderStyle(TFormBorderStyle::bsNone);
            Other->SetBounds(40 + (i % 6) * 300, 40 + (i / 6) * 190, 260, 150);
            Other->ScreenSnap = true;
            Other->Show();
        }
        Dragged = new TCustomWPForm(App);
        Dragged->SetBorderStyle(TFormBorderStyle::bsNone);
        Dragged->SetBounds(0, 0, 240, 140);
        Dragged->Show();
    }
    ~TSnapDesk() { delete App; }
    TApplication* App;
    TCustomWPForm* Dragged;
};

void DragAcross(benchmark::State& State, bool Snap)
{
    TSnapDesk Desk;
    Desk.Dragged->ScreenSnap = Snap;
    for (auto _ : State) {
        for (int32_t Step = 0; Step < DragSteps; ++Step) {
            const int32_t X = (Step * 7) % 1700, Y = (Step * 3) % 900;
            TRect R{X, Y, X + 240, Y + 140};
            Desk.Dragged->ClipWindowSize(0, R);
            Desk.Dragged->SetBounds(R.Left, R.Top, 240, 140);
        }
        benchmark::DoNotOptimize(Desk.Dragged->Left());
    }
}

void BM_DragWithSnapping(benchmark::State& State) { DragAcross(State, true); }
void BM_DragWithoutSnapping(benchmark::State& State) { DragAcross(State, false); }
BENCHMARK(BM_DragWithSnapping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragWithoutSnapping)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("form_drag_snapping_vs_off", "BM_DragWithSnapping", "BM_DragWithoutSnapping");
    benchmark::Shutdown();
}
