// The vector keyboard of eleven octaves, 1001 x 64 with an 18-pixel gutter, a layer and the
// middle note, painted whole, against cairo drawing the same rectangles, gradients and gloss
// quadrilaterals and pango laying out and drawing the same labels into an ARGB32 surface over
// the same memory; and a note-on's repaint (the key's rectangle through the paint list) against
// that whole paint. Not pixel-equal: the same shapes, gradients and texts.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/AllTools_Color.h"
#include "Units/controls/MusicControls_VectorKeyboard.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "bench/CairoTarget.h"
#include "bench/Interleaved.h"
#include "bench/PaintHost.h"
#include "bench/RatioReporter.h"
#include "platform/win/CodePage.h"

namespace {

// Eleven octaves of 91 pixels make 1001, and each octave's seven white keys are 13 pixels wide.
constexpr int32_t KbW = 1001, KbH = 64, Gutter = 18;
constexpr uint32_t Background = 0xFF202428;

// Both the shared keyboard and the one in BM_NoteOnRepaint get these settings, so their paint
// times can be compared. Keys 0 to 131 are the eleven octaves, and the layer from 24 to 107 covers
// seven of them, leaving keys outside it on both sides.
void SetUp(TQuickVectorMIDIKb& K)
{
    K.SetBounds(0, 0, KbW, KbH);
    K.SetGutterSize(Gutter);
    K.SetMinKey(0);
    K.MaxKey = 131;
    K.SetColor(0x00302010);
    K.UpdateKeyColors();
    K.UpdateMetrics();
    K.SetLayerKey(0, 24);
    K.SetLayerKey(1, 107);
}

TQuickVectorMIDIKb& Keyboard()
{
    // The keyboard is never deleted, so no destructor of it runs at exit, after main has shut the
    // font unit down.
    static TQuickVectorMIDIKb* K = [] {
        auto* New = new TQuickVectorMIDIKb(nullptr);
        SetUp(*New);
        return New;
    }();
    return *K;
}

// Gives the share of pixels that differ from the background, 0 for an untouched frame and 1 for a
// fully covered one. Both full paints report it, so a side that draws much less than the other
// shows up.
double Inked(const TDIB& D)
{
    int32_t n = 0;
    for (int32_t y = 0; y < D.Height(); ++y)
        for (int32_t x = 0; x < D.Width(); ++x)
            n += D.ReadPixel(x, y) != Background;
    return double(n) / (D.Width() * D.Height());
}

void BM_VectorKeyboardPaint(benchmark::State& State)
{
    TQuickVectorMIDIKb& K = Keyboard();
    TDIB Frame(KbW, KbH, 32, true);
    for (auto _ : State) {
        Frame.FillRect({0, 0, KbW, KbH}, Background, 256);
        K.SetPaintDIB(Frame, 0, 0);
        benchmark::ClobberMemory();
    }
    // Counted after the loop, so reading the pixels back isn't timed.
    State.counters["inked"] = Inked(Frame);
}

// What cairo draws: each shape with its colours, worked out once from the keyboard's own geometry.
struct TCairoKey {
    TRect R;
    bool Black, Flat, InLayer;
    uint32_t Top, Bottom, Edge; // pixel colours
};

// Splits a 0xAARRGGBB colour into fractions. Alpha scales the colour's own alpha: opaque black
// with 48/256 gives 0.1875. The channels aren't premultiplied, since cairo does that itself.
void SetSource(cairo_t* Cr, uint32_t C, double Alpha = 1)
{
    cairo_set_source_rgba(Cr, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, (C & 0xFF) / 255.0,
                          Alpha * (C >> 24) / 255.0);
}

// Right and Bottom are exclusive, and whole-number edges cover whole pixels, so no edge is
// antialiased.
void FillRect(cairo_t* Cr, const TRect& R, uint32_t C, double Alpha = 1)
{
    cairo_rectangle(Cr, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    SetSource(Cr, C, Alpha);
    cairo_fill(Cr);
}

// Fills the current path with a two-stop gradient from (x1, y1) to (x2, y2).
void FillLinear(cairo_t* Cr, double x1, double y1, double x2, double y2, uint32_t A, uint32_t B)
{
    cairo_pattern_t* P = cairo_pattern_create_linear(x1, y1, x2, y2);
    for (const auto& [At, C] : {std::pair{0.0, A}, std::pair{1.0, B}})
        cairo_pattern_add_color_stop_rgba(P, At, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0,
                                          (C & 0xFF) / 255.0, (C >> 24) / 255.0);
    cairo_set_source(Cr, P);
    cairo_fill(Cr);
    // The context holds its own reference to the pattern, so this gives up only ours.
    cairo_pattern_destroy(P);
}

// Takes rectangles, layer state and colours from the keyboard itself, so both sides draw the same
// keys. Mixing and shading work on the keyboard's colour format, which is why the conversion to
// pixel colours comes last.
std::vector<TCairoKey> CairoKeys(TQuickVectorMIDIKb& K)
{
    std::vector<TCairoKey> Keys;
    const uint32_t Back = uint32_t(K.Color());
    for (int32_t Key = 0; Key <= 131; ++Key) {
        TRect R;
        K.GetKeyRect(Key, R);
        const bool Black = IsBlackKey(Key), In = K.KeyInLayer(Key);
        uint32_t C0 = uint32_t(K.ColorT[Black ? 3 : 0]), Cd = ShadeColor(C0, -26);
        if (!In && !Black) { // black keys are covered instead
            C0 = MixColors(Back, C0, 176);
            Cd = MixColors(Back, Cd, 176);
        }
        // The shaded colour goes to the top of the key and the plain one to the bottom. Key % 12
        // == 0 marks the C keys, which are filled flat instead of with a gradient.
        Keys.push_back({R, Black, Key % 12 == 0, In, OpaqueFromTColor(Cd), OpaqueFromTColor(C0),
                        OpaqueFromTColor(ShadeColor(Cd, -32))});
    }
    return Keys;
}

// Draws shadow row, body, lit left and bottom edges, then the gloss, each over the last. A key at
// {10, 18, 18, 48} has its shadow in row 47 and its body above, and the inset below becomes {11,
// 19, 16, 44}.
void CairoBlackKey(cairo_t* Cr, const TCairoKey& K)
{
    TRect R2 = K.R;
    --R2.Bottom;
    FillRect(Cr, {R2.Left, R2.Bottom, R2.Right, R2.Bottom + 1}, 0xFF000000, 48 / 256.0);
    FillRect(Cr, R2, K.Bottom);
    R2 = {R2.Left + 1, R2.Top + 1, R2.Right - 2, R2.Bottom - 3};
    cairo_rectangle(Cr, R2.Left, R2.Top, 1, R2.Bottom - R2.Top);
    FillLinear(Cr, R2.Left, R2.Bottom, R2.Left, R2.Top, BrightenColor(K.Bottom, 100), BrightenColor(K.Bottom, 16));
    FillRect(Cr, {R2.Left + 1, R2.Bottom - 1, R2.Right, R2.Bottom}, BrightenColor(K.Bottom, 40));
    ++R2.Left;
    // The gloss takes 85% of the inset height on the left and ends higher on the right, by two
    // pixels for each pixel of width. In the example h is 21 and J is 13, so its slanted edge runs
    // from (12, 40) to (16, 32). A short, wide key would make J negative, hence the clamp to 0.
    const int32_t h = (R2.Bottom - R2.Top) * 85 / 100, J = std::max(0, h - 2 * (R2.Right - R2.Left));
    cairo_move_to(Cr, R2.Left, R2.Top);
    cairo_line_to(Cr, R2.Left, R2.Top + h);
    cairo_line_to(Cr, R2.Right, R2.Top + J);
    cairo_line_to(Cr, R2.Right, R2.Top);
    cairo_close_path(Cr);
    // White at a quarter opacity fades to nothing towards the upper left; the end point lies left
    // of the key, so the fade isn't complete inside it.
    FillLinear(Cr, R2.Right, R2.Top + h, R2.Left - J, R2.Top, 0x40FFFFFF, 0x00FFFFFF);
    // The cover takes the whole key rectangle, shadow row included, so it has to come last.
    if (!K.InLayer)
        FillRect(Cr, K.R, 0xFF102030, 176 / 256.0);
}

void BM_CairoPangoKeyboard(benchmark::State& State)
{
    TQuickVectorMIDIKb& K = Keyboard();
    // Key colours and rectangles are worked out before the loop, so the timing holds only cairo's
    // and pango's drawing.
    const std::vector<TCairoKey> Keys = CairoKeys(K);
    TRect Lo, Hi, Mid;
    K.GetKeyRect(K.LayerMinKey(), Lo);
    K.GetKeyRect(K.LayerMaxKey(), Hi);
    K.GetKeyRect(K.MiddleNote(), Mid);
    const uint32_t GutterColour = OpaqueFromTColor(ShadeColor(uint32_t(K.WhiteColor()), -26));
    const uint32_t MiddleColour = OpaqueFromTColor(ShadeColor(uint32_t(K.ColorT[2]), -26));
    TDIB Frame(KbW, KbH, 32, true);
    cairo_t* Cr = CairoOn(Frame);
    PangoFontDescription* Face = pango_font_description_from_string("Liberation Sans");
    // An absolute size is in device units, so the text is 9 pixels high whatever the screen
    // resolution.
    pango_font_description_set_absolute_size(Face, 9 * PANGO_SCALE);
    PangoLayout* L = pango_cairo_create_layout(Cr);
    pango_layout_set_font_description(L, Face);
    // x is the left edge of the text, or its right edge when Right is set; then the text starts
    // its measured width before x. The one layout is reused, but each new text is laid out again,
    // so that cost stays in the measurement.
    const auto Label = [&](const std::string& Text, double x, bool Right) {
        pango_layout_set_text(L, Text.c_str(), -1);
        int W, H;
        pango_layout_get_pixel_size(L, &W, &H); // the measure that places it and tests the fit
        cairo_move_to(Cr, Right ? x - W : x, 2);
        SetSource(Cr, 0xFFFFFFFF);
        pango_cairo_show_layout(Cr, L);
    };
    for (auto _ : State) {
        FillRect(Cr, {0, 0, KbW, KbH}, Background);
        FillRect(Cr, {0, 0, KbW, Gutter}, GutterColour);
        FillRect(Cr, {Mid.Left, 0, Mid.Right, Gutter}, MiddleColour);
        Label(Utf16ToUtf8(KeyLabel(K.LayerMinKey())), Lo.Left + 1, false);
        Label(Utf16ToUtf8(KeyLabel(K.LayerMaxKey())), Hi.Right - 1, true);
        // Eleven labels, C0 to C10, one per octave: 10 * 91 = 910 is still inside the keyboard,
        // while 11 * 91 = 1001 is not.
        for (int32_t i = 0; i * 91 < KbW; ++i)
            Label("C" + std::to_string(i), i * 91 + 1, false);
        // These two covers dim the gutter outside the layer and come after the labels, so the
        // labels there are dimmed too.
        FillRect(Cr, {0, 0, Lo.Left, Gutter}, 0xFF102030, 176 / 256.0);
        FillRect(Cr, {Hi.Right, 0, KbW, Gutter}, 0xFF102030, 176 / 256.0);
        // White keys go first, because the black keys lie over their edges and would otherwise be
        // painted out.
        for (const TCairoKey& Key : Keys) {
            if (Key.Black)
                continue;
            FillRect(Cr, {Key.R.Left, Key.R.Top, Key.R.Right, Key.R.Top + 1}, Key.Edge);
            // The path is set before the choice of filling, since both branches fill the current
            // path. It starts one row down, below the edge line.
            cairo_rectangle(Cr, Key.R.Left, Key.R.Top + 1, Key.R.Right - Key.R.Left, Key.R.Bottom - Key.R.Top - 1);
            if (Key.Flat) {
                SetSource(Cr, Key.Top);
                cairo_fill(Cr);
            } else {
                FillLinear(Cr, 0, Key.R.Top + 1, 0, Key.R.Bottom, Key.Top, Key.Bottom);
            }
        }
        for (const TCairoKey& Key : Keys)
            if (Key.Black)
                CairoBlackKey(Cr, Key);
        // Cairo may hold drawing back; the flush makes sure that the pixels have reached the
        // frame's memory within the timed pass.
        cairo_surface_flush(cairo_get_target(Cr));
        benchmark::ClobberMemory();
    }
    State.counters["inked"] = Inked(Frame);
    g_object_unref(L);
    pango_font_description_free(Face);
    cairo_destroy(Cr);
}

// One key pressed or let go, then the window's update: only the key's rectangle is painted.
void BM_NoteOnRepaint(benchmark::State& State)
{
    TBenchPaintHost Form(KbW, KbH, Background);
    auto* K = new TQuickVectorMIDIKb(&Form);
    K->SetParent(&Form);
    SetUp(*K);
    Form.Show();
    // The first full paint is done here, before timing, so the loop meets only the repaints caused
    // by key changes.
    UpdateWindow(Form.Handle());
    int32_t i = 0;
    for (auto _ : State) {
        // Each key gets two passes, a press and then a release: i = 0 and 1 use key 24, 2 and 3
        // use key 25, 166 and 167 use key 107, and 168 starts again at 24. The keys stay inside
        // the layer.
        const int32_t Key = 24 + i / 2 % 84;
        if (i % 2 == 0)
            K->PressKey(Key);
        else
            K->ReleaseKey(Key);
        // Paints the invalid area at once; otherwise the changes of many passes would merge into
        // one later repaint.
        UpdateWindow(Form.Handle());
        ++i;
    }
}

// Only aggregates of the five repetitions are reported, which is why main asks for names ending in
// "/repeats:5_median".
BENCHMARK(BM_VectorKeyboardPaint)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CairoPangoKeyboard)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NoteOnRepaint)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int Argc, char** Argv)
{
    InitializeInterleaved(Argc, Argv);
    // Fonts and metrics have to be ready before the benchmarks run, since the keyboards are
    // created and painted inside them.
    InitQuickFontUnit();
    InitDispMetrics();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("vector_keyboard_1001x64_paint_vs_cairo_pango", "BM_VectorKeyboardPaint/repeats:5_median",
                        "BM_CairoPangoKeyboard/repeats:5_median");
    // The note-on's time goes first, so this is the part of a full paint that one key costs.
    Reporter.PrintRatio("vector_keyboard_note_on_repaint_vs_full_paint", "BM_NoteOnRepaint/repeats:5_median",
                        "BM_VectorKeyboardPaint/repeats:5_median");
    // The font unit is closed only after the last benchmark has finished drawing text.
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
