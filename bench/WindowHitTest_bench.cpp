// Mouse moves routed by hit testing through a tree of 200 windows (WM_NCHITTEST, WM_SETCURSOR,
// the queue and dispatch) against the same moves going to a known window, the capture.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/RatioReporter.h"
#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowTree.h"

namespace {

constexpr int32_t Panels = 9;
constexpr int32_t Leaves = 190; // with the panels and the form: 200 windows

struct TTree {
    HWND Form = nullptr;
    std::vector<HWND> Leaf;
    int64_t Moves = 0;

    TTree()
    {
        RegisterClass(TWndClass{0, [this](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
            if (M == WM_MOUSEMOVE)
                ++Moves;
            return DefWindowProc(W, M, WP, LP);
        }, 0, IDC_ARROW, "BenchWindow"});
        Form = CreateWindowEx(0, "BenchWindow", u"", WS_POPUP | WS_VISIBLE, 0, 0, 1800, 1000, nullptr, 0, nullptr, nullptr);
        std::vector<HWND> Panel;
        for (int32_t P = 0; P < Panels; ++P)
            Panel.push_back(CreateWindowEx(0, "BenchWindow", u"", WS_CHILD | WS_VISIBLE, P * 200, 0, 200, 1000, Form, 0,
                                           nullptr, nullptr));
        for (int32_t L = 0; L < Leaves; ++L) {
            int32_t Row = L / Panels;
            Leaf.push_back(CreateWindowEx(0, "BenchWindow", u"", WS_CHILD | WS_VISIBLE, 10, Row * 45, 180, 40,
                                          Panel[L % Panels], 0, nullptr, nullptr));
        }
    }
    ~TTree() { DestroyWindow(Form); }
};

void Pump()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

void BM_MoveThroughHitTesting(benchmark::State& State)
{
    TTree Tree;
    int32_t I = 0;
    for (auto _ : State) {
        // Alternating between a leaf of the last panel and one near the bottom of the first.
        FeedMouseMove((++I & 1) ? TPoint{1700, 20} : TPoint{100, 900});
        Pump();
    }
    benchmark::DoNotOptimize(Tree.Moves);
}
BENCHMARK(BM_MoveThroughHitTesting);

void BM_MoveToKnownWindow(benchmark::State& State)
{
    TTree Tree;
    SetCapture(Tree.Leaf[Panels - 1]);
    int32_t I = 0;
    for (auto _ : State) {
        FeedMouseMove((++I & 1) ? TPoint{1700, 20} : TPoint{100, 900});
        Pump();
    }
    ReleaseCapture();
    benchmark::DoNotOptimize(Tree.Moves);
}
BENCHMARK(BM_MoveToKnownWindow);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("hit_tested_vs_known_window", "BM_MoveThroughHitTesting", "BM_MoveToKnownWindow");
    benchmark::Shutdown();
}
