// One tick of a smooth scroll of a 10,000-row tree with 30 rows of 20 pixels in view, each row
// drawn with its text by the owner's before-item-paint handler: the shared clock moves the
// scroller's smoothed position, the tree scrolls its pixels and draws the rows it uncovered;
// against repainting every visible row of the same tree in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Units/controls/QuickTree.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"
#include "platform/win/Painting.h"

namespace {

constexpr int32_t Rows = 10'000, RowH = 20, Visible = 30, TreeW = 240;
constexpr uint32_t Background = 0xFF202830;
// The smooth scroll's pace: the target moves this far each tick.
constexpr double Pace = 6;

// A tree as the browser leaves it, in a window of its own, with its scroller beside it.
struct TTreeWindow {
    TTreeWindow()
    {
        Host = std::make_unique<TBenchPaintHost>(TreeW, Visible * RowH, Background);
        Scroller = new TQuickScroller(Host.get());
        Scroller->SetParent(Host.get());
        Scroller->SetOrientation(trVertical);
        Scroller->SetVisible(false); // only the tree is measured
        Scroller->SetSmoothingTime(350);
        Tree = new TQuickTree(Host.get());
        Tree->SetParent(Host.get());
        Tree->SetBounds(0, 0, TreeW, Visible * RowH);
        Tree->QuickFont().SetName("P_Normal");
        Tree->SetLinkedVNumBar(Scroller);
        Tree->BeginUpdate();
        Tree->SetDefaultNodeHeight(RowH);
        for (int32_t i = 0; i < Rows; ++i) {
            auto Data = std::make_unique<TQuickTreeNodeData>();
            const std::string S = "Sample " + std::to_string(i) + ".wav";
            Data->Text.assign(S.begin(), S.end());
            Tree->AddChild(nullptr, std::move(Data));
        }
        Tree->EndUpdate();
        Tree->OnBeforeItemPaint = [](TVirtualDrawTree& Sender, TQuickControlCanvasEx& Canvas, TVirtualNode& Node,
                                     const TRect& R, bool& CustomDraw) {
            TDIB& DIB = *Canvas.FDIB;
            DIB.FillRectVGrad(R, 0xFF383130, 0xFF403938, 256, 0);
            std::u16string Text;
            Sender.DoGetText(Node, TVirtualDrawTree::NoColumn, ttNormal, Text);
            DIB.DrawText(Sender.QuickFont(), Text, R.Left + 24, (R.Top + R.Bottom) / 2.0, 24, 0xFFE0E0E0, 256);
            CustomDraw = true;
        };
        Host->Show();
        UpdateWindow(Host->Handle());
    }
    std::unique_ptr<TBenchPaintHost> Host;
    TQuickScroller* Scroller = nullptr;
    TQuickTree* Tree = nullptr;
};

void BM_TreeSmoothScrollTick(benchmark::State& State)
{
    TAnimClockScope Anim;
    Anim.Clock.ClockInterval = 16;
    TTreeWindow W;
    TQuickScroller& S = *W.Scroller;
    double Direction = 1;
    for (auto _ : State) {
        // The target keeps moving, so the glide never settles; it turns back before either end.
        if ((S.Position() > S.Max() - 1000 && Direction > 0) || (S.Position() < 1000 && Direction < 0))
            Direction = -Direction;
        S.UpdatePosition(S.Position() + Direction * Pace, true, nbpSmoothed);
        Anim.Clock.Tick(16);
        UpdateWindow(W.Host->Handle());
    }
    State.counters["lag_px"] = S.Position() - S.GetSmoothedPosition();
}

void BM_TreeRepaintAllRows(benchmark::State& State)
{
    TAnimClockScope Anim;
    Anim.Clock.ClockInterval = 16;
    TTreeWindow W;
    for (auto _ : State) {
        W.Tree->Invalidate();
        UpdateWindow(W.Host->Handle());
    }
}

BENCHMARK(BM_TreeSmoothScrollTick);
BENCHMARK(BM_TreeRepaintAllRows);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    InitQuickFontUnit();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("tree_scroll_tick_vs_repaint_all_rows", "BM_TreeSmoothScrollTick", "BM_TreeRepaintAllRows");
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
