// One frame of the drag thumbnail's warp into a 512-row window: in bands on a worker bank of two
// workers (the calling thread helps), against the same warp in one band on the calling thread.
// Real time, as the bands run on several threads.
#include "Units/base/QuickThreads.h"
#include "Units/gui/DragThumb.h"
#include "bench/RatioReporter.h"

#include <cmath>

namespace {

constexpr int32_t WindowW = 600, WindowH = 512;
constexpr int32_t PictureW = 540, PictureH = 460;
constexpr double Tilt = 0.12;

// A thumbnail frozen in one frame: the picture turned by Tilt in the middle of the window.
class TFrozenThumb : public TDragThumbForm {
public:
    TFrozenThumb() : TDragThumbForm(nullptr)
    {
        ThumbDIB.SetSize(PictureW, PictureH, 32);
        ThumbDIB.FillRectVGrad(ThumbDIB.GetRect(), 0xFF405080, 0xFF101820, 256, 0);
        ThumbDIB.FillRect({40, 40, 300, 200}, 0xFFE08020, 256);
        SourceQuad = {{{0, 0}, {double(PictureW), 0}, {double(PictureW), double(PictureH)}, {0, double(PictureH)}}};
        const double C = std::cos(Tilt), S = std::sin(Tilt);
        for (size_t I = 0; I < 4; ++I) {
            const double X = SourceQuad[I].X - PictureW / 2.0, Y = SourceQuad[I].Y - PictureH / 2.0;
            FinalQuad[I] = {WindowW / 2.0 + X * C + Y * S, WindowH / 2.0 - X * S + Y * C};
        }
        SetPos({0, 0, WindowW, WindowH}, false);
    }
    using TDragThumbForm::PaintDIB;
};

TSharedThreadBank* TwoWorkers(int32_t)
{
    static TSharedThreadBank* Bank = new TSharedThreadBank(2, 0); // lives for the run
    ++Bank->RefCount;
    return Bank;
}

void RunFrames(benchmark::State& State, TAcquireSharedThreadBank Banks)
{
    AcquireSharedThreadBank = Banks;
    TFrozenThumb Thumb;
    for (auto _ : State) {
        Thumb.PaintDIB();
        benchmark::ClobberMemory();
    }
}

void BM_ThumbWarpBanded(benchmark::State& State) { RunFrames(State, &TwoWorkers); }
void BM_ThumbWarpOneBand(benchmark::State& State) { RunFrames(State, nullptr); }

BENCHMARK(BM_ThumbWarpBanded)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ThumbWarpOneBand)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctReal);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // How many times faster the bands are.
    Reporter.PrintRatio("thumb_warp_512_rows_2_workers_speedup", "BM_ThumbWarpOneBand/real_time",
                        "BM_ThumbWarpBanded/real_time");
    benchmark::Shutdown();
}
