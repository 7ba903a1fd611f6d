// One frame of the layered windows' show and hide animation on a 400 x 300 window image, per
// mode, at the end of a hide (the largest blur box, 18), against one box blur of 18 of the same
// image: a frame must fit well inside the animation interval.
#include <cstring>

#include "Units/gui/LayeredAnimation.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t FrameW = 400, FrameH = 300;

// A window image: a soft margin around a framed panel with a gradient.
const TDIB& Painted()
{
    static TDIB& D = [] () -> TDIB& {
        auto* B = new TDIB(FrameW, FrameH, 32, true); // lives for the run
        B->FillRect(B->GetRect(), 0x40000000, 256);
        B->FillRectVGrad({12, 12, FrameW - 12, FrameH - 12}, 0xFF405080, 0xFF101820, 256, 0);
        B->FillRect({40, 40, 200, 120}, 0xFFE08020, 256);
        return *B;
    }();
    return D;
}

TDIB& Frame()
{
    static TDIB D(FrameW, FrameH, 32, true);
    return D;
}

void Repainted(TDIB& D) { std::memcpy(D.PBits(), Painted().PBits(), size_t(D.Size())); }

void BM_AnimFrame(benchmark::State& State)
{
    const auto Mode = TLAnimMode(State.range(0));
    for (auto _ : State) {
        Repainted(Frame());
        PaintLayeredAnim(Frame(), Mode, 1.0f, {0, 0});
        benchmark::ClobberMemory();
    }
}

void BM_BoxBlur18(benchmark::State& State)
{
    for (auto _ : State) {
        Repainted(Frame());
        Painted().BlurRectWithBorder(Frame(), 0, 0, Painted().GetRect(), {18, 18}, 0);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_AnimFrame)->DenseRange(LAM_Alpha, LAM_PerspDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxBlur18)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const char* const Names[] = {"alpha", "zoom", "alt_zoom", "persp_up", "persp_down"};
    for (int32_t Mode = LAM_Alpha; Mode <= LAM_PerspDown; ++Mode)
        Reporter.PrintRatio(("layered_frame_" + std::string(Names[Mode]) + "_vs_box_blur_18").c_str(),
                            "BM_AnimFrame/" + std::to_string(Mode), "BM_BoxBlur18");
    benchmark::Shutdown();
}
