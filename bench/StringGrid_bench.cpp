// The string grid paged through with Page Down (the selection moved, its row scrolled into
// view, the view repainted) in 100,000 rows of 4 columns and in 100 rows, against cairo and
// pango drawing the same visible cells (backgrounds, the highlight, the header and the texts,
// their middles elided) into an ARGB32 surface.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "Units/controls/QuickStringGrid.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"

namespace {

constexpr int32_t GridW = 400, GridH = 300, Cols = 4, ColW = 96, RowH = 16;

std::u16string CellText(int32_t Row, int32_t Col)
{
    const std::u16string Words[Cols] = {u"Tool ", u"/usr/local/share/velvona/tools/", u"--render --quiet ", u"Folder "};
    const std::string N = std::to_string(Row);
    return Words[Col] + std::u16string(N.begin(), N.end());
}

// A shown grid on a host window with every cell's text, its selection on the first data row.
struct TGridBench {
    explicit TGridBench(int32_t Rows) : Form(GridW, GridH, 0xFF202830)
    {
        Grid = new TQuickStringGrid(&Form);
        Grid->SetParent(&Form);
        Grid->SetBounds(0, 0, GridW, GridH);
        Grid->QuickFont().SetName("P_Normal");
        Grid->SetColor(TColor(0xF4F4F4));
        Grid->SetColCount(Cols);
        Grid->SetRowCount(Rows);
        Grid->SetFixedRows(1);
        for (int32_t C = 0; C < Cols; ++C)
            Grid->SetColWidths(C, ColW);
        for (int32_t R = 0; R < Rows; ++R)
            for (int32_t C = 0; C < Cols; ++C)
                Grid->SetCells(C, R, CellText(R, C));
        Form.Show();
        Grid->HandleNeeded();
        Grid->SetRow(1);
        UpdateWindow(Form.Handle());
    }
    TAnimClockScope Anim;
    TBenchPaintHost Form;
    TQuickStringGrid* Grid;
};

void BM_GridPageDown(benchmark::State& State)
{
    TGridBench B(int32_t(State.range(0)));
    WPARAM Key = VK_NEXT;
    for (auto _ : State) {
        // Down to the end and back up: every step moves a page.
        if (B.Grid->Row() == B.Grid->RowCount() - 1)
            Key = VK_PRIOR;
        else if (B.Grid->Row() == 1)
            Key = VK_NEXT;
        B.Grid->Perform(WM_KEYDOWN, Key, 0);
        B.Grid->CancelSmoothing();
        UpdateWindow(B.Form.Handle());
    }
}

// The cells one grid view shows, drawn by cairo with pango's texts.
void BM_CairoPangoGridView(benchmark::State& State)
{
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, GridW, GridH);
    cairo_t* Cr = cairo_create(Surface);
    PangoLayout* Layout = pango_cairo_create_layout(Cr);
    PangoFontDescription* Face = pango_font_description_from_string("Liberation Sans");
    pango_font_description_set_absolute_size(Face, 11 * PANGO_SCALE);
    pango_layout_set_font_description(Layout, Face);
    pango_layout_set_width(Layout, (ColW - 6) * PANGO_SCALE);
    pango_layout_set_ellipsize(Layout, PANGO_ELLIPSIZE_MIDDLE);
    const int32_t ViewRows = GridH / RowH + 1;
    int32_t First = 1;
    for (auto _ : State) {
        First = First + 4 > 100000 - ViewRows ? 1 : First + 4;
        cairo_set_source_rgb(Cr, 0xF4 / 255.0, 0xF4 / 255.0, 0xF4 / 255.0);
        cairo_paint(Cr);
        for (int32_t i = 0; i < ViewRows; ++i) {
            const bool Header = i == 0;
            const int32_t Row = Header ? 0 : First + i - 1;
            for (int32_t C = 0; C < Cols; ++C) {
                if (Header)
                    cairo_set_source_rgb(Cr, 0.75, 0.75, 0.75);
                else if (i == 1 && C == 0)
                    cairo_set_source_rgb(Cr, 0x87 / 255.0, 0xC3 / 255.0, 1.0);
                else
                    cairo_set_source_rgb(Cr, 0xF4 / 255.0, 0xF4 / 255.0, 0xF4 / 255.0);
                cairo_rectangle(Cr, C * ColW, i * RowH, ColW, RowH);
                cairo_fill(Cr);
                const std::string Text = Utf16ToUtf8(CellText(Row, C));
                pango_layout_set_text(Layout, Text.c_str(), -1);
                cairo_set_source_rgb(Cr, 0, 0, 0);
                cairo_move_to(Cr, C * ColW + 3, i * RowH + 1);
                pango_cairo_show_layout(Cr, Layout);
            }
        }
        cairo_surface_flush(Surface);
        benchmark::ClobberMemory();
    }
    pango_font_description_free(Face);
    g_object_unref(Layout);
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
}

BENCHMARK(BM_GridPageDown)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoPangoGridView)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    InitQuickFontUnit();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("string_grid_page_down_100k_vs_cairo_pango", "BM_GridPageDown/100000", "BM_CairoPangoGridView");
    Reporter.PrintRatio("string_grid_page_down_100k_vs_100_rows", "BM_GridPageDown/100000", "BM_GridPageDown/100");
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
