// An 800 x 600 vector sheet holding 60 windowless controls: one frame of its slide (the children
// moved by a pixel, the sheet repainted with the snapshot of the page it replaces blended over
// it) and taking that snapshot, each against a plain repaint of the same sheet in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

namespace {

constexpr int32_t SheetW = 800, SheetH = 600, Children = 60;
constexpr uint32_t Background = 0xFF30343A, CellFill = 0xFF5A6470, CellFrame = 0xFF202428;

// A control of a settings page: a framed box.
class TBenchBox : public TQuickGraphicControl {
public:
    explicit TBenchBox(TComponent* AOwner) : TQuickGraphicControl(AOwner) {}
    void Paint() override
    {
        TDIB& DIB = *QuickCanvas().FDIB;
        DIB.FillRect({0, 0, Width(), Height()}, CellFill, 256);
        DIB.DrawRect({0, 0, Width(), Height()}, CellFrame, 256, 1);
    }
};

// A shown window with a fading selector and one sheet full of boxes.
struct TSheetRig {
    TSheetRig() : Form(SheetW, SheetH + 24, Background)
    {
        Selector = new TQuickSheetSelector(&Form);
        Selector->SetParent(&Form);
        Selector->SetBounds(0, 0, SheetW, 24);
        Selector->SetOptions(tsShowPressed | tsStayDown | tsFadeAnim);
        Sheet = new TVectorSheet(&Form);
        Sheet->SetParent(&Form);
        Sheet->SetBounds(0, 24, SheetW, SheetH);
        Sheet->SetColor(TColor(0x003A3430));
        for (int32_t i = 0; i < Children; ++i) {
            auto* B = new TBenchBox(Sheet);
            B->SetParent(Sheet);
            B->SetBounds(20 + (i % 6) * 128, 20 + (i / 6) * 56, 110, 40);
        }
        Sheet->SetSelector(Selector);
        Form.Show();
        UpdateWindow(Form.Handle());
    }
    void Repaint()
    {
        Sheet->Invalidate();
        UpdateWindow(Form.Handle());
    }
    TAnimClockScope Anim;
    TBenchPaintHost Form;
    TQuickSheetSelector* Selector = nullptr;
    TVectorSheet* Sheet = nullptr;
};

void BM_SheetRepaint(benchmark::State& State)
{
    TSheetRig Rig;
    for (auto _ : State)
        Rig.Repaint();
}

// What one tick of the slide paints: the children a pixel on, the snapshot blended on top.
void BM_SheetSlideFrame(benchmark::State& State)
{
    TSheetRig Rig;
    TVectorSheet& S = *Rig.Sheet;
    S.AnimSheetDIB = std::make_unique<TDIB>(SheetW, SheetH, 32, false);
    S.AnimSheetDIB->FillRect({0, 0, SheetW, SheetH}, 0xFF406080, 256);
    S.AnimSheetDIB->FreeHandle();
    S.AnimSheetAlpha = 128;
    S.AnimSheetOfs = -6;
    S.SetQuickControlStyle(S.QuickControlStyle() | csPostPaint);
    int32_t Direction = 1;
    for (auto _ : State) {
        Direction = -Direction;
        ScrollChildControls(S, Direction, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Rig.Repaint();
    }
}

// Leaving the page: its snapshot is taken as it hides; shown again outside the timing.
void BM_SheetSnapshot(benchmark::State& State)
{
    TSheetRig Rig;
    TVectorSheet& S = *Rig.Sheet;
    for (auto _ : State) {
        S.AnimateSheet(nullptr, 1);
        State.PauseTiming();
        DisconnectSharedAnimTimer_ByObj(&S);
        S.AnimStep = 0;
        S.SetVisible(true);
        UpdateWindow(Rig.Form.Handle());
        State.ResumeTiming();
    }
    benchmark::DoNotOptimize(S.AnimSheetDIB.get());
}

BENCHMARK(BM_SheetRepaint);
BENCHMARK(BM_SheetSlideFrame);
BENCHMARK(BM_SheetSnapshot);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("sheet_slide_frame_vs_repaint", "BM_SheetSlideFrame", "BM_SheetRepaint");
    Reporter.PrintRatio("sheet_snapshot_vs_repaint", "BM_SheetSnapshot", "BM_SheetRepaint");
    benchmark::Shutdown();
}
