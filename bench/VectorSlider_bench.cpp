// Vector slider frames against cairo drawing the same shapes into the same bitmap memory: the
// default 29 x 200 fader (line rail, ruler outside, classic cap with its carved line) and a
// mixer cap reflecting the fill, each frame over its own background with the value moving; a
// 1920 x 1080 form of 200 faders of 24 x 160, painted whole, with and without one handle
// picture they share; and one fader of that form moving: a step, its invalidation and the
// repaint of its outside rectangle through the paint list, held against cairo drawing that
// fader over its background. Not pixel-equal: the same paths, gradients and stop counts.
#include <cairo.h>

#include <memory>
#include <vector>

#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/gui/DIBmp.h"
#include "bench/CairoTarget.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"

namespace {

// The last place starts at (1880, 668) and is cleared to (1915, 878), so the target bitmap must be
// at least that large.
constexpr int32_t Cols = 40, Rows = 4, PitchX = 48, PitchY = 220; // 160 fader places on the target
constexpr uint32_t Background = 0xFF30343A;
// TColor keeps red in the low byte, while the cairo side uses ARGB: FillColour 0x30A8FF is the
// 0xFFFFA830 drawn there.
constexpr TColor RailColour = 0x4D483F, FillColour = 0x30A8FF;

// Fills a row before moving down: k = 45 gives column 5 of row 1, at (248, 228). Place 160 wraps
// back to the first, so a frame there overwrites an older one.
void Place(int32_t k, int32_t& X, int32_t& Y)
{
    X = 8 + (k % Cols) * PitchX;
    Y = 8 + (k / Cols % Rows) * PitchY;
}

// The share of the rectangle at (X, Y) the frame inked, to see that both sides drew alike.
double Inked(int32_t X, int32_t Y, int32_t W, int32_t H)
{
    // A pixel counts as soon as it differs from the exact background value, so faint antialiased
    // edges and shadows count as much as solid ink.
    int32_t n = 0;
    for (int32_t y = Y; y < Y + H; ++y)
        for (int32_t x = X; x < X + W; ++x)
            n += Target().ReadPixel(x, y) != Background;
    return double(n) / (W * H);
}

// With a null Owner the caller holds the fader's lifetime; BM_FaderMove passes its form instead.
// The bounds stay at the origin because the other callers give the position when they paint.
TVectorSlider* MakeFader(TComponent* Owner, int32_t W, int32_t H, TVectorSliderHandleStyle Style)
{
    auto* S = new TVectorSlider(Owner);
    S->SetOptions(0);
    S->SetBounds(0, 0, W, H);
    S->SetRailColor(RailColour);
    S->SetColorByIndex(0, FillColour);
    S->SetRulerSteps(8, 4, 0);
    S->SetHandleStyle(Style);
    // The reflection is added to the options already set, not put in their place. Its counterpart
    // in cairo is the fill-coloured gradient in CairoMixerCap.
    if (Style == VSH_Mixer)
        S->SetVectorOptions(S->VectorOptions() | vwReflection);
    return S;
}

// Built on the first call and kept for the whole process, so repeated runs of the benchmark
// function reuse one fader and its construction stays out of the timed loop.
TVectorSlider& Fader() { static TVectorSlider* S = MakeFader(nullptr, 29, 200, VSH_Classic); return *S; }
TVectorSlider& MixerFader() { static TVectorSlider* S = MakeFader(nullptr, 29, 200, VSH_Mixer); return *S; }

void PaintFaders(benchmark::State& State, TVectorSlider& S)
{
    int32_t k = 0;
    for (auto _ : State) {
        int32_t X, Y;
        Place(k, X, Y);
        // Clears 41 x 212 pixels: 6 more on the left and right, 2 above and 10 below, for what is
        // drawn outside the bounds. That is still less than the 48 x 220 pitch, so neighbours are
        // untouched. CairoFaders clears the same area to keep the work equal.
        Target().FillRect({X - 6, Y - 2, X + 35, Y + 210}, Background, 256);
        // Values run from 0 to 65536 and wrap: k = 9363 gives 65541 % 65537 = 4. The cairo side
        // divides the same number by 65536 to get 0 to 1.
        S.SetValue(k * 7 % 65537);
        S.SetPaintDIB(Target(), X, Y);
        ++k;
        benchmark::ClobberMemory();
    }
    // Read after the timed loop at place 0, which the first frame of a run has painted, so there
    // is ink to measure however few iterations ran.
    State.counters["inked"] = Inked(8, 8, 29, 200);
}

void BM_Fader(benchmark::State& State) { PaintFaders(State, Fader()); }
void BM_MixerFader(benchmark::State& State) { PaintFaders(State, MixerFader()); }

void SetSource(cairo_t* Cr, uint32_t C)
{
    // Cairo takes plain, not premultiplied, components from 0 to 1: 0x48000000 becomes black at an
    // alpha of 72 / 255, about 0.28.
    cairo_set_source_rgba(Cr, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, (C & 0xFF) / 255.0,
                          (C >> 24) / 255.0);
}

// A linear gradient of two stops from (x, y1) to (x, y2) filling the current path.
void FillLinear(cairo_t* Cr, double x1, double y1, double x2, double y2, uint32_t A, uint32_t B)
{
    // Beyond its two ends a linear pattern goes on with the end colours, so the shape may reach
    // past the gradient line, as the carved lines do.
    cairo_pattern_t* P = cairo_pattern_create_linear(x1, y1, x2, y2);
    for (const auto& [At, C] : {std::pair{0.0, A}, std::pair{1.0, B}})
        cairo_pattern_add_color_stop_rgba(P, At, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0,
                                          (C & 0xFF) / 255.0, (C >> 24) / 255.0);
    cairo_set_source(Cr, P);
    cairo_fill(Cr);
    // The context holds its own reference to the source, so the pattern can be released here.
    cairo_pattern_destroy(P);
}

// The quadratic as its cubic.
void QuadTo(cairo_t* Cr, double cx, double cy, double x, double y)
{
    double x0, y0;
    cairo_get_current_point(Cr, &x0, &y0);
    // Both cubic control points lie two thirds of the way from an end to the quadratic's control
    // point. From (0, 0) by (3, 0) to (3, 3) they are (2, 0) and (3, 1). The path must already
    // have a current point, since the curve starts there.
    cairo_curve_to(Cr, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                   y + 2.0 / 3 * (cy - y), x, y);
}

// Only adds the path, clockwise from the left edge; the caller fills it. The corners are
// quadratics with the corner itself as control point, and r must not exceed half of either side.
void RoundBox(cairo_t* Cr, double L, double T, double R, double B, double r)
{
    cairo_move_to(Cr, L, T + r);
    QuadTo(Cr, L, T, L + r, T);
    cairo_line_to(Cr, R - r, T);
    QuadTo(Cr, R, T, R, T + r);
    cairo_line_to(Cr, R, B - r);
    QuadTo(Cr, R, B, R - r, B);
    cairo_line_to(Cr, L + r, B);
    QuadTo(Cr, L, B, L, B - r);
    cairo_close_path(Cr);
}

// The ends bulge by half of k, since a quadratic reaches only halfway to its control point: with k
// = 1 the rail extends 0.5 beyond T and B.
void Capsule(cairo_t* Cr, double L, double T, double R, double B, double k)
{
    cairo_move_to(Cr, L, T);
    QuadTo(Cr, (L + R) / 2, T - k, R, T);
    cairo_line_to(Cr, R, B);
    QuadTo(Cr, (L + R) / 2, B + k, L, B);
    cairo_close_path(Cr);
}

// The rail with its fill and the ruler's marks on both sides, in a W x H fader at (X, Y).
void CairoRailAndRuler(cairo_t* Cr, double X, double Y, double W, double H, double Value)
{
    // The travel stops 15 pixels short of both ends. With Y = 8 and H = 200 it runs from 193 up to
    // 23, and a Value of 0.5 gives y = 108. CairoFader works out the same y for the cap, so the
    // two formulas must change together.
    const double cx = X + W / 2, Top = Y + 15, Base = Y + H - 15, y = Base - Value * (Base - Top);
    Capsule(Cr, cx - 1, Top, cx + 1, Base, 1);
    SetSource(Cr, 0xFF26241F);
    cairo_fill(Cr);
    // Drawn over the finished track from the value down to the base, so it has to come second.
    Capsule(Cr, cx - 1, y, cx + 1, Base, 1);
    SetSource(Cr, 0xFFFFA830);
    cairo_fill(Cr);
    // 32 intervals make 33 marks a side, every fourth one long, to match the 8 and 4 of
    // SetRulerSteps. At W = 29 the long marks are 11.5 pixels and the short ones about 7.7. They
    // gather in one path for a single fill.
    for (int32_t i = 0; i <= 32; ++i) {
        const double my = Base - i * (Base - Top) / 32, Len = (i % 4 == 0 ? 1.0 : 2.0 / 3) * (W / 2 - 3);
        cairo_rectangle(Cr, cx - 3 - Len, my, Len, 1);
        cairo_rectangle(Cr, cx + 3, my, Len, 1);
    }
    SetSource(Cr, 0xFF26241F);
    cairo_fill(Cr);
}

// A classic cap around (cx, y): shadow, body, band, two passes of each cap, the carved line.
void CairoClassicCap(cairo_t* Cr, double cx, double y)
{
    // The cap is 18 x 30 whatever the fader's size. At value 0 its shadow ends 7 pixels below the
    // fader, inside the 10 that are cleared.
    const double L = cx - 9, R = cx + 9, T = y - 14, B = y + 16;
    RoundBox(Cr, L, T, R, B + 6, 2);
    SetSource(Cr, 0x48000000);
    cairo_fill(Cr);
    RoundBox(Cr, L + 1, T + 0.5, R - 1, B - 0.5, 1);
    FillLinear(Cr, L, T, L, B, 0xFF978E8B, 0xFF6A6361);
    cairo_rectangle(Cr, L + 2, y - 4, R - L - 4, 9);
    FillLinear(Cr, L, y - 4, L, y + 5, 0xFFC0B8B5, 0xFF8E8683);
    // The second pass is inset by 1.2 but keeps the gradient's ends, so it lays nearly the same
    // colours again at the cost of another fill.
    for (int32_t k = 0; k < 2; ++k) {
        const double i = k * 1.2;
        cairo_move_to(Cr, L + 2 + i, T + 2 + i);
        cairo_line_to(Cr, R - 2 - i, T + 2 + i);
        QuadTo(Cr, R - 2 - i, y - 5 - i, R - 3 - i, y - 5 - i);
        cairo_line_to(Cr, L + 3 + i, y - 5 - i);
        QuadTo(Cr, L + 2 + i, y - 5 - i, L + 2 + i, T + 2 + i);
        FillLinear(Cr, L, T, L, y - 5, 0xFFD0C8C5, 0xFFF0E8E5);
        cairo_move_to(Cr, L + 2 + i, B - 2 - i);
        cairo_line_to(Cr, R - 2 - i, B - 2 - i);
        QuadTo(Cr, R - 2 - i, y + 6 + i, R - 3 - i, y + 6 + i);
        cairo_line_to(Cr, L + 3 + i, y + 6 + i);
        QuadTo(Cr, L + 2 + i, y + 6 + i, L + 2 + i, B - 2 - i);
        // The lower gradient runs upwards from B, so its first colour is at the bottom edge.
        FillLinear(Cr, L, B, L, y + 6, 0xFFA09895, 0xFF504845);
    }
    cairo_rectangle(Cr, L + 2, y - 0.5, R - L - 4, 2);
    FillLinear(Cr, L, y, L, y + 1, 0xB0000000, 0x40000000);
}

// A mixer cap around (cx, y): tapering shadow, three faces, the fill in two of them, two side
// faces, the highlight and the carved line.
void CairoMixerCap(cairo_t* Cr, double cx, double y)
{
    const double L = cx - 9, R = cx + 9, T = y - 14, B = y + 16, xL = L + 2, xR = R - 2, yT = y - 3, yB = y + 5;
    cairo_move_to(Cr, L, B);
    cairo_line_to(Cr, R, B);
    cairo_curve_to(Cr, R - 2, B + 6, R - 2, B + 6, R - 4, B + 6);
    cairo_line_to(Cr, L + 4, B + 6);
    cairo_curve_to(Cr, L + 2, B + 6, L + 2, B + 6, L, B);
    cairo_close_path(Cr);
    SetSource(Cr, 0x48000000);
    cairo_fill(Cr);
    // The upper and lower faces each reach one pixel into the middle face, which is painted after
    // them. The overlap keeps the rail from showing through antialiased seams when y is
    // fractional.
    cairo_rectangle(Cr, L, T, R - L, yT + 1 - T);
    FillLinear(Cr, L, T, L, yT, 0xFFA09895, 0xFFE0D8D5);
    cairo_rectangle(Cr, L, yB - 1, R - L, B - yB + 1);
    FillLinear(Cr, L, yB, L, B, 0xFF7A7370, 0xFF403835);
    cairo_rectangle(Cr, L, yT, R - L, yB - yT);
    FillLinear(Cr, L, yT, L, yB, 0xFF878080, 0xFFB8B0AD);
    // Side 0 pairs the reflection on the upper face with the left side face, side 1 the one on the
    // lower face with the right.
    for (int32_t Side = 0; Side < 2; ++Side) {
        const double Top = Side == 0 ? T : yB, Bottom = Side == 0 ? yT : B;
        cairo_move_to(Cr, cx - 1, Top);
        cairo_line_to(Cr, cx + 1, Top);
        cairo_line_to(Cr, cx + 1, Bottom);
        QuadTo(Cr, cx, Bottom + 1, cx - 1, Bottom);
        cairo_close_path(Cr);
        // Both stops have the fill's colour; only the alpha falls, from about a quarter to
        // nothing.
        FillLinear(Cr, cx, Top, cx, Bottom, 0x40FFA830, 0x00FFA830);
        const double Outer = Side == 0 ? L : R, Inner = Side == 0 ? xL : xR;
        cairo_move_to(Cr, Outer, T);
        cairo_line_to(Cr, Inner, yT);
        // The control point lies one pixel outwards, so the inner edge bows by half a pixel.
        QuadTo(Cr, Inner + (Side == 0 ? -1 : 1), (yT + yB) / 2, Inner, yB);
        cairo_line_to(Cr, Outer, B);
        cairo_close_path(Cr);
        FillLinear(Cr, Outer, B, Inner, T, 0xFF7A7370, 0xFFA8A09D);
    }
    // The outline runs down to one pixel above yT and back along yT, leaving a thin strip that
    // narrows to nothing at the top corners.
    cairo_move_to(Cr, L, T);
    cairo_line_to(Cr, xL + 1, yT - 1);
    cairo_line_to(Cr, xR - 1, yT - 1);
    cairo_line_to(Cr, R, T);
    cairo_line_to(Cr, xR, yT);
    cairo_line_to(Cr, xL, yT);
    cairo_close_path(Cr);
    SetSource(Cr, 0x1AFFFFFF);
    cairo_fill(Cr);
    cairo_rectangle(Cr, xL, yB - 1, xR - xL, 1);
    SetSource(Cr, 0x10FFFFFF);
    cairo_fill(Cr);
    cairo_rectangle(Cr, xL - 2, y - 0.5, xR - xL + 4, 2);
    FillLinear(Cr, L, y, L, y + 1, 0xB0000000, 0x30000000);
}

void CairoFader(cairo_t* Cr, double X, double Y, double W, double H, double Value, bool Mixer)
{
    CairoRailAndRuler(Cr, X, Y, W, H, Value);
    const double y = Y + H - 15 - Value * (H - 30);
    if (Mixer)
        CairoMixerCap(Cr, X + W / 2, y);
    else
        CairoClassicCap(Cr, X + W / 2, y);
}

void CairoFaders(benchmark::State& State, bool Mixer)
{
    cairo_t* Cr = CairoOn(Target());
    int32_t k = 0;
    for (auto _ : State) {
        int32_t X, Y;
        Place(k, X, Y);
        cairo_rectangle(Cr, X - 6, Y - 2, 41, 212);
        SetSource(Cr, Background);
        cairo_fill(Cr);
        CairoFader(Cr, X, Y, 29, 200, (k * 7 % 65537) / 65536.0, Mixer);
        // Finishes cairo's pending drawing inside the timed step, and leaves the bitmap complete
        // for Inked to read.
        cairo_surface_flush(cairo_get_target(Cr));
        ++k;
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
    State.counters["inked"] = Inked(8, 8, 29, 200);
}

void BM_CairoFader(benchmark::State& State) { CairoFaders(State, false); }
void BM_CairoMixerFader(benchmark::State& State) { CairoFaders(State, true); }

constexpr int32_t FormW = 1920, FormH = 1080, FormFaders = 200;

void FormPlace(int32_t k, int32_t& X, int32_t& Y)
{
    // Fifty to a row makes four rows; the last fader ends at (1902, 956), inside the form.
    X = 16 + (k % 50) * 38;
    Y = 16 + (k / 50) * 260;
}

void PaintForm(benchmark::State& State, bool SharedHandle)
{
    std::vector<std::unique_ptr<TVectorSlider>> Faders;
    for (int32_t k = 0; k < FormFaders; ++k) {
        auto& S = *Faders.emplace_back(MakeFader(nullptr, 24, 160, VSH_Classic));
        // Fader 0 has to make its picture before the later ones take it over, so this relies on
        // the loop starting at 0.
        if (SharedHandle && k == 0)
            S.CacheToImage(1);
        else if (SharedHandle)
            S.AssignImageCache(*Faders[0], 0);
    }
    TDIB Form(FormW, FormH, 32, true);
    int32_t Round = 0;
    for (auto _ : State) {
        Form.FillRect({0, 0, FormW, FormH}, Background, 256);
        for (int32_t k = 0; k < FormFaders; ++k) {
            int32_t X, Y;
            FormPlace(k, X, Y);
            // Neighbours get different values and the round shifts them together: k = 199 starts
            // at 139499 % 65537 = 8425. BM_CairoForm200 uses the same formula.
            Faders[size_t(k)]->SetValue((k * 701 + Round * 97) % 65537);
            Faders[size_t(k)]->SetPaintDIB(Form, X, Y);
        }
        ++Round;
        benchmark::ClobberMemory();
    }
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_Form200(benchmark::State& State) { PaintForm(State, false); }
void BM_Form200SharedHandle(benchmark::State& State) { PaintForm(State, true); }

void BM_CairoForm200(benchmark::State& State)
{
    TDIB Form(FormW, FormH, 32, true);
    cairo_t* Cr = CairoOn(Form);
    int32_t Round = 0;
    for (auto _ : State) {
        cairo_rectangle(Cr, 0, 0, FormW, FormH);
        SetSource(Cr, Background);
        cairo_fill(Cr);
        for (int32_t k = 0; k < FormFaders; ++k) {
            int32_t X, Y;
            FormPlace(k, X, Y);
            CairoFader(Cr, X, Y, 24, 160, ((k * 701 + Round * 97) % 65537) / 65536.0, false);
        }
        cairo_surface_flush(cairo_get_target(Cr));
        ++Round;
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

// The form is the faders' owner, so the vector holds plain pointers and must not delete them.
void BM_FaderMove(benchmark::State& State)
{
    TBenchPaintHost Form(FormW, FormH, Background);
    std::vector<TVectorSlider*> Faders;
    for (int32_t k = 0; k < FormFaders; ++k) {
        auto* S = Faders.emplace_back(MakeFader(&Form, 24, 160, VSH_Classic));
        int32_t X, Y;
        FormPlace(k, X, Y);
        S->SetBounds(X, Y, 24, 160);
        S->SetParent(&Form);
    }
    Form.Show();
    // Paints the whole form before timing starts, so the loop meets only the area invalidated by
    // its own steps.
    UpdateWindow(Form.Handle());
    TVectorSlider& Moved = *Faders[21];
    int32_t k = 0;
    for (auto _ : State) {
        Moved.SetValue(k * 701 % 65537);
        // UpdateWindow paints the invalid area at once rather than leaving it to the message
        // queue, which puts the repaint inside the measured step.
        UpdateWindow(Form.Handle());
        ++k;
    }
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_CairoFader24(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    int32_t k = 0;
    for (auto _ : State) {
        int32_t X, Y;
        Place(k, X, Y);
        // The same margins as for the larger fader: 24 + 12 wide and 160 + 12 high.
        cairo_rectangle(Cr, X - 6, Y - 2, 36, 172);
        SetSource(Cr, Background);
        cairo_fill(Cr);
        CairoFader(Cr, X, Y, 24, 160, (k * 701 % 65537) / 65536.0, false);
        cairo_surface_flush(cairo_get_target(Cr));
        ++k;
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}

BENCHMARK(BM_Fader);
BENCHMARK(BM_CairoFader);
BENCHMARK(BM_MixerFader);
BENCHMARK(BM_CairoMixerFader);
// The frames per second in main divide 1000 by this time, so the unit has to stay milliseconds.
BENCHMARK(BM_Form200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Form200SharedHandle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoForm200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaderMove);
BENCHMARK(BM_CairoFader24);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    // Has to run before the ratios, which look up the times the reporter collected by benchmark
    // name. A ratio is the first time over the second, so below 1 the first is faster.
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("fader_29x200_frame_vs_cairo", "BM_Fader", "BM_CairoFader");
    Reporter.PrintRatio("mixer_fader_frame_vs_cairo", "BM_MixerFader", "BM_CairoMixerFader");
    Reporter.PrintRatio("form_200_faders_vs_cairo", "BM_Form200", "BM_CairoForm200");
    // Milliseconds: a second over a whole form's time.
    Reporter.Times["one second"] = 1000;
    Reporter.PrintRatio("form_200_faders_frames_per_second", "one second", "BM_Form200", 0);
    Reporter.PrintRatio("form_200_faders_shared_handle_vs_cairo", "BM_Form200SharedHandle", "BM_CairoForm200");
    // Compares the slider with itself: below 1, sharing the handle picture pays off.
    Reporter.PrintRatio("form_200_faders_shared_handle_vs_drawn", "BM_Form200SharedHandle", "BM_Form200");
    Reporter.PrintRatio("fader_move_vs_cairo", "BM_FaderMove", "BM_CairoFader24");
    benchmark::Shutdown();
}
