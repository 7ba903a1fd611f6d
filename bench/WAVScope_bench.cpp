// The waveform scope on a ten-minute stereo sample at 44.1 kHz, 1920 columns wide: the overview
// from the display mip-maps, the close zoom of two frames a pixel without them, and the sinc line
// at four pixels a frame. References in the same run: a plain minimum and maximum of the raw
// frames of each column filled as columns by cairo, and libsamplerate's best sinc over the same
// span drawn as a cairo polyline. The scope draws straight into the cairo target's memory.
#include <cairo.h>
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Units/controls/WAVScope.h"
#include "bench/CairoTarget.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t Columns = 1920, Rate = 44100, Frames = 10 * 60 * Rate;
constexpr double Centre = 540, Half = 400;

// A tone with a slow swell on each side and a little noise, made once.
TWAVSample& LongSample()
{
    static std::unique_ptr<TWAVSample> S = [] {
        auto W = std::make_unique<TWAVSample>(2, WF_16I, Frames, true);
        int16_t* F = W->Frames16I();
        uint32_t Seed = 1;
        for (int32_t i = 0; i < Frames; ++i) {
            const double t = double(i) / Rate;
            Seed = Seed * 1664525u + 1013904223u;
            const double Noise = double(int32_t(Seed >> 16) - 32768) / 32768 * 0.05;
            F[2 * i] = int16_t(26000 * (0.5 + 0.5 * std::sin(t * 0.3)) * std::sin(t * 2 * M_PI * 220) + 32767 * Noise);
            F[2 * i + 1] = int16_t(20000 * std::sin(t * 0.7) * std::sin(t * 2 * M_PI * 330));
        }
        return W;
    }();
    return *S;
}

THQWAVScope& Scope()
{
    static std::unique_ptr<THQWAVScope> S = [] {
        auto Made = std::make_unique<THQWAVScope>(nullptr);
        Made->SetWAVSample(&LongSample());
        return Made;
    }();
    return *S;
}

// Each side draws over the same picture again: blending costs the same on any pixels.
void Clear() { Target().FillRect({0, 0, Columns, 1080}, 0xFF000000, 256); }

// The reference's columns: min and max of both channels of each column's frames, filled by cairo.
void MinMaxColumns(cairo_t* Cr, int64_t First, double Scale)
{
    const int16_t* F = LongSample().Frames16I();
    for (int32_t c = 0; c < Columns; ++c) {
        const int64_t a = First + int64_t(c * Scale), b = std::min<int64_t>(Frames, First + int64_t((c + 1) * Scale));
        int32_t Min = 32767, Max = -32768;
        for (int64_t v = 2 * a; v < 2 * std::max(b, a + 1); ++v) {
            Min = std::min<int32_t>(Min, F[v]);
            Max = std::max<int32_t>(Max, F[v]);
        }
        const double y1 = Centre - Max * Half / 32768, y2 = Centre - Min * Half / 32768;
        cairo_rectangle(Cr, c, y1, 1, std::max(1.0, y2 - y1));
    }
    cairo_fill(Cr);
    cairo_surface_flush(cairo_get_target(Cr));
}

void BM_OverviewScope(benchmark::State& State)
{
    LongSample().GetMipMap(96, -1);
    Clear();
    for (auto _ : State) {
        Scope().DrawWaveData_HQ_Scale(Target(), 0, double(Frames) / Columns, Centre, Half, 0xFF336699, 256, -1);
        benchmark::ClobberMemory();
    }
}

void BM_OverviewMinMaxCairo(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    Clear();
    for (auto _ : State) {
        MinMaxColumns(Cr, 0, double(Frames) / Columns);
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}

// Two frames a pixel from the middle of the sample.
constexpr int64_t ZoomStart = Frames / 2;

void BM_CloseScope(benchmark::State& State)
{
    Clear();
    for (auto _ : State) {
        Scope().DrawWaveData_HQ_Scale(Target(), -ZoomStart / 2, 2, Centre, Half, 0xFF336699, 256, -1);
        benchmark::ClobberMemory();
    }
}

void BM_CloseMinMaxCairo(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    Clear();
    for (auto _ : State) {
        MinMaxColumns(Cr, ZoomStart, 2);
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}

// Four pixels a frame: 480 frames over the width.
constexpr double SincScale = 0.25;

void BM_SincScope(benchmark::State& State)
{
    Clear();
    for (auto _ : State) {
        Scope().DrawWaveData_Sinc_Scale(Target(), -int64_t(ZoomStart / SincScale), SincScale, Centre, Half,
                                        0xFF336699, 256, 0);
        benchmark::ClobberMemory();
    }
}

void BM_SincSamplerateCairo(benchmark::State& State)
{
    cairo_t* Cr = CairoOn(Target());
    cairo_set_line_width(Cr, 1);
    const int32_t In = int32_t(Columns * SincScale) + 2;
    std::vector<float> Source(size_t(In) * 2), Out(size_t(Columns + 8) * 2);
    const int16_t* F = LongSample().Frames16I() + 2 * ZoomStart;
    int Error = 0;
    SRC_STATE* Src = src_new(SRC_SINC_BEST_QUALITY, 2, &Error);
    Clear();
    for (auto _ : State) {
        src_short_to_float_array(F, Source.data(), 2 * In);
        src_reset(Src);
        SRC_DATA D{};
        D.data_in = Source.data();
        D.input_frames = In;
        D.data_out = Out.data();
        D.output_frames = Columns + 8;
        D.src_ratio = 1 / SincScale;
        D.end_of_input = 1;
        src_process(Src, &D);
        cairo_move_to(Cr, 0, Centre - Out[0] * Half);
        for (int32_t c = 1; c < std::min<int32_t>(Columns, int32_t(D.output_frames_gen)); ++c)
            cairo_line_to(Cr, c, Centre - Out[size_t(2 * c)] * Half);
        cairo_stroke(Cr);
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    src_delete(Src);
    cairo_destroy(Cr);
}

} // namespace

BENCHMARK(BM_OverviewScope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewMinMaxCairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseScope)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloseMinMaxCairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SincScope)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SincSamplerateCairo)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    LongSample();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("scope_overview_10min_vs_minmax_cairo", "BM_OverviewScope", "BM_OverviewMinMaxCairo", 3);
    Reporter.PrintRatio("scope_2_frames_per_pixel_vs_minmax_cairo", "BM_CloseScope", "BM_CloseMinMaxCairo");
    Reporter.PrintRatio("scope_sinc_1920_vs_samplerate_cairo", "BM_SincScope", "BM_SincSamplerateCairo");
    benchmark::Shutdown();
}
