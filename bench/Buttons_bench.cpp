// A tool-bar-heavy window's buttons: 200 vector buttons (rounded gradient frames, captions of 6
// to 12 characters, 16-pixel glyphs, 40 of them with a drop-down arrow) repainted whole on a
// 1920 x 1080 form, against cairo filling the same rounded gradient rectangles and pango drawing
// the same captions into an ARGB32 surface over the same memory. Then one animation tick in
// which 20 of the buttons move their effect and repaint alone, against the whole repaint.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Units/controls/MyTransBtn.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFontPresets.h"
#include "bench/Interleaved.h"
#include "bench/RatioReporter.h"
#include "platform/win/CodePage.h"

namespace {

// The grid relies on these sizes: 20 columns end at x = 1918 and 10 rows at y = 968, so each
// button lies whole on the form.
constexpr int32_t FormW = 1920, FormH = 1080, Count = 200, Animating = 20;
constexpr int32_t BtnW = 90, BtnH = 24, Glyph = 16;
constexpr uint32_t Background = 0xFF202830;

// A button whose effect a tick moves, as the clock's callback would.
class TBenchBtn : public TCustomQuickBtn {
public:
    using TCustomQuickBtn::TCustomQuickBtn;
    // Stores the step without painting; the tick repaints the button itself through SetPaintDIB.
    void SetFXStep(int32_t Value) { FX_Step = Value; }
};

struct TButtonCase {
    std::u16string Caption;
    int32_t X, Y;
    bool Arrow;
};

// Derives everything from the index, so our buttons and the cairo version get the same captions,
// places and arrows.
std::vector<TButtonCase> MakeCases()
{
    const std::u16string Words = u"PlayStopRecordLoopMetronomeTempoPatternMixer";
    std::vector<TButtonCase> Cases;
    for (int32_t i = 0; i < Count; ++i) {
        // i * 5 % 7 runs over 0 to 6, which gives lengths of 6 to 12. The start is taken modulo
        // what is left of the 44 characters, so substr never comes up short. Button 20 gets length
        // 8 and start 60 % 36 = 24, "omeTempo", at x = 4, y = 112.
        const size_t Length = 6 + size_t(i * 5 % 7);
        Cases.push_back({Words.substr(size_t(i * 3) % (Words.size() - Length), Length), (i % 20) * (BtnW + 6) + 4,
                         (i / 20) * (BtnH + 80) + 8, i % 5 == 0});
    }
    return Cases;
}

// Paints two 16-pixel images side by side in one strip. SetILCount(2) declares the pair, which
// tbHasDownGlyph needs for its second state.
std::unique_ptr<TDIBmp> MakeGlyph()
{
    auto S = std::make_unique<TDIBmp>(2 * Glyph, Glyph, 32, true);
    S->FillRect({0, 0, Glyph, Glyph}, 0xFF60C0E0, 256);
    S->FillRect({Glyph, 0, 2 * Glyph, Glyph}, 0xFFE0A040, 256);
    S->SetILCount(2);
    S->PPI = 96;
    return S;
}

std::vector<std::unique_ptr<TBenchBtn>> MakeButtons(const std::vector<TButtonCase>& Cases, const TDIBmp& Strip)
{
    std::vector<std::unique_ptr<TBenchBtn>> Buttons;
    for (const TButtonCase& C : Cases) {
        // The buttons get no parent and no window of their own; they are painted straight into the
        // bitmap given to SetPaintDIB.
        auto B = std::make_unique<TBenchBtn>(nullptr);
        B->QuickFont().SetName("P_Normal");
        B->QuickFont().SetColor(0x00F0F0F0);
        B->SetColor(TColor(0x00705848));
        B->SetStyle(FS_Sober);
        B->SetAllCorners(BC_Rounded_Medium);
        B->SetTextAlign(ttaBitmapRight);
        // Each button has the two-state glyph, and those with C.Arrow, every fifth, add the
        // drop-down arrow.
        B->SetOptions(tbHasDownGlyph | (C.Arrow ? TTransBtnOptions(tbDownArrow) : 0u));
        B->SetFXType(FX_Blend);
        B->SetGlyph(Strip);
        B->SetCaption(C.Caption);
        B->SetBounds(C.X, C.Y, BtnW, BtnH);
        Buttons.push_back(std::move(B));
    }
    return Buttons;
}

// Clears the form first, so that blended edges and effects start from the plain background and do
// not build up from one repaint to the next. The clearing is timed, as cairo_paint is on the other
// side.
void RepaintAll(TDIB& Form, std::vector<std::unique_ptr<TBenchBtn>>& Buttons)
{
    Form.FillRect({0, 0, FormW, FormH}, Background, 256);
    for (auto& B : Buttons)
        B->SetPaintDIB(Form, B->Left(), B->Top());
}

void BM_QuickButtonsRepaint(benchmark::State& State)
{
    // Declared before the buttons and therefore destroyed after them.
    const auto Strip = MakeGlyph();
    auto Buttons = MakeButtons(MakeCases(), *Strip);
    TDIB Form(FormW, FormH, 32, true);
    for (auto _ : State) {
        RepaintAll(Form, Buttons);
        benchmark::DoNotOptimize(Form.PBits());
    }
}

// One tick: 20 buttons move their effect and each repaints over its own background.
void BM_QuickButtonsAnimTick(benchmark::State& State)
{
    const auto Strip = MakeGlyph();
    auto Buttons = MakeButtons(MakeCases(), *Strip);
    TDIB Form(FormW, FormH, 32, true);
    // Paints the whole form once before timing, so the ticks change a window that is already
    // complete.
    RepaintAll(Form, Buttons);
    int32_t Step = 0;
    for (auto _ : State) {
        // Each tick moves the effect on and wraps below 12288: 1360, 2720, up to 12240 on the
        // ninth tick, then 1312. The buttons thus keep painting at changing steps.
        Step = (Step + 1360) % 12288;
        for (int32_t i = 0; i < Animating; ++i) {
            // Takes buttons 0, 10, 20 up to 190, two in each row. These indices are all multiples
            // of 5, so each animated button also draws an arrow.
            TBenchBtn& B = *Buttons[size_t(i * (Count / Animating))];
            B.SetFXStep(Step);
            // Restores the background under this button alone; without it the new effect step
            // would be blended over the previous one.
            Form.FillRect(B.BoundsRect(), Background, 256);
            B.SetPaintDIB(Form, B.Left(), B.Top());
        }
        benchmark::DoNotOptimize(Form.PBits());
    }
}

// The same rounded rectangles with a vertical gradient and a hairline, the glyph, the caption
// and for every fifth a filled triangle, with cairo and pango over the same memory.
void BM_CairoPangoButtons(benchmark::State& State)
{
    const std::vector<TButtonCase> Cases = MakeCases();
    TDIB Form(FormW, FormH, 32, true);
    // Wraps the form's own pixels without copying them, so both sides write to the same kind of
    // memory. The surface must go before Form does.
    cairo_surface_t* Surface = cairo_image_surface_create_for_data(Form.PBits(), CAIRO_FORMAT_ARGB32, FormW, FormH,
                                                                   int(Form.Stride()));
    cairo_t* Cr = cairo_create(Surface);
    PangoFontDescription* Face = pango_font_description_from_string("Liberation Sans");
    // An absolute size is in device units, so the text is 11 pixels high whatever the resolution.
    pango_font_description_set_absolute_size(Face, 11 * PANGO_SCALE);
    std::vector<PangoLayout*> Layouts;
    // The layouts are made once, outside the loop, so the timed part draws captions without
    // setting their text again.
    for (const TButtonCase& C : Cases) {
        PangoLayout* L = pango_cairo_create_layout(Cr);
        pango_layout_set_font_description(L, Face);
        // Pango copies the text, so the temporary UTF-8 string may end with this statement. The -1
        // tells it to read up to the terminating zero.
        pango_layout_set_text(L, Utf16ToUtf8(C.Caption).c_str(), -1);
        Layouts.push_back(L);
    }
    cairo_pattern_t* Face1 = cairo_pattern_create_linear(0, 0, 0, BtnH);
    cairo_pattern_add_color_stop_rgb(Face1, 0, 0x60 / 255.0, 0x70 / 255.0, 0x88 / 255.0);
    cairo_pattern_add_color_stop_rgb(Face1, 1, 0x38 / 255.0, 0x44 / 255.0, 0x58 / 255.0);
    constexpr double r = 4;
    for (auto _ : State) {
        cairo_set_source_rgb(Cr, 0x20 / 255.0, 0x28 / 255.0, 0x30 / 255.0);
        cairo_paint(Cr);
        for (size_t i = 0; i < Cases.size(); ++i) {
            const TButtonCase& C = Cases[i];
            // The half-pixel offset and the size less 1 put the one-pixel line on pixel centres:
            // its right side runs at C.X + 89.5, inside the button's last column, so the hairline
            // stays sharp.
            const double x = C.X + 0.5, y = C.Y + 0.5, w = BtnW - 1, h = BtnH - 1;
            // A current point is left over from the previous button's caption, and the first arc
            // would be joined to it by a line without this.
            cairo_new_sub_path(Cr);
            // Angles grow clockwise because y points down. The arcs go from the top right corner
            // round to the top left one, and cairo adds the straight sides between them.
            cairo_arc(Cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
            cairo_arc(Cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
            cairo_arc(Cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
            cairo_arc(Cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
            cairo_close_path(Cr);
            cairo_save(Cr);
            cairo_translate(Cr, 0, C.Y);
            cairo_set_source(Cr, Face1);
            cairo_restore(Cr);
            // Fills without clearing the path, so the stroke below can outline the same shape.
            cairo_fill_preserve(Cr);
            cairo_set_source_rgb(Cr, 0.1, 0.1, 0.12);
            cairo_set_line_width(Cr, 1);
            cairo_stroke(Cr);
            cairo_set_source_rgb(Cr, 0x60 / 255.0, 0xC0 / 255.0, 0xE0 / 255.0);
            // A filled square in the colour of the strip's first image takes the glyph's place,
            // centred in the height: (24 - 16) / 2 = 4.
            cairo_rectangle(Cr, C.X + 4, C.Y + (BtnH - Glyph) / 2, Glyph, Glyph);
            cairo_fill(Cr);
            cairo_set_source_rgb(Cr, 0.94, 0.94, 0.94);
            cairo_move_to(Cr, C.X + Glyph + 10, C.Y + 5);
            pango_cairo_show_layout(Cr, Layouts[i]);
            if (C.Arrow) {
                // The triangle is 8 pixels wide and 5 high, with its tip pointing down, centred 10
                // pixels in from the right edge.
                const double ax = C.X + BtnW - 10, ay = C.Y + BtnH / 2.0;
                cairo_move_to(Cr, ax - 4, ay - 2);
                cairo_line_to(Cr, ax + 4, ay - 2);
                cairo_line_to(Cr, ax, ay + 3);
                cairo_close_path(Cr);
                cairo_fill(Cr);
            }
        }
        // Cairo must finish its drawing before Form's pixels are read directly.
        cairo_surface_flush(Surface);
        benchmark::DoNotOptimize(Form.PBits());
    }
    cairo_pattern_destroy(Face1);
    for (PangoLayout* L : Layouts)
        g_object_unref(L);
    pango_font_description_free(Face);
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
}

} // namespace

// With five repetitions and aggregates alone reported, the result names end in
// "/repeats:5_median". A change of the count here must be made in main's strings as well.
BENCHMARK(BM_QuickButtonsRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CairoPangoButtons)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QuickButtonsAnimTick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    // The fonts must exist before any benchmark makes a button, which picks "P_Normal" by name,
    // and stay until the last one has run.
    InitQuickFontUnit();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("200_buttons_vs_cairo_pango", "BM_QuickButtonsRepaint/repeats:5_median",
                        "BM_CairoPangoButtons/repeats:5_median");
    // A tick paints a tenth of the buttons and clears just their rectangles instead of the whole
    // form.
    Reporter.PrintRatio("20_buttons_tick_vs_full_repaint", "BM_QuickButtonsAnimTick/repeats:5_median",
                        "BM_QuickButtonsRepaint/repeats:5_median");
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
