// One tick of a throw on a 1920-pixel scroller: the shared clock runs the smoother and the
// inertia step, the knob is placed anew and invalidated, and the window repaints what changed;
// against cairo painting the same track parts, knob pill and grip lines into the same memory.
// Not pixel-equal: the same rectangles and shapes.
#include <cairo.h>

#include <cmath>
#include <cstdint>

#include "Units/controls/QuickScroller.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "bench/CairoTarget.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"
#include "platform/win/Painting.h"

namespace {

constexpr int32_t BarW = 1920, BarH = 20;
constexpr uint32_t Background = 0xFF30343A;
constexpr double Range = 100000;
constexpr int32_t KnobW = 96;

// A scroller as a form leaves it: loaded, with its arrows.
class TBenchScroller : public TQuickScroller {
public:
    explicit TBenchScroller(TComponent* AOwner) : TQuickScroller(AOwner) {}
    void Load() { Loaded(); }
};

// The throw turns back before either end, so that it never settles.
void KeepThrowing(TQuickScroller& S)
{
    double& Speed = S.InertiaMem.Last;
    if ((S.Position() > 0.9 * Range && Speed > 0) || (S.Position() < 0.1 * Range && Speed < 0))
        Speed = -Speed;
}

void BM_ScrollerThrowTick(benchmark::State& State)
{
    TAnimClockScope Anim;
    Anim.Clock.ClockInterval = 16;
    SetSharedAnimInterval(16);
    TBenchPaintHost Form(BarW, BarH, Background);
    auto* S = new TBenchScroller(&Form);
    S->SetParent(&Form);
    S->SetBounds(0, 0, BarW, BarH);
    S->OnSetKnobWidth = [](TObject&, int32_t& W) { W = KnobW; };
    S->Load();
    S->SetMinMax(0, Range);
    S->SetPageSize(Range / 20);
    S->SetSmoothingTime(100);
    S->SetInertiaTime(INT32_MAX); // a throw that keeps its speed
    Form.Show();
    UpdateWindow(Form.Handle());
    // Two drag samples 30 ms apart, then the release.
    S->UpdatePosition(Range / 2, true, nbpInertia);
    HeadlessBackend()->AdvanceClock(30);
    S->UpdatePosition(Range / 2 + 1500, true, nbpInertia);
    S->DoRelease();
    for (auto _ : State) {
        KeepThrowing(*S);
        Anim.Clock.Tick(16);
        UpdateWindow(Form.Handle());
    }
    State.counters["knob"] = S->Knob->Width();
    State.counters["speed"] = std::abs(S->InertiaMem.Last);
}

void Fill(cairo_t* Cr, double X, double Y, double W, double H, uint32_t C)
{
    cairo_rectangle(Cr, X, Y, W, H);
    cairo_set_source_rgb(Cr, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, (C & 0xFF) / 255.0);
    cairo_fill(Cr);
}

// What a tick repaints: the track under the knob's old and new places, the knob's pill and its
// grip lines, at the same sizes and pace as the scroller above.
void BM_CairoThrowTick(benchmark::State& State)
{
    constexpr int32_t Zone0 = 23, ZoneW = BarW - 46;
    cairo_t* Cr = CairoOn(Target());
    double P = 0.5, V = 800 / Range;
    int32_t Old = Zone0 + int32_t(P * (ZoneW - KnobW));
    for (auto _ : State) {
        if ((P > 0.9 && V > 0) || (P < 0.1 && V < 0))
            V = -V;
        P += V;
        const int32_t X = Zone0 + int32_t(P * (ZoneW - KnobW));
        const int32_t L = std::min(X, Old) - 1, R = std::max(X, Old) + KnobW + 1;
        Fill(Cr, L, 0, R - L, 1, 0xFF000000); // the track's border
        Fill(Cr, L, BarH - 1, R - L, 1, 0xFF000000);
        Fill(Cr, L, 1, R - L, 1, 0xFF8A8A8A); // its frame and fill
        Fill(Cr, L, BarH - 2, R - L, 1, 0xFF8A8A8A);
        Fill(Cr, L, 2, R - L, BarH - 4, 0xFFA0A0A0);
        // The knob: a pill along the axis, then lines every three pixels in two shades.
        const double r = (BarH - 8) / 2.0, cy = BarH / 2.0;
        cairo_new_path(Cr);
        cairo_arc(Cr, X + r, cy, r, M_PI / 2, 3 * M_PI / 2);
        cairo_arc(Cr, X + KnobW - r, cy, r, -M_PI / 2, M_PI / 2);
        cairo_close_path(Cr);
        cairo_set_source_rgb(Cr, 0.55, 0.6, 0.7);
        cairo_fill(Cr);
        for (int32_t o = 4; o < KnobW - 4; o += 3) {
            Fill(Cr, X + o, 2, 1, BarH - 5, 0xFFE0E0E0);
            Fill(Cr, X + o + 1, 3, 1, BarH - 5, 0xFF505050);
        }
        cairo_surface_flush(cairo_get_target(Cr));
        Old = X;
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}

BENCHMARK(BM_ScrollerThrowTick);
BENCHMARK(BM_CairoThrowTick);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("scroller_throw_tick_vs_cairo", "BM_ScrollerThrowTick", "BM_CairoThrowTick");
    benchmark::Shutdown();
}
