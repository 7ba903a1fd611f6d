// The memo with long texts: one keystroke (the character inserted, the text laid out again and
// the memo repainted) in texts of 1,000, 10,000 and 100,000 lines of 40 characters, word-wrapped
// in 800 pixels, against pango setting and measuring the same text at the same width; and one
// screen of the memo painted from the middle of 100,000 lines against one of a 100-line text
// and against pango drawing those screen's lines into a cairo surface.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

#include "Units/controls/QuickMemo.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"
#include "platform/win/CodePage.h"
#include "platform/win/Painting.h"

namespace {

constexpr int32_t MemoW = 800, MemoH = 600;

std::u16string Lines(int32_t Count)
{
    const std::u16string Line = u"Mixer insert reverb tail send level pan ";
    std::u16string S;
    S.reserve(size_t(Count) * (Line.size() + 1));
    for (int32_t i = 0; i < Count; ++i)
        S += Line + u'\r';
    return S;
}

// The same lines for pango, broken as its paragraphs are.
std::string PangoText(int32_t Count)
{
    std::string S = Utf16ToUtf8(Lines(Count));
    std::replace(S.begin(), S.end(), '\r', '\n');
    return S;
}

// A shown memo on a host window with the text, its cursor in the middle.
struct TMemoBench {
    explicit TMemoBench(int32_t LineCount) : Form(MemoW, MemoH, 0xFF202830)
    {
        Memo = new TQuickMemo(&Form);
        Memo->SetParent(&Form);
        Memo->SetBounds(0, 0, MemoW, MemoH);
        Memo->QuickFont().SetName("P_Normal");
        Form.Show();
        Memo->HandleNeeded();
        Memo->SetText(Lines(LineCount));
        Memo->SetCursorPos(int32_t(Memo->Text().size() / 2));
        Memo->SetFocus();
        UpdateWindow(Form.Handle());
    }
    TAnimClockScope Anim;
    TBenchPaintHost Form;
    TQuickMemo* Memo;
};

void BM_MemoKeystroke(benchmark::State& State)
{
    TMemoBench B(int32_t(State.range(0)));
    int32_t Round = 0;
    for (auto _ : State) {
        // Typing and taking it back: the text keeps its size from round to round.
        if (Round++ & 1)
            B.Memo->Undo();
        else
            B.Memo->InsertChar(u'x');
        UpdateWindow(B.Form.Handle());
    }
    State.counters["lines"] = double(B.Memo->CharPosT().back().y) / B.Memo->LineHeight();
}

void BM_PangoSetAndMeasure(benchmark::State& State)
{
    std::string Utf8[2] = {PangoText(int32_t(State.range(0))), PangoText(int32_t(State.range(0)))};
    Utf8[1][Utf8[1].size() / 2] = 'x';
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, MemoW, MemoH);
    cairo_t* Cr = cairo_create(Surface);
    PangoLayout* Layout = pango_cairo_create_layout(Cr);
    PangoFontDescription* Face = pango_font_description_from_string("Liberation Sans");
    pango_font_description_set_absolute_size(Face, 11 * PANGO_SCALE);
    pango_layout_set_font_description(Layout, Face);
    pango_layout_set_width(Layout, (MemoW - 25) * PANGO_SCALE);
    pango_layout_set_wrap(Layout, PANGO_WRAP_WORD);
    int32_t Round = 0;
    for (auto _ : State) {
        pango_layout_set_text(Layout, Utf8[Round++ & 1].c_str(), -1);
        int W, H;
        pango_layout_get_pixel_size(Layout, &W, &H);
        benchmark::DoNotOptimize(H);
    }
    pango_font_description_free(Face);
    g_object_unref(Layout);
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
}

void BM_MemoScreen(benchmark::State& State)
{
    TMemoBench B(int32_t(State.range(0)));
    B.Memo->SetVPos(B.Memo->VMax() / 2);
    B.Memo->CancelSmoothing();
    UpdateWindow(B.Form.Handle());
    for (auto _ : State) {
        B.Memo->Invalidate();
        UpdateWindow(B.Form.Handle());
    }
}

// The lines one memo screen shows, laid out and drawn by pango.
void BM_PangoScreen(benchmark::State& State)
{
    const std::string Screen = PangoText(MemoH / 14 + 2);
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, MemoW, MemoH);
    cairo_t* Cr = cairo_create(Surface);
    PangoLayout* Layout = pango_cairo_create_layout(Cr);
    PangoFontDescription* Face = pango_font_description_from_string("Liberation Sans");
    pango_font_description_set_absolute_size(Face, 11 * PANGO_SCALE);
    pango_layout_set_font_description(Layout, Face);
    pango_layout_set_width(Layout, (MemoW - 25) * PANGO_SCALE);
    pango_layout_set_wrap(Layout, PANGO_WRAP_WORD);
    for (auto _ : State) {
        cairo_set_source_rgb(Cr, 0x20 / 255.0, 0x28 / 255.0, 0x30 / 255.0);
        cairo_paint(Cr);
        cairo_set_source_rgb(Cr, 0.9, 0.9, 0.9);
        pango_layout_set_text(Layout, Screen.c_str(), -1);
        cairo_move_to(Cr, 4, 1);
        pango_cairo_show_layout(Cr, Layout);
        cairo_surface_flush(Surface);
        benchmark::ClobberMemory();
    }
    pango_font_description_free(Face);
    g_object_unref(Layout);
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
}

BENCHMARK(BM_MemoKeystroke)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PangoSetAndMeasure)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Pango takes minutes a round here: one round.
BENCHMARK(BM_PangoSetAndMeasure)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoScreen)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PangoScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    InitQuickFontUnit();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    for (const char* N : {"1000", "10000"})
        Reporter.PrintRatio((std::string("memo_keystroke_") + N + "_vs_pango").c_str(),
                            std::string("BM_MemoKeystroke/") + N, std::string("BM_PangoSetAndMeasure/") + N);
    Reporter.PrintRatio("memo_keystroke_100000_vs_pango", "BM_MemoKeystroke/100000",
                        "BM_PangoSetAndMeasure/100000/iterations:1");
    Reporter.PrintRatio("memo_screen_100k_vs_100_lines", "BM_MemoScreen/100000", "BM_MemoScreen/100");
    Reporter.PrintRatio("memo_screen_100k_vs_pango", "BM_MemoScreen/100000", "BM_PangoScreen");
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
