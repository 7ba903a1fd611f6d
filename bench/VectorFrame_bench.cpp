// A sober 60 x 20 button frame, up and pressed (ring, outline colours, two gradients), against
// AGG itself filling the same rounded rectangle in one solid colour into the same pixels. Target:
// at most 3 times the plain fill.
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_p.h>

#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/VectorFrames.h"
#include "bench/RatioReporter.h"

namespace {

// The bitmap leaves 20 pixels at each side of the 60 x 20 frame and 10 above and below it.
constexpr int32_t BenchW = 100, BenchH = 40;
constexpr float BenchRadius = 3.5f; // the medium rounding at design size

TDIB& FrameTarget()
{
    static TDIB B(BenchW, BenchH, 32, true);
    return B;
}

void DrawSober(benchmark::State& State, float Press)
{
    TDIB& B = FrameTarget();
    // The background is filled once, outside the timing, so each later pass draws over the frame
    // left by the one before.
    B.FillRect(B.ClipR(), 0xFF3A3F44, 256);
    for (auto _ : State) {
        // The description is filled in anew on every pass, so its setup counts as part of drawing
        // a frame.
        TFrameDesc D;
        // Red is in the low byte here, so this is the colour that the AGG fill names as
        // rgba8(0x6C, 0x7A, 0x86).
        D.Color = 0x00867A6C;
        D.BackColor = 0x00443F3A;
        D.Press = Press;
        D.R = {20, 10, 80, 30};
        D.Corners.SetStyle(BC_Rounded_Medium);
        D.Style = FS_Sober;
        D.BorderEx = bsxSingle;
        DrawFrame(D, B);
        benchmark::DoNotOptimize(D.R);
        benchmark::ClobberMemory();
    }
}

void BM_SoberFrameUp(benchmark::State& State) { DrawSober(State, 0); }
void BM_SoberFramePressed(benchmark::State& State) { DrawSober(State, 1); }

void BM_AggRoundedRectFill(benchmark::State& State)
{
    TDIB& B = FrameTarget();
    B.FillRect(B.ClipR(), 0xFF3A3F44, 256);
    // AGG writes straight into the bitmap's memory, so the buffer takes the bitmap's own stride
    // and no copy is made.
    agg::rendering_buffer Buffer(B.ImagePBits(), BenchW, BenchH, int(B.Stride()));
    agg::pixfmt_bgra32_pre Pixels(Buffer);
    agg::renderer_base<agg::pixfmt_bgra32_pre> Renderer(Pixels);
    agg::rasterizer_scanline_aa<> Raster;
    agg::scanline_p8 Scanline;
    for (auto _ : State) {
        agg::rounded_rect Shape(20, 10, 80, 30, BenchRadius);
        // This shrinks radii that don't fit the sides; two of 3.5 take 7 of the 20 pixels of
        // height, so nothing changes here.
        Shape.normalize_radius();
        // The rasterizer lives outside the loop and gathers paths, so without the reset each pass
        // would add its outline to the earlier ones.
        Raster.reset();
        Raster.add_path(Shape);
        agg::render_scanlines_aa_solid(Raster, Scanline, Renderer, agg::rgba8(0x6C, 0x7A, 0x86, 255));
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_SoberFrameUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoberFramePressed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AggRoundedRectFill)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("sober frame 60 x 20 up", "BM_SoberFrameUp", "BM_AggRoundedRectFill");
    Reporter.PrintRatio("sober frame 60 x 20 pressed", "BM_SoberFramePressed", "BM_AggRoundedRectFill");
    benchmark::Shutdown();
    return 0;
}
