// A bitmap-strip knob between two frames: one 64 x 64 frame of a 65-frame strip cross-faded with
// the next at position 31.5, drawn into the 1920 x 1080 target, against cairo painting frame i
// and then frame i + 1 at the same alpha into an ARGB32 surface over the same memory. Both of the
// knob's paths: an opaque strip (frame i, then frame i + 1 composited at the opacity) and a
// 32-bit alpha-blended one (both frames mixed, then blended once).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <memory>

#include "Units/controls/CommonQuickControls_WAVWheel.h"
#include "bench/CairoTarget.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t Side = 64, Frames = 65, AtX = 100, AtY = 100;
constexpr double Position = 31.5;

// Frame i: a disc whose colour turns with i, on a background that is opaque or clear.
std::unique_ptr<TDIBmpList> MakeStrip(bool Alpha)
{
    TDIBmp Strip(Frames * Side, Side, 32, true);
    for (int32_t i = 0; i < Frames; ++i)
        for (int32_t y = 0; y < Side; ++y) {
            auto* Row = reinterpret_cast<uint32_t*>(Strip.ImagePBits() + y * Strip.Stride()) + i * Side;
            for (int32_t x = 0; x < Side; ++x) {
                const double D = std::hypot(x - 31.5, y - 31.5);
                const uint32_t Cover = D < 28 ? 255 : D < 31 ? uint32_t((31 - D) * 85) : 0;
                const uint32_t A = Alpha ? Cover : 255;
                const uint32_t R = (uint32_t(x * 4 + i * 3) & 0xFF) * A / 255, G = (uint32_t(y * 4) & 0xFF) * A / 255,
                               B = uint32_t(i * 255 / (Frames - 1)) * A / 255;
                Row[x] = A << 24 | R << 16 | G << 8 | B;
            }
        }
    Strip.SetILCount(Frames);
    Strip.DrawMode = Alpha ? dmAlphaBlend : dmNormal;
    auto List = std::make_unique<TDIBmpList>(nullptr);
    List->SetGlyph(Strip);
    return List;
}

void Ours(benchmark::State& State, bool Alpha)
{
    auto List = MakeStrip(Alpha);
    TWAVWheel Knob(nullptr);
    Knob.SetBounds(0, 0, Side, Side);
    Knob.SetBmpList(List.get());
    for (auto _ : State) {
        Knob.DrawPosition(Target(), Position, AtX, AtY);
        benchmark::ClobberMemory();
    }
    Knob.SetBmpList(nullptr);
}

void Cairo(benchmark::State& State, bool Alpha)
{
    auto List = MakeStrip(Alpha);
    TDIBmp& Strip = *List->Glyph();
    cairo_surface_t* Source = cairo_image_surface_create_for_data(Strip.ImagePBits(), CAIRO_FORMAT_ARGB32,
                                                                  Strip.Width(), Strip.Height(), int(Strip.Stride()));
    cairo_t* Cr = CairoOn(Target());
    cairo_rectangle(Cr, AtX, AtY, Side, Side);
    cairo_clip(Cr);
    const int32_t I = int32_t(Position), Next = I + 1;
    const double A = std::round((Position - I) * 255) / 255;
    for (auto _ : State) {
        cairo_set_source_surface(Cr, Source, AtX - I * Side, AtY);
        cairo_paint(Cr);
        cairo_set_source_surface(Cr, Source, AtX - Next * Side, AtY);
        cairo_paint_with_alpha(Cr, A);
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
    cairo_surface_destroy(Source);
}

void BM_OpaqueCrossFade(benchmark::State& State) { Ours(State, false); }
void BM_CairoOpaqueCrossFade(benchmark::State& State) { Cairo(State, false); }
void BM_AlphaCrossFade(benchmark::State& State) { Ours(State, true); }
void BM_CairoAlphaCrossFade(benchmark::State& State) { Cairo(State, true); }

} // namespace

BENCHMARK(BM_OpaqueCrossFade);
BENCHMARK(BM_CairoOpaqueCrossFade);
BENCHMARK(BM_AlphaCrossFade);
BENCHMARK(BM_CairoAlphaCrossFade);

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("strip_crossfade_64_opaque_vs_cairo_two_paints", "BM_OpaqueCrossFade",
                        "BM_CairoOpaqueCrossFade");
    Reporter.PrintRatio("strip_crossfade_64_alpha_vs_cairo_two_paints", "BM_AlphaCrossFade", "BM_CairoAlphaCrossFade");
    return 0;
}
