// The anti-aliased primitives against cairo drawing the same shapes into the same bitmap memory
// (an ARGB32 image surface is premultiplied BGRA, like our 32-bit bitmaps): discs, thick lines
// with round caps, a waveform of one column per pixel and a radial glow. Each reference draws
// the ink ours draws: the same widths and the same column spans.
#include <cairo.h>

#include <cmath>
#include <vector>

#include "Units/gui/DIBVSegY.h"
#include "Units/gui/DIBmp.h"
#include "bench/CairoTarget.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t W = 1920, H = 1080;

// Sub-pixel positions spread over the bitmap, the same for both sides.
std::vector<float> Positions(int32_t Count, float Lo, float Span, uint32_t Seed)
{
    std::vector<float> P(static_cast<size_t>(Count));
    uint32_t s = Seed;
    for (auto& v : P) {
        s = s * 1664525u + 1013904223u;
        v = Lo + Span * float(s >> 8) / 16777216.0f;
    }
    return P;
}

const std::vector<float>& Xs() { static const auto P = Positions(10000, 60, W - 120, 1); return P; }
const std::vector<float>& Ys() { static const auto P = Positions(10000, 60, H - 120, 2); return P; }
const std::vector<float>& Angles() { static const auto P = Positions(10000, 0, 6.2831853f, 3); return P; }

void BM_Discs(benchmark::State& State)
{
    for (auto _ : State) {
        for (int32_t k = 0; k < 1000; ++k)
            Target().DrawCircle_A(Xs()[k], Ys()[k], 0, 50, 0xFF336699, 1);
        benchmark::ClobberMemory();
    }
}

void BM_CairoDiscs(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    for (auto _ : State) {
        for (int32_t k = 0; k < 1000; ++k) {
            cairo_arc(Cr, Xs()[k], Ys()[k], 50, 0, 2 * M_PI);
            cairo_fill(Cr);
        }
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}

// Our line's opacity falls from full to none over its last pixel, so a half-width d inks a
// stroke d - 0.5 either side of the segment: 2 pixels wide for d = 1.5.
constexpr float LineHalfWidth = 1.5f;

void BM_Lines(benchmark::State& State)
{
    for (auto _ : State) {
        for (int32_t k = 0; k < 10000; ++k) {
            const float a = Angles()[k];
            Target().DrawLineEx_A(Xs()[k], Ys()[k], Xs()[k] + 40 * std::cos(a), Ys()[k] + 40 * std::sin(a), LineHalfWidth,
                                  0xFF336699, 0, 1);
        }
        benchmark::ClobberMemory();
    }
}

void BM_CairoLines(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    cairo_set_line_width(Cr, 2 * (LineHalfWidth - 0.5));
    cairo_set_line_cap(Cr, CAIRO_LINE_CAP_ROUND);
    for (auto _ : State) {
        for (int32_t k = 0; k < 10000; ++k) {
            const float a = Angles()[k];
            cairo_move_to(Cr, Xs()[k], Ys()[k]);
            cairo_line_to(Cr, Xs()[k] + 40 * std::cos(a), Ys()[k] + 40 * std::sin(a));
            cairo_stroke(Cr);
        }
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}

// A waveform of 1920 columns, each the minimum and maximum of four samples of a sum of sines.
struct TWave {
    std::vector<float> Lo, Hi;
    TWave() : Lo(W), Hi(W)
    {
        for (int32_t x = 0; x < W; ++x) {
            Lo[size_t(x)] = 1e9f;
            Hi[size_t(x)] = -1e9f;
            for (int s = 0; s < 4; ++s) {
                const float t = x + s / 4.0f;
                const float v = 540 + 300 * std::sin(t * 0.05f) * std::sin(t * 0.9f) + 60 * std::sin(t * 2.7f);
                Lo[size_t(x)] = std::min(Lo[size_t(x)], v);
                Hi[size_t(x)] = std::max(Hi[size_t(x)], v);
            }
        }
    }
};
const TWave& Wave() { static const TWave T; return T; }

void BM_Waveform(benchmark::State& State)
{
    for (auto _ : State) {
        TVSegY S;
        for (int32_t x = 0; x < W; ++x) {
            S.Advance(Wave().Lo[size_t(x)], Wave().Hi[size_t(x)], 1, x == 0 ? uint32_t(VSegY_FirstColumn) : 0u);
            Target().FillVSegment_GradUpDown(x, S.yMax1, S.yMax2, S.yMin1, S.yMin2, 0xFF336699, 0, 256);
        }
        benchmark::ClobberMemory();
    }
}

// Cairo fills the spans our columns ink: each column joined to its neighbour as TVSegY joins
// it, from the middle of its upper ramp to the middle of its lower one, as one stepped outline.
void BM_CairoWaveform(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    std::vector<double> Bottom(W);
    for (auto _ : State) {
        TVSegY S;
        for (int32_t x = 0; x < W; ++x) {
            S.Advance(Wave().Lo[size_t(x)], Wave().Hi[size_t(x)], 1, x == 0 ? uint32_t(VSegY_FirstColumn) : 0u);
            const double Top = (double(S.yMax1) + S.yMax2) / 2;
            Bottom[size_t(x)] = (double(S.yMin1) + S.yMin2) / 2;
            cairo_line_to(Cr, x, Top);
            cairo_line_to(Cr, x + 1, Top);
        }
        for (int32_t x = W - 1; x >= 0; --x) {
            cairo_line_to(Cr, x + 1, Bottom[size_t(x)]);
            cairo_line_to(Cr, x, Bottom[size_t(x)]);
        }
        cairo_close_path(Cr);
        cairo_fill(Cr);
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}

void BM_Glow(benchmark::State& State)
{
    for (auto _ : State) {
        Target().DrawGlowCircle_A(500.3f, 400.6f, 0, 100, 0xFF336699, 1, 2);
        benchmark::ClobberMemory();
    }
}

void BM_CairoRadialGlow(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    cairo_pattern_t* G = cairo_pattern_create_radial(500.3, 400.6, 0, 500.3, 400.6, 100);
    cairo_pattern_add_color_stop_rgba(G, 0, 0.2, 0.4, 0.6, 1);
    cairo_pattern_add_color_stop_rgba(G, 1, 0.2, 0.4, 0.6, 0);
    cairo_set_source(Cr, G);
    for (auto _ : State) {
        cairo_arc(Cr, 500.3, 400.6, 100, 0, 2 * M_PI);
        cairo_fill(Cr);
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    cairo_pattern_destroy(G);
    cairo_destroy(Cr);
}

} // namespace

BENCHMARK(BM_Discs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoDiscs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Waveform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoWaveform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Glow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoRadialGlow)->Unit(benchmark::kMicrosecond);

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("1000_discs_r50_vs_cairo_arc_fill", "BM_Discs", "BM_CairoDiscs");
    Reporter.PrintRatio("10000_lines_d1.5_L40_vs_cairo_round_strokes", "BM_Lines", "BM_CairoLines");
    Reporter.PrintRatio("waveform_1920_columns_vs_cairo_column_spans", "BM_Waveform", "BM_CairoWaveform");
    Reporter.PrintRatio("glow_r100_vs_cairo_radial_gradient_disc", "BM_Glow", "BM_CairoRadialGlow");
    return 0;
}
