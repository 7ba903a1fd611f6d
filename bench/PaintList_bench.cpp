// A 1920 x 1080 paint host with windowless controls in a mixer-like grid: opaque strips, each
// with knobs filling their rectangles, 20 of them at alpha 128. Full repaints and one knob
// repainted (as a knob turning) through the paint list, against cairo filling the same
// rectangles with the same alphas into an ARGB32 image surface; the knob's repaint with 100
// and 1000 controls (all of them on the form); and 500 controls, 90 % of them under opaque ones,
// with and without the list.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControls.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t FormW = 1920, FormH = 1080;
constexpr uint32_t FormColor = 0xFF202428;

class TBenchFill : public TQuickGraphicControl {
public:
    TBenchFill(TWinControl& Parent, TRect Bounds, uint32_t AColor, int32_t Alpha)
        : TQuickGraphicControl(&Parent), Color(AColor)
    {
        SetBoundsRect(Bounds);
        SetParent(&Parent);
        SetControlPaintAlpha(*this, Alpha);
    }
    uint32_t Color;
    void Paint() override { QuickCanvas().FDIB->FillRect({0, 0, Width(), Height()}, Color, 256); }
};

struct TBenchRect {
    TRect R;
    uint32_t Color;
    int32_t Alpha;
};

// Strips 56 wide with knobs of 48 x 48 in them, 34 strips a row; Count controls in all, every
// 18th knob at alpha 128 (20 of 400).
std::vector<TBenchRect> MixerGrid(int32_t Count)
{
    std::vector<TBenchRect> L;
    const int32_t KnobsPerStrip = 9, StripsPerRow = 34;
    int32_t Knob = 0;
    for (int32_t Strip = 0; int32_t(L.size()) < Count; ++Strip) {
        const int32_t X = (Strip % StripsPerRow) * 56, Y0 = (Strip / StripsPerRow) * 540;
        L.push_back({{X, Y0, X + 56, Y0 + 540}, 0xFF30363C + uint32_t(Strip % 7), 256});
        for (int32_t K = 0; K < KnobsPerStrip && int32_t(L.size()) < Count; ++K, ++Knob) {
            const int32_t Y = Y0 + 8 + K * 58;
            L.push_back({{X + 4, Y, X + 52, Y + 48}, 0xFF6080A0 + uint32_t(K), Knob % 18 == 17 ? 128 : 256});
        }
    }
    return L;
}

// Panels of 97 x 97, each with four knobs of 48 x 48, 19 panels a row; every 18th knob at alpha
// 128. Denser than the strips, so that 1000 controls all lie on the form.
std::vector<TBenchRect> PanelGrid(int32_t Count)
{
    std::vector<TBenchRect> L;
    const int32_t PanelsPerRow = 19;
    int32_t Knob = 0;
    for (int32_t Panel = 0; int32_t(L.size()) < Count; ++Panel) {
        const int32_t X0 = (Panel % PanelsPerRow) * 97, Y0 = (Panel / PanelsPerRow) * 97;
        L.push_back({{X0, Y0, X0 + 97, Y0 + 97}, 0xFF30363C + uint32_t(Panel % 7), 256});
        for (int32_t K = 0; K < 4 && int32_t(L.size()) < Count; ++K, ++Knob) {
            const int32_t X = X0 + 1 + (K % 2) * 48, Y = Y0 + 1 + (K / 2) * 48;
            L.push_back({{X, Y, X + 48, Y + 48}, 0xFF6080A0 + uint32_t(K), Knob % 18 == 17 ? 128 : 256});
        }
    }
    return L;
}

// The strips where they fit on the form; panels where rows of strips would run below it.
std::vector<TBenchRect> KnobGrid(int32_t Count)
{
    std::vector<TBenchRect> Strips = MixerGrid(Count);
    return Strips.back().R.Bottom <= FormH ? Strips : PanelGrid(Count);
}

// 50 opaque covers of 180 x 180, each over 9 knobs of 40 x 40.
std::vector<TBenchRect> CoveredGrid()
{
    std::vector<TBenchRect> Under, Over;
    for (int32_t C = 0; C < 50; ++C) {
        const int32_t X = (C % 10) * 190, Y = (C / 10) * 200;
        for (int32_t K = 0; K < 9; ++K)
            Under.push_back({{X + 10 + (K % 3) * 55, Y + 10 + (K / 3) * 55, X + 50 + (K % 3) * 55,
                              Y + 50 + (K / 3) * 55}, 0xFF6080A0, 256});
        Over.push_back({{X, Y, X + 180, Y + 180}, 0xFF30363C, 256});
    }
    Under.insert(Under.end(), Over.begin(), Over.end());
    return Under;
}

