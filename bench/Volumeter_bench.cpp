// The master output's peak meter at the display's rate: a stereo meter of 300 x 12 on a paint
// host, fed new levels each frame and repainted through the paint list (UpdateDisplay, then the
// window's paint), against cairo drawing the same two bars from the same three images, with the
// blended last column, into bitmap memory of the host's size.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <memory>

#include "Units/base/Rounding.h"
#include "Units/controls/WAVScope_Volumeter.h"
#include "Units/gui/BmpLists.h"
#include "Units/gui/DIBmp.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t HostW = 400, HostH = 40, MeterX = 50, MeterY = 14, MeterW = 300, MeterH = 12;
constexpr int32_t Max = 32767;

// The levels of frame i: both channels moving, never resting on a whole pixel for long.
float LevelOf(int64_t Frame, int32_t Channel)
{
    const double t = double(Frame) * (Channel ? 0.13 : 0.1);
    return float((0.5 + 0.45 * std::sin(t)) * Max);
}

void FillImages(TWAVVolumeter& Meter) { Meter.ComputeBmpList(0, 0x00201810, 0x0040C020, 0x0000C0E0, 0x002020E0, 1); }

void BM_VolumeterFrame(benchmark::State& State)
{
    auto Host = std::make_unique<TBenchPaintHost>(HostW, HostH, 0xFF202428);
    TDIBmpList List(nullptr);
    auto* Meter = new TWAVVolumeter(Host.get());
    Meter->SetBounds(MeterX, MeterY, MeterW, MeterH);
    Meter->SetParent(Host.get());
    Meter->BmpList = &List;
    Meter->Snap = 1;
    FillImages(*Meter);
    Host->Show();
    UpdateWindow(Host->Handle());
    int64_t Frame = 0, Paints = 0;
    Meter->OnPaint = [&](TObject&) { ++Paints; };
    for (auto _ : State) {
        Meter->VolT[0] = LevelOf(Frame, 0);
        Meter->VolT[1] = LevelOf(Frame, 1);
        ++Frame;
        Meter->UpdateDisplay();
        UpdateWindow(Host->Handle());
    }
    // One repaint a frame: every frame moves a bar.
    State.counters["paints/frame"] = double(Paints) / double(State.iterations());
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VolumeterFrame)->Unit(benchmark::kMicrosecond);

void BM_CairoVolumeterFrame(benchmark::State& State)
{
    // The same images, rendered by the meter and read by cairo from their own memory.
    TDIBmpList List(nullptr);
    TWAVVolumeter Images(nullptr);
    Images.SetBounds(0, 0, MeterW, MeterH);
    Images.BmpList = &List;
    FillImages(Images);
    TDIBmp& G = *List.Glyph();
    cairo_surface_t* Source = cairo_image_surface_create_for_data(G.PBits(), CAIRO_FORMAT_ARGB32, G.Width(),
                                                                  G.Height(), int(G.Stride()));
    TDIB Target(HostW, HostH, 32, true);
    cairo_surface_t* Dest = cairo_image_surface_create_for_data(Target.PBits(), CAIRO_FORMAT_ARGB32, HostW, HostH,
                                                                int(Target.Stride()));
    cairo_t* Cr = cairo_create(Dest);
    const int32_t w = MeterW, h = G.Height();
    const double Scale = double(MeterW) / Max;
    // Image Image's columns From..To at the meter's (X, Y), at Alpha.
    const auto Part = [&](int32_t Image, int32_t From, int32_t To, int32_t Y, double Alpha) {
        cairo_save(Cr);
        cairo_rectangle(Cr, MeterX + From, MeterY + Y, To - From, h);
        cairo_clip(Cr);
        cairo_set_source_surface(Cr, Source, MeterX - Image * w, MeterY + Y);
        cairo_paint_with_alpha(Cr, Alpha);
        cairo_restore(Cr);
    };
    int64_t Frame = 0;
    for (auto _ : State) {
        for (int32_t c = 0; c < 2; ++c) {
            const double S = Scale * LevelOf(Frame, c);
            const int32_t L = int32_t(Round(S - 0.4999999701976776)), y = c * h;
            if (L < w)
                Part(0, L, w, y, 1);
            if (L > 0)
                Part(1, 0, L, y, 1);
            if (S > L && L < w)
                Part(1, L, L + 1, y, S - L);
        }
        ++Frame;
        cairo_surface_flush(Dest);
        benchmark::DoNotOptimize(Target.PBits());
    }
    cairo_destroy(Cr);
    cairo_surface_destroy(Dest);
    cairo_surface_destroy(Source);
    State.counters["frames/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CairoVolumeterFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("volumeter_frame_vs_cairo", "BM_VolumeterFrame", "BM_CairoVolumeterFrame");
    benchmark::Shutdown();
}
