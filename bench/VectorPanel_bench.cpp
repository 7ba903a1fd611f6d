// A 1600 x 1000 vector panel holding a rack-like grid of windowless cells scrolled by one line:
// the pixels move, the children move, and the window repaints the uncovered strip; against
// cairo repainting the same visible content (background and every visible cell) into the same
// memory. With 5,000 cells the step is held against the 500-cell one: moving the children
// must not cost much more than the pixels. Not pixel-equal: the same rectangles.
#include <cairo.h>

#include <cstdint>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "bench/CairoTarget.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"
#include "platform/win/Painting.h"

namespace {

constexpr int32_t PanelW = 1600, PanelH = 1000;
constexpr int32_t CellsPerRow = 20, CellW = 76, CellH = 34, PitchX = 80, PitchY = 40;
constexpr int32_t LineStep = 32;
constexpr uint32_t Background = 0xFF30343A, CellFill = 0xFF5A6470, CellFrame = 0xFF202428;

// One step button of a rack row: a framed box.
class TBenchCell : public TQuickGraphicControl {
public:
    explicit TBenchCell(TComponent* AOwner) : TQuickGraphicControl(AOwner) {}
    void Paint() override
    {
        TDIB& DIB = *QuickCanvas().FDIB;
        DIB.FillRect({0, 0, Width(), Height()}, CellFill, 256);
        DIB.DrawRect({0, 0, Width(), Height()}, CellFrame, 256, 1);
    }
};

void BM_PanelScrollLine(benchmark::State& State)
{
    const int32_t Cells = int32_t(State.range(0));
    const int32_t Rows = (Cells + CellsPerRow - 1) / CellsPerRow;
    TAnimClockScope Anim;
    TBenchPaintHost Form(PanelW, PanelH, Background);
    auto* Panel = new TVectorPanel(&Form);
    Panel->SetParent(&Form);
    Panel->SetBounds(0, 0, PanelW, PanelH);
    Panel->SetBorderStyle(bsNone);
    Panel->SetColor(TColor(0x003A3430));
    for (int32_t i = 0; i < Cells; ++i) {
        auto* C = new TBenchCell(Panel);
        C->SetParent(Panel);
        C->SetBounds(4 + (i % CellsPerRow) * PitchX, 4 + (i / CellsPerRow) * PitchY, CellW, CellH);
    }
    Form.Show();
    Panel->SetVMax(Rows * PitchY + 8);
    UpdateWindow(Form.Handle());
    int32_t Direction = LineStep;
    for (auto _ : State) {
        const int32_t Next = Panel->VPos() + Direction;
        if (Next < 0 || Next > Panel->VScroller()->Max())
            Direction = -Direction;
        Panel->SetPosEx(1, Panel->VPos() + Direction, 0);
        UpdateWindow(Form.Handle());
    }
    State.counters["pos"] = Panel->VPos();
}

void BM_CairoRepaintVisible(benchmark::State& State)
{
    const int32_t Rows = 500 / CellsPerRow;
    cairo_t* Cr = CairoOn(Target());
    const auto Set = [Cr](uint32_t C) {
        cairo_set_source_rgb(Cr, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, (C & 0xFF) / 255.0);
    };
    int32_t Pos = 0, Direction = LineStep;
    for (auto _ : State) {
        if (Pos + Direction < 0 || Pos + Direction > Rows * PitchY + 8 - PanelH)
            Direction = -Direction;
        Pos += Direction;
        Set(Background);
        cairo_rectangle(Cr, 0, 0, PanelW, PanelH);
        cairo_fill(Cr);
        for (int32_t r = 0; r < Rows; ++r) {
            const int32_t Y = 4 + r * PitchY - Pos;
            if (Y + CellH <= 0 || Y >= PanelH)
                continue;
            for (int32_t c = 0; c < CellsPerRow; ++c) {
                const int32_t X = 4 + c * PitchX;
                Set(CellFill);
                cairo_rectangle(Cr, X, Y, CellW, CellH);
                cairo_fill(Cr);
                Set(CellFrame);
                cairo_rectangle(Cr, X + 0.5, Y + 0.5, CellW - 1, CellH - 1);
                cairo_set_line_width(Cr, 1);
                cairo_stroke(Cr);
            }
        }
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    cairo_destroy(Cr);
}

BENCHMARK(BM_PanelScrollLine)->Arg(500)->Arg(5000);
BENCHMARK(BM_CairoRepaintVisible);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("panel_scroll_line_500_vs_cairo_repaint", "BM_PanelScrollLine/500", "BM_CairoRepaintVisible");
    Reporter.PrintRatio("panel_scroll_line_5000_vs_500", "BM_PanelScrollLine/5000", "BM_PanelScrollLine/500");
    benchmark::Shutdown();
}
