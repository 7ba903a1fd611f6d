// The font cache against cairo: a 30-character label drawn again and again into a 32-bit
// surface, and a thousand distinct strings measured against one kept pango layout, which caches
// its glyphs as our cache does. Drawing the label once warm allocates nothing: the allocations
// per call are printed.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdio>
#include <string>
#include <vector>

#include "bench/HeapCounter.h"
#include "bench/RatioReporter.h"
#include "platform/win/CodePage.h"
#include "platform/fontcache/FontCache.h"

namespace {

// Compares drawing and measuring text through TQuickCachedFont with cairo and pango at the same
// size. The label pair draws one fixed string over itself again and again, and the measuring pair
// goes through the same thousand strings per iteration. Our side acquires its font through OurFont
// and must hand it back with Release, while the cairo side opens the font file itself through
// TFreeTypeFace. After the benchmarks, main acquires the font once more to count heap allocations
// per draw.
constexpr const char* FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double FontHeight = 14;
constexpr int32_t SurfaceW = 320, SurfaceH = 32;
const std::u16string Label = u"Mixer insert 12 - Reverb tail"; // 30 characters with the space

std::vector<std::u16string> DistinctStrings()
{
    std::vector<std::u16string> Strings;
    for (int32_t I = 0; I < 1000; ++I) {
        // The number differs for every I, so no two strings are equal. I = 27 gives "Pattern B /
        // track 213813".
        std::u16string S = u"Pattern " + std::u16string(1, char16_t(u'A' + I % 26)) + u" / track ";
        for (char C : std::to_string(I * 7919))
            S += char16_t(C);
        Strings.push_back(S);
    }
    return Strings;
}

// Owns a FreeType library and one face opened from it. The face belongs to the library, so it is
// closed first.
struct TFreeTypeFace {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
    TFreeTypeFace()
    {
        FT_Init_FreeType(&Library);
        FT_New_Face(Library, FontFile, 0, &Face);
        // Sizes are in 1/64 point, so 14 becomes 896. At 72 dpi a point is one pixel, which makes
        // the em 14 pixels, the same as the size given to cairo later.
        FT_Set_Char_Size(Face, FT_F26Dot6(FontHeight * 64), FT_F26Dot6(FontHeight * 64), 72, 72);
    }
    ~TFreeTypeFace()
    {
        FT_Done_Face(Face);
        FT_Done_FreeType(Library);
    }
};

// Each call acquires the font anew, so every caller has to pair it with one Release.
TQuickCachedFont* OurFont()
{
    TQuickFontProperties P;
    P.Height = float(FontHeight);
    return FontCache_AcquireFont(FontFile, P);
}

void BM_LabelOurs(benchmark::State& State)
{
    TQuickCachedFont* Font = OurFont();
    std::vector<uint8_t> Pixels(size_t(SurfaceW) * SurfaceH * 4, 0);
    for (auto _ : State) {
        // The parameters are filled in again for every call because DrawText also reports through
        // them: the measuring benchmark reads its result from Right.
        TQFTextParams P;
        P.Buffer = Pixels.data();
        // The stride is in bytes: 320 pixels of 4 bytes make 1280 per row, matching the size of
        // Pixels.
        P.Stride = SurfaceW * 4, P.Width = SurfaceW, P.Height = SurfaceH;
        P.Left = 2, P.Top = 4, P.Right = SurfaceW, P.Bottom = SurfaceH;
        P.s = Label.c_str();
        P.Color = 0xFFE0E0E0;
        P.Format = 0x8000;
        Font->DrawText(P);
        benchmark::DoNotOptimize(Pixels.data());
    }
    Font->Release();
}

void BM_LabelCairo(benchmark::State& State)
{
    TFreeTypeFace Ft;
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SurfaceW, SurfaceH);
    cairo_t* Cr = cairo_create(Surface);
    // Cairo does not take over the FreeType face, so Ft has to outlive the cairo objects. They are
    // destroyed explicitly at the end, before Ft goes out of scope.
    cairo_font_face_t* Face = cairo_ft_font_face_create_for_ft_face(Ft.Face, 0);
    cairo_set_font_face(Cr, Face);
    cairo_set_font_size(Cr, FontHeight);
    // 0.88 is close to 0xE0 / 255 = 0.878, the grey of our label.
    cairo_set_source_rgba(Cr, 0.88, 0.88, 0.88, 1);
    // The same glyphs at the same places as ours: laid out once, drawn each time.
    std::vector<cairo_glyph_t> Glyphs;
    double X = 2;
    // Cairo places glyphs by their baseline, while our label is placed by its top edge at 4. The
    // ascender, in 1/64 pixel, bridges the two.
    const double Baseline = 4 + double(Ft.Face->size->metrics.ascender) / 64;
    for (char16_t C : Label) {
        const FT_UInt Index = FT_Get_Char_Index(Ft.Face, C);
        Glyphs.push_back({Index, X, Baseline});
        FT_Fixed Advance;
        FT_Get_Advance(Ft.Face, Index, FT_LOAD_DEFAULT, &Advance);
        // The advance is 16.16 fixed point, so 589824 would move X on by 9 pixels.
        X += Advance / 65536.0;
    }
    for (auto _ : State) {
        cairo_show_glyphs(Cr, Glyphs.data(), int(Glyphs.size()));
        // Makes cairo finish any pending drawing before the pixels are touched, so that work falls
        // inside the timed loop.
        cairo_surface_flush(Surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(Surface));
    }
    cairo_destroy(Cr);
    cairo_font_face_destroy(Face);
    cairo_surface_destroy(Surface);
}

