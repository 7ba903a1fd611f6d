// Vector knob frames against cairo drawing the same shapes into the same bitmap memory: the
// default 48-pixel knob (gauge rail, cap shadow, soft cap with its ring and outline, dot) and a
// 64-pixel mixer knob (line rail, cog gear with its shadow, chrome cap, short line), each frame
// over its own background with the value moving; and a 1280 x 720 form of 200 default knobs,
// painted whole, with and without one cap picture they share; and one knob of that form turning:
// a step, its invalidation and the repaint of its outside rectangle through the paint list, held
// against cairo drawing that knob over its background. Not pixel-equal: the same paths, arcs and
// gradient stop counts.
#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/DIBmp.h"
#include "bench/CairoTarget.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t Cols = 20, Rows = 10, Pitch = 80; // 200 knob places on the target
constexpr uint32_t Background = 0xFF30343A;

void Place(int32_t k, int32_t& X, int32_t& Y)
{
    X = 8 + (k % Cols) * Pitch;
    Y = 8 + (k / Cols % Rows) * Pitch;
}

// The share of the square at (X, Y) the frame inked, to see that both sides drew alike.
double Inked(int32_t X, int32_t Y, int32_t Size)
{
    int32_t n = 0;
    for (int32_t y = Y; y < Y + Size; ++y)
        for (int32_t x = X; x < X + Size; ++x)
            n += Target().ReadPixel(x, y) != Background;
    return double(n) / (Size * Size);
}

TVectorWheel& Knob48()
{
    static TVectorWheel* W = [] {
        auto* K = new TVectorWheel(nullptr);
        K->SetBounds(0, 0, 48, 48);
        K->SetColor(TColor(0x4D483F));
        return K;
    }();
    return *W;
}

TVectorWheel& MixerKnob64()
{
    static TVectorWheel* W = [] {
        auto* K = new TVectorWheel(nullptr);
        K->SetBounds(0, 0, 64, 64);
        K->SetColor(TColor(0x4D483F));
        K->RailStyle = VWR_Line;
        K->SetGearStyle(VWG_Cog);
        K->GearTexture = VWGT_Glossy;
        K->CapStyle = VWC_Chrome;
        K->PointerStyle = VWP_ShortLine;
        K->UpdateMetrics();
        return K;
    }();
    return *W;
}

void PaintKnobs(benchmark::State& State, TVectorWheel& W, int32_t Size)
{
    int32_t k = 0;
    for (auto _ : State) {
        int32_t X, Y;
        Place(k, X, Y);
        Target().FillRect({X - 8, Y - 8, X + Size + 8, Y + Size + 8}, Background, 256);
        W.SetValue(k * 7 % 101);
        W.SetPaintDIB(Target(), X, Y);
        ++k;
        benchmark::ClobberMemory();
    }
    State.counters["inked"] = Inked(8, 8, Size);
}

void BM_Knob48(benchmark::State& State) { PaintKnobs(State, Knob48(), 48); }
void BM_MixerKnob64(benchmark::State& State) { PaintKnobs(State, MixerKnob64(), 64); }

void SetSource(cairo_t* Cr, uint32_t C)
{
    cairo_set_source_rgba(Cr, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, (C & 0xFF) / 255.0,
                          (C >> 24) / 255.0);
}

cairo_pattern_t* TwoStops(cairo_pattern_t* P, uint32_t A, uint32_t B)
{
    for (const auto& [At, C] : {std::pair{0.0, A}, std::pair{1.0, B}})
        cairo_pattern_add_color_stop_rgba(P, At, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0,
                                          (C & 0xFF) / 255.0, (C >> 24) / 255.0);
    return P;
}

void FillWith(cairo_t* Cr, cairo_pattern_t* P)
{
    cairo_set_source(Cr, P);
    cairo_fill(Cr);
    cairo_pattern_destroy(P);
}

void CairoBackground(cairo_t* Cr, double X, double Y, double Size)
{
    cairo_rectangle(Cr, X - 8, Y - 8, Size + 16, Size + 16);
    SetSource(Cr, Background);
    cairo_fill(Cr);
}

// The rail: a track arc and the value's arc over it.
void CairoRail(cairo_t* Cr, double cx, double cy, double r, double Width, double Value)
{
    const double a0 = 0.75 * M_PI, a1 = 2.25 * M_PI;
    cairo_set_line_width(Cr, Width);
    cairo_arc(Cr, cx, cy, r, a0, a1);
    SetSource(Cr, 0xFF26241F);
    cairo_stroke(Cr);
    cairo_arc(Cr, cx, cy, r, a0, a0 + (a1 - a0) * Value);
    SetSource(Cr, 0xFFFFA830);
    cairo_stroke(Cr);
}