struct TBenchScene {
    std::unique_ptr<TBenchPaintHost> Form = std::make_unique<TBenchPaintHost>(FormW, FormH, FormColor);
    std::vector<TBenchFill*> Controls;
    explicit TBenchScene(const std::vector<TBenchRect>& Rects)
    {
        for (const TBenchRect& B : Rects)
            Controls.push_back(new TBenchFill(*Form, B.R, B.Color, B.Alpha));
        Form->Show();
        Repaint();
    }
    void Repaint() { UpdateWindow(Form->Handle()); }
    void Full()
    {
        InvalidateRect(Form->Handle(), nullptr, false);
        Repaint();
    }
    TBenchFill& Knob() const { return *Controls[1]; }
};

void BenchFrames(benchmark::State& State)
{
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_ListFull(benchmark::State& State)
{
    TBenchScene Scene(MixerGrid(400));
    for (auto _ : State)
        Scene.Full();
    BenchFrames(State);
}
BENCHMARK(BM_ListFull)->Unit(benchmark::kMillisecond);

void BM_ListKnob(benchmark::State& State)
{
    TBenchScene Scene(KnobGrid(int32_t(State.range(0))));
    for (auto _ : State) {
        Scene.Knob().Invalidate();
        Scene.Repaint();
    }
    BenchFrames(State);
}
BENCHMARK(BM_ListKnob)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CoveredWithList(benchmark::State& State)
{
    TBenchScene Scene(CoveredGrid());
    for (auto _ : State)
        Scene.Full();
    BenchFrames(State);
}
BENCHMARK(BM_CoveredWithList)->Unit(benchmark::kMillisecond);

void BM_CoveredWithoutList(benchmark::State& State)
{
    TBenchScene Scene(CoveredGrid());
    // A copy paint walks every child in order, as a window without a list does.
    Scene.Form->ControlState |= csPaintCopy;
    for (auto _ : State)
        Scene.Full();
    BenchFrames(State);
}
BENCHMARK(BM_CoveredWithoutList)->Unit(benchmark::kMillisecond);

void CairoFillRects(cairo_t* Cr, const std::vector<TBenchRect>& Rects)
{
    cairo_set_source_rgb(Cr, (FormColor >> 16 & 0xFF) / 255.0, (FormColor >> 8 & 0xFF) / 255.0,
                         (FormColor & 0xFF) / 255.0);
    cairo_paint(Cr);
    for (const TBenchRect& B : Rects) {
        cairo_set_source_rgba(Cr, (B.Color >> 16 & 0xFF) / 255.0, (B.Color >> 8 & 0xFF) / 255.0,
                              (B.Color & 0xFF) / 255.0, B.Alpha / 256.0);
        cairo_rectangle(Cr, B.R.Left, B.R.Top, B.R.Right - B.R.Left, B.R.Bottom - B.R.Top);
        cairo_fill(Cr);
    }
}

void BM_CairoFull(benchmark::State& State)
{
    const std::vector<TBenchRect> Rects = MixerGrid(400);
    cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FormW, FormH);
    cairo_t* Cr = cairo_create(S);
    for (auto _ : State) {
        CairoFillRects(Cr, Rects);
        cairo_surface_flush(S);
    }
    benchmark::DoNotOptimize(cairo_image_surface_get_data(S));
    cairo_destroy(Cr);
    cairo_surface_destroy(S);
    BenchFrames(State);
}
BENCHMARK(BM_CairoFull)->Unit(benchmark::kMillisecond);

void BM_CairoKnob(benchmark::State& State)
{
    const TBenchRect Knob = MixerGrid(2)[1];
    cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FormW, FormH);
    cairo_t* Cr = cairo_create(S);
    for (auto _ : State) {
        cairo_set_source_rgb(Cr, (Knob.Color >> 16 & 0xFF) / 255.0, (Knob.Color >> 8 & 0xFF) / 255.0,
                             (Knob.Color & 0xFF) / 255.0);
        cairo_rectangle(Cr, Knob.R.Left, Knob.R.Top, Knob.R.Right - Knob.R.Left, Knob.R.Bottom - Knob.R.Top);
        cairo_fill(Cr);
        cairo_surface_flush(S);
    }
    benchmark::DoNotOptimize(cairo_image_surface_get_data(S));
    cairo_destroy(Cr);
    cairo_surface_destroy(S);
    BenchFrames(State);
}
BENCHMARK(BM_CairoKnob)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("full_vs_cairo", "BM_ListFull", "BM_CairoFull");
    // Milliseconds: a second over a full repaint's time.
    Reporter.Times["one second"] = 1000;
    Reporter.PrintRatio("full_frames_per_second", "one second", "BM_ListFull", 0);
    Reporter.PrintRatio("knob_vs_cairo_knob", "BM_ListKnob/400", "BM_CairoKnob");
    Reporter.PrintRatio("knob_1000_vs_100", "BM_ListKnob/1000", "BM_ListKnob/100");
    Reporter.PrintRatio("covered_with_vs_without_list", "BM_CoveredWithList", "BM_CoveredWithoutList");
    benchmark::Shutdown();
}