void BM_MeasureOurs(benchmark::State& State)
{
    TQuickCachedFont* Font = OurFont();
    const std::vector<std::u16string> Strings = DistinctStrings();
    for (auto _ : State)
        for (const std::u16string& S : Strings) {
            TQFTextParams P;
            // No pixel buffer is given, just a generous rectangle. Right goes in as the limit
            // 10000 and is read back as the result.
            P.Right = 10000, P.Bottom = 100;
            P.s = S.c_str();
            P.Format = 0x108000;
            Font->DrawText(P);
            benchmark::DoNotOptimize(P.Right);
        }
    Font->Release();
}

void BM_MeasurePango(benchmark::State& State)
{
    std::vector<std::string> Strings;
    // Pango takes UTF-8, so the strings are converted before timing starts.
    for (const std::u16string& S : DistinctStrings())
        Strings.push_back(Utf16ToUtf8(S));
    PangoFontMap* Map = pango_cairo_font_map_new();
    PangoContext* Context = pango_font_map_create_context(Map);
    PangoLayout* Layout = pango_layout_new(Context);
    PangoFontDescription* Font = pango_font_description_from_string("DejaVu Sans");
    // An absolute size is in device units, 14 * PANGO_SCALE here, so the screen resolution does
    // not alter it as it would a size in points.
    pango_font_description_set_absolute_size(Font, FontHeight * PANGO_SCALE);
    pango_layout_set_font_description(Layout, Font);
    for (auto _ : State)
        for (const std::string& S : Strings) {
            int Width, Height;
            pango_layout_set_text(Layout, S.c_str(), int(S.size()));
            // Setting the text only marks the layout as outdated; asking for its size is what
            // makes pango lay it out.
            pango_layout_get_pixel_size(Layout, &Width, &Height);
            benchmark::DoNotOptimize(Width);
        }
    pango_font_description_free(Font);
    g_object_unref(Layout);
    g_object_unref(Context);
    g_object_unref(Map);
}

} // namespace

// The fixed count becomes part of the reported name, so main looks these two up with
// "/iterations:10000" and the measuring pair without a suffix.
BENCHMARK(BM_LabelOurs)->Iterations(10000);
BENCHMARK(BM_LabelCairo)->Iterations(10000);
BENCHMARK(BM_MeasureOurs);
BENCHMARK(BM_MeasurePango);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("label drawn, ours / cairo show_glyphs", "BM_LabelOurs/iterations:10000", "BM_LabelCairo/iterations:10000");
    Reporter.PrintRatio("strings measured, ours / a kept pango layout", "BM_MeasureOurs", "BM_MeasurePango");
    TQuickCachedFont* Font = OurFont();
    // Allocated outside the lambda, so that the buffer does not count as an allocation of the draw
    // call.
    std::vector<uint8_t> Pixels(size_t(SurfaceW) * SurfaceH * 4, 0);
    std::printf("ratio label_draw_allocations_per_call_after_warm_up: %.2f\n", AllocationsPerCall([&] {
                    TQFTextParams P;
                    P.Buffer = Pixels.data();
                    P.Stride = SurfaceW * 4, P.Width = SurfaceW, P.Height = SurfaceH;
                    P.Left = 2, P.Top = 4, P.Right = SurfaceW, P.Bottom = SurfaceH;
                    P.s = Label.c_str();
                    P.Format = 0x8000;
                    Font->DrawText(P);
                }));
    Font->Release();
    benchmark::Shutdown();
}