// A cap: its shadow, a dark ring, a linear and a radial gradient disc, an outline.
void CairoCap(cairo_t* Cr, double cx, double cy, double r)
{
    cairo_save(Cr);
    cairo_translate(Cr, cx, cy);
    cairo_scale(Cr, 1, 1.2);
    cairo_arc(Cr, 0, 0, r, 0, M_PI);
    cairo_restore(Cr);
    SetSource(Cr, 0x48000000);
    cairo_fill(Cr);
    cairo_arc(Cr, cx, cy, r + 0.5, 0, 2 * M_PI);
    SetSource(Cr, 0x99000000);
    cairo_fill(Cr);
    cairo_arc(Cr, cx, cy, r - 1, 0, 2 * M_PI);
    FillWith(Cr, TwoStops(cairo_pattern_create_linear(cx, cy - r, cx, cy), 0xFF7A7568, 0xFF3F3A31));
    cairo_arc(Cr, cx, cy, r - 2, 0, 2 * M_PI);
    FillWith(Cr, TwoStops(cairo_pattern_create_radial(cx, cy - r, 0, cx, cy - r, 2 * r), 0xFF655F55, 0xFF2E2A24));
    cairo_set_line_width(Cr, 1.4);
    cairo_arc(Cr, cx, cy, r - 1.5, 0, 2 * M_PI);
    SetSource(Cr, 0x60000000);
    cairo_stroke(Cr);
}

// The default 48-pixel knob at (X, Y): rail, cap and dot.
void CairoKnob48(cairo_t* Cr, double X, double Y, double Value)
{
    const double cx = X + 24, cy = Y + 24;
    CairoRail(Cr, cx, cy, 21, 4, Value);
    CairoCap(Cr, cx, cy, 17);
    const double a = 0.75 * M_PI + 1.5 * M_PI * Value;
    cairo_arc(Cr, cx + 12 * std::cos(a), cy + 12 * std::sin(a), 1.5, 0, 2 * M_PI);
    SetSource(Cr, 0xFFFFA830);
    cairo_fill(Cr);
}

