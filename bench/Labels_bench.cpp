// A large window's labels: 1,000 auto-sized labels (mixed alignments, 10 to 40 characters of
// Latin and Cyrillic text, every fifth word-wrapped in 120 pixels) measured and painted on a
// 1920 x 1080 form, against pango laying out and drawing the same strings in the same face and
// size into a cairo ARGB32 surface. A label has no shaping to do, so it should not be slower.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFontPresets.h"
#include "bench/Interleaved.h"
#include "bench/RatioReporter.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t FormW = 1920, FormH = 1080, Count = 1000;
constexpr int32_t WrapWidth = 120;

struct TLabelCase {
    std::u16string Text[2]; // alternated, so that every round measures anew
    TAlignment Alignment;
    bool Wrap;
    int32_t X, Y;
};

std::vector<TLabelCase> MakeCases()
{
    const std::u16string Latin = u"Mixer insert reverb tail send level pan ";
    const std::u16string Cyrillic = u"Сброс громкость канал эффект ";
    std::vector<TLabelCase> Cases;
    for (int32_t i = 0; i < Count; ++i) {
        const std::u16string& Source = i % 2 ? Cyrillic : Latin;
        // The product is taken first, then the remainder, so lengths run from 10 to 40: label 5
        // gives 35 % 31 = 4 and so 14 characters.
        const size_t Length = 10 + size_t(i * 7 % 31);
        std::u16string Text;
        // The Cyrillic source has 29 characters, so longer labels repeat it before the cut. Every
        // character here is one UTF-16 unit, so the cut splits none.
        while (Text.size() < Length)
            Text += Source;
        Text.resize(Length);
        std::u16string Other = Text;
        // Neither source holds an exclamation mark, so a label's two captions always differ while
        // their length stays equal.
        Other.back() = u'!';
        // Eight columns stand 236 pixels apart and rows 8 pixels apart, so neighbouring rows
        // overlap. Label 999 lands at x = 7 * 236 + 4 = 1656 and y = 124 * 8 = 992, which leaves
        // room for a wrapped label's 40 pixels.
        Cases.push_back({{Text, Other}, TAlignment(i % 3), i % 5 == 0, (i % 8) * 236 + 4, (i / 8) * 8 % (FormH - 40)});
    }
    return Cases;
}

// Walks the pixels as one run, so rows must follow each other without padding. The comparison
// covers all 32 bits, alpha included, and counts antialiased edges as ink.
double InkedShare(const uint32_t* Pixels, uint32_t Background)
{
    size_t Inked = 0;
    for (size_t i = 0; i < size_t(FormW) * FormH; ++i)
        Inked += Pixels[i] != Background;
    return double(Inked) / (double(FormW) * FormH);
}

void BM_QuickLabels(benchmark::State& State)
{
    const std::vector<TLabelCase> Cases = MakeCases();
    std::vector<std::unique_ptr<TQuickLabel>> Labels;
    for (const TLabelCase& C : Cases) {
        auto L = std::make_unique<TQuickLabel>(nullptr);
        L->QuickFont().SetName("P_Normal");
        L->SetAlignment(C.Alignment);
        L->SetOptions(C.Wrap ? loWordWrap | loTransparent : loAutoSize | loTransparent);
        L->SetBounds(C.X, C.Y, C.Wrap ? WrapWidth : 64, C.Wrap ? 40 : 16);
        Labels.push_back(std::move(L));
    }
    TDIB Form(FormW, FormH, 32, true);
    int32_t Round = 0;
    for (auto _ : State) {
        Form.FillRect({0, 0, FormW, FormH}, 0xFF202830, 256);
        for (size_t i = 0; i < Labels.size(); ++i) {
            TQuickLabel& L = *Labels[i];
            L.SetCaption(Cases[i].Text[Round & 1]);
            L.SetPaintDIB(Form, L.Left(), L.Top());
        }
        ++Round;
        benchmark::DoNotOptimize(Form.PBits());
    }
    // The share of the form the text inked, to see that both sides drew alike.
    State.counters["inked"] = InkedShare(reinterpret_cast<const uint32_t*>(Form.PBits()), 0xFF202830);
}

void BM_PangoLabels(benchmark::State& State)
{
    const std::vector<TLabelCase> Cases = MakeCases();
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FormW, FormH);
    cairo_t* Cr = cairo_create(Surface);
    PangoFontDescription* Face = pango_font_description_from_string("Liberation Sans");
    // An absolute size is in device units, so this is 11 pixels whatever the font map's
    // resolution; the plain size call would take points.
    pango_font_description_set_absolute_size(Face, 11 * PANGO_SCALE);
    std::vector<PangoLayout*> Layouts;
    std::vector<std::string> Texts[2];
    for (const TLabelCase& C : Cases) {
        PangoLayout* L = pango_cairo_create_layout(Cr);
        pango_layout_set_font_description(L, Face);
        // A layout without a width aligns lines within its own longest line, so this moves nothing
        // in one-line text and matters for the wrapped ones.
        pango_layout_set_alignment(L, C.Alignment == taRightJustify ? PANGO_ALIGN_RIGHT
                                      : C.Alignment == taCenter   ? PANGO_ALIGN_CENTER
                                                                  : PANGO_ALIGN_LEFT);
        if (C.Wrap) {
            pango_layout_set_width(L, WrapWidth * PANGO_SCALE);
            pango_layout_set_wrap(L, PANGO_WRAP_WORD);
        }
        Layouts.push_back(L);
        // Pango takes UTF-8; converting ahead keeps that cost out of the timed loop.
        for (int k = 0; k < 2; ++k)
            Texts[k].push_back(Utf16ToUtf8(C.Text[k]));
    }
    int32_t Round = 0;
    for (auto _ : State) {
        // The same colour as 0xFF202830 in the other benchmark. InkedShare compares exact values,
        // so a different clear colour would count the whole form as inked.
        cairo_set_source_rgb(Cr, 0x20 / 255.0, 0x28 / 255.0, 0x30 / 255.0);
        cairo_paint(Cr);
        cairo_set_source_rgb(Cr, 0.9, 0.9, 0.9);
        for (size_t i = 0; i < Layouts.size(); ++i) {
            pango_layout_set_text(Layouts[i], Texts[Round & 1][i].c_str(), -1);
            int W, H;
            pango_layout_get_pixel_size(Layouts[i], &W, &H); // the measure a label's auto-size takes
            cairo_move_to(Cr, Cases[i].X, Cases[i].Y);
            pango_cairo_show_layout(Cr, Layouts[i]);
        }
        ++Round;
        cairo_surface_flush(Surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(Surface));
    }
    State.counters["inked"] =
        InkedShare(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(Surface)), 0xFF202830);
    for (PangoLayout* L : Layouts)
        g_object_unref(L);
    pango_font_description_free(Face);
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
}

} // namespace

// Five repetitions put /repeats:5 into the reported names and the aggregates add _median. The
// ratio in main looks up those exact names, so a new count has to be changed there too.
BENCHMARK(BM_QuickLabels)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PangoLabels)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    // The font unit is set up before the run and released after it, because the labels are made
    // and destroyed inside the benchmark function.
    InitQuickFontUnit();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // This is the labels' time over pango's, so 1 or less means the labels are at least as fast.
    Reporter.PrintRatio("1000_labels_vs_pango", "BM_QuickLabels/repeats:5_median", "BM_PangoLabels/repeats:5_median");
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
