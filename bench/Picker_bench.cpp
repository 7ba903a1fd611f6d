// The picker's frame and its motion blur. One open frame of 500 tiles at 1920 x 1080 (the
// background and every tile blended) against AGG clearing the same frame and blending the same
// 500 pictures; and the blur of the band the tiles cover in one band per thread on W threads
// (at most 8: W - 1 workers and the calling thread) against one band on the calling thread.
#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Units/base/QuickThreads.h"
#include "Units/host/engine/PlugListPainter.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t FrameW = 1920, FrameH = 1080, Tiles = 500;
constexpr int32_t TileW = 64, TileH = 40, Columns = 25;
constexpr int32_t BlurTop = 56, BlurBottom = 1000, BlurWidth = 59;

std::unique_ptr<TDIB> TilePicture(int32_t Index)
{
    auto D = std::make_unique<TDIB>(TileW, TileH, 32, true);
    D->FillRect(D->GetRect(), 0, 256);
    D->FillRect({2, 2, TileW - 2, TileH - 2}, 0xFF204060u + uint32_t(Index % 64) * 0x030201u, 256);
    return D;
}

// 500 tiles in rows of 25 under the category row, all in place and fully shown.
void FillTiles(TPlugList& List)
{
    for (int32_t i = 0; i < Tiles; ++i) {
        auto I = std::make_unique<TPlugItem>();
        I->Bitmap = TilePicture(i);
        I->CenterX = I->OrigCenterX = float(60 + (i % Columns) * 72 + TileW / 2);
        I->CenterY = I->OrigCenterY = float(80 + (i / Columns) * 46 + TileH / 2);
        I->AnimAlpha = 1;
        List.PlugItems.push_back(std::move(I));
    }
}

TPlugListLinks NoLinks;

void BM_PickerFrame(benchmark::State& State)
{
    TPlugList List(PluginPickerMode, -10, NoLinks);
    FillTiles(List);
    TPlugListPainter Painter(1);
    TDIB D(FrameW, FrameH, 32, true);
    TPlugListFrame Frame;
    for (auto _ : State) {
        Painter.Paint(D, List, Frame);
        benchmark::ClobberMemory();
    }
}

void BM_AggFrame(benchmark::State& State)
{
    TPlugList List(PluginPickerMode, -10, NoLinks);
    FillTiles(List);
    TDIB D(FrameW, FrameH, 32, true);
    using TPixFmt = agg::pixfmt_bgra32_pre;
    agg::rendering_buffer Frame(D.PBits(), FrameW, FrameH, int(D.Stride()));
    TPixFmt FramePix(Frame);
    agg::renderer_base<TPixFmt> Renderer(FramePix);
    std::vector<agg::rendering_buffer> Pictures;
    for (const auto& I : List.PlugItems)
        Pictures.emplace_back(I->Bitmap->PBits(), TileW, TileH, int(I->Bitmap->Stride()));
    for (auto _ : State) {
        Renderer.clear(agg::rgba8(0x1D, 0x21, 0x28, 0xEC).premultiply());
        for (size_t i = 0; i < Pictures.size(); ++i) {
            TPixFmt Picture(Pictures[i]);
            const TPlugItem& I = *List.PlugItems[i];
            Renderer.blend_from(Picture, nullptr, int(I.CenterX) - TileW / 2, int(I.CenterY) - TileH / 2, 255);
        }
        benchmark::ClobberMemory();
    }
}

int32_t BlurThreads() { return std::clamp(ProcessorCount(), 1, 8); }

TSharedThreadBank* BlurBank(int32_t)
{
    static TSharedThreadBank* Bank = new TSharedThreadBank(BlurThreads() - 1, 0); // lives for the run
    ++Bank->RefCount;
    return Bank;
}

void BM_PickerBlur(benchmark::State& State)
{
    const int32_t Threads = int32_t(State.range(0));
    AcquireSharedThreadBank = Threads > 1 ? &BlurBank : nullptr;
    TPlugListBlur Blur(Threads);
    TDIB D(FrameW, FrameH, 32, true);
    D.FillRectVGrad(D.GetRect(), 0xFF405080, 0xFF101820, 256, 0);
    for (auto _ : State) {
        Blur.Run(D, {0, BlurTop, FrameW, BlurBottom}, BlurWidth);
        benchmark::ClobberMemory();
    }
    AcquireSharedThreadBank = nullptr;
}

BENCHMARK(BM_PickerFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AggFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The processor count is known once the program runs.
    benchmark::RegisterBenchmark("BM_PickerBlur", BM_PickerBlur)
        ->Arg(1)
        ->Arg(BlurThreads())
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    TRatioReporter Reporter(TRatioReporter::ctReal);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("picker_frame_500_tiles_1080p_vs_agg_blends", "BM_PickerFrame/real_time",
                        "BM_AggFrame/real_time");
    // How many times faster W threads blur than one, over 0.7 x W.
    const int32_t W = BlurThreads();
    const auto One = Reporter.Times.find("BM_PickerBlur/1/real_time");
    const auto All = Reporter.Times.find("BM_PickerBlur/" + std::to_string(W) + "/real_time");
    if (One != Reporter.Times.end() && All != Reporter.Times.end() && All->second > 0)
        std::printf("ratio picker_blur_speedup_over_0.7_x_threads: %.2f (%d threads)\n",
                    One->second / All->second / (0.7 * W), W);
    benchmark::Shutdown();
}