void BM_CairoKnob48(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    int32_t k = 0;
    for (auto _ : State) {
        int32_t X, Y;
        Place(k, X, Y);
        CairoBackground(Cr, X, Y, 48);
        CairoKnob48(Cr, X, Y, (k * 7 % 101) / 100.0);
        cairo_surface_flush(cairo_get_target(Cr));
        ++k;
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
    State.counters["inked"] = Inked(8, 8, 48);
}

// A gear of seven teeth: a path of arcs and flanks, its shadow, then the glossy fill.
void CairoCog(cairo_t* Cr, double cx, double cy, double Base, double Tip, double Turn)
{
    for (int32_t Pass = 0; Pass < 2; ++Pass) {
        const double dy = Pass == 0 ? 2 : 0;
        for (int32_t t = 0; t < 7; ++t) {
            const double a = Turn + t * 2 * M_PI / 7, w = M_PI / 14;
            cairo_arc(Cr, cx, cy + dy, Base, a - 2 * w, a - w);
            cairo_arc(Cr, cx, cy + dy, Tip, a - w / 2, a + w / 2);
        }
        cairo_close_path(Cr);
        if (Pass == 0) {
            SetSource(Cr, 0x40000000);
            cairo_fill(Cr);
        } else {
            FillWith(Cr, TwoStops(cairo_pattern_create_linear(cx, cy - Tip, cx, cy + Tip), 0xFF6A665C, 0xFF23211D));
        }
    }
}

void BM_CairoMixerKnob64(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    cairo_set_line_cap(Cr, CAIRO_LINE_CAP_ROUND);
    int32_t k = 0;
    for (auto _ : State) {
        int32_t X, Y;
        Place(k, X, Y);
        const double cx = X + 32, cy = Y + 32, Value = (k * 7 % 101) / 100.0;
        const double a = 0.75 * M_PI + 1.5 * M_PI * Value;
        CairoBackground(Cr, X, Y, 64);
        CairoRail(Cr, cx, cy, 30, 2, Value);
        CairoCog(Cr, cx, cy, 24, 27, a);
        CairoCap(Cr, cx, cy, 19);
        // The chrome's glow: a radial gradient disc.
        cairo_arc(Cr, cx, cy, 18, 0, 2 * M_PI);
        FillWith(Cr, TwoStops(cairo_pattern_create_radial(cx, cy, 0, cx, cy, 18), 0x40FFFFFF, 0x00FFFFFF));
        cairo_set_line_width(Cr, 1.7);
        cairo_move_to(Cr, cx + 6 * std::cos(a), cy + 6 * std::sin(a));
        cairo_line_to(Cr, cx + 16 * std::cos(a), cy + 16 * std::sin(a));
        SetSource(Cr, 0xFFFFA830);
        cairo_stroke(Cr);
        cairo_surface_flush(cairo_get_target(Cr));
        ++k;
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
    State.counters["inked"] = Inked(8, 8, 64);
}

constexpr int32_t FormW = 1280, FormH = 720, FormKnobs = 200;

void FormPlace(int32_t k, int32_t& X, int32_t& Y)
{
    X = 16 + (k % 20) * 63;
    Y = 16 + (k / 20) * 70;
}

void PaintForm(benchmark::State& State, bool SharedCap)
{
    std::vector<std::unique_ptr<TVectorWheel>> Knobs;
    for (int32_t k = 0; k < FormKnobs; ++k) {
        auto& K = *Knobs.emplace_back(std::make_unique<TVectorWheel>(nullptr));
        K.SetBounds(0, 0, 48, 48);
        K.SetColor(TColor(0x4D483F));
        if (SharedCap && k == 0)
            K.CacheToImage(icAtRest);
        else if (SharedCap)
            K.AssignImageCache(*Knobs[0], 0);
    }
    TDIB Form(FormW, FormH, 32, true);
    int32_t Round = 0;
    for (auto _ : State) {
        Form.FillRect({0, 0, FormW, FormH}, Background, 256);
        for (int32_t k = 0; k < FormKnobs; ++k) {
            int32_t X, Y;
            FormPlace(k, X, Y);
            Knobs[size_t(k)]->SetValue((k * 7 + Round) % 101);
            Knobs[size_t(k)]->SetPaintDIB(Form, X, Y);
        }
        ++Round;
        benchmark::ClobberMemory();
    }
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_Form200(benchmark::State& State) { PaintForm(State, false); }
void BM_Form200SharedCap(benchmark::State& State) { PaintForm(State, true); }

void BM_CairoForm200(benchmark::State& State)
{
    TDIB Form(FormW, FormH, 32, true);
    cairo_t* Cr = CairoOn(Form);
    int32_t Round = 0;
    for (auto _ : State) {
        cairo_rectangle(Cr, 0, 0, FormW, FormH);
        SetSource(Cr, Background);
        cairo_fill(Cr);
        for (int32_t k = 0; k < FormKnobs; ++k) {
            int32_t X, Y;
            FormPlace(k, X, Y);
            CairoKnob48(Cr, X, Y, ((k * 7 + Round) % 101) / 100.0);
        }
        cairo_surface_flush(cairo_get_target(Cr));
        ++Round;
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_KnobTurn(benchmark::State& State)
{
    TBenchPaintHost Form(FormW, FormH, Background);
    std::vector<TVectorWheel*> Knobs;
    for (int32_t k = 0; k < FormKnobs; ++k) {
        auto* K = Knobs.emplace_back(new TVectorWheel(&Form));
        int32_t X, Y;
        FormPlace(k, X, Y);
        K->SetBounds(X, Y, 48, 48);
        K->SetColor(TColor(0x4D483F));
        // Each step is painted at once, as a drag paints it, not eased in by the animation timer.
        K->SetOptions(K->Options() & ~TWheelOptions(wwSmoothing));
        K->SetParent(&Form);
    }
    Form.Show();
    UpdateWindow(Form.Handle());
    TVectorWheel& Turned = *Knobs[21];
    int32_t k = 0;
    for (auto _ : State) {
        Turned.SetValue(k * 7 % 101);
        UpdateWindow(Form.Handle());
        ++k;
    }
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Knob48);
BENCHMARK(BM_CairoKnob48);
BENCHMARK(BM_MixerKnob64);
BENCHMARK(BM_CairoMixerKnob64);
BENCHMARK(BM_Form200);
BENCHMARK(BM_Form200SharedCap);
BENCHMARK(BM_CairoForm200);
BENCHMARK(BM_KnobTurn);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("knob_48px_frame_vs_cairo", "BM_Knob48", "BM_CairoKnob48");
    Reporter.PrintRatio("mixer_knob_64px_frame_vs_cairo", "BM_MixerKnob64", "BM_CairoMixerKnob64");
    Reporter.PrintRatio("form_200_knobs_vs_cairo", "BM_Form200", "BM_CairoForm200");
    Reporter.PrintRatio("form_200_knobs_shared_cap_vs_cairo", "BM_Form200SharedCap", "BM_CairoForm200");
    Reporter.PrintRatio("knob_turn_vs_cairo", "BM_KnobTurn", "BM_CairoKnob48");
    benchmark::Shutdown();
}
