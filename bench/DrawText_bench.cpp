// The bitmap's text drawing against the font cache's own call with the same record: a
// 30-character label in the normal preset, drawn again and again into a 32-bit bitmap. The
// bitmap layer should add nothing measurable.
#include <benchmark/benchmark.h>

#include <string>

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/QuickFontPresets.h"
#include "bench/Interleaved.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t BitmapW = 320, BitmapH = 32;
const std::u16string Label = u"Mixer insert 12 - Reverb tail"; // 30 characters with the space
constexpr uint32_t LabelFormat = 0x8000 | 24;
constexpr uint32_t LabelColor = 0xFFE0E0E0;

void BM_DrawTextBitmap(benchmark::State& State)
{
    TQuickFont Font;
    Font.SetName("P_Normal");
    TDIB Bitmap(BitmapW, BitmapH, 32, true);
    for (auto _ : State) {
        TRectA<double> R{2, 0, BitmapW, BitmapH};
        Bitmap.DrawText(Font, Label, R, LabelFormat, LabelColor, 256);
        benchmark::DoNotOptimize(Bitmap.PBits());
    }
}

void BM_DrawTextCacheDirect(benchmark::State& State)
{
    TQuickFont Font;
    Font.SetName("P_Normal");
    TDIB Bitmap(BitmapW, BitmapH, 32, true);
    TQuickCachedFont* Glyphs = Font.CachedFont();
    for (auto _ : State) {
        TQFTextParams P;
        P.Buffer = Bitmap.PBits();
        P.Stride = int32_t(Bitmap.Stride()), P.Width = BitmapW, P.Height = BitmapH;
        P.Left = 2, P.Top = 0, P.Right = BitmapW, P.Bottom = BitmapH;
        P.s = Label.c_str();
        P.Color = LabelColor;
        P.Format = LabelFormat;
        P.XSpacing = Font.FXSpacing, P.YSpacing = Font.FYSpacing, P.MaxXSpacing = Font.FMaxXSpacing;
        Glyphs->DrawText(P);
        benchmark::DoNotOptimize(Bitmap.PBits());
    }
}

} // namespace

// Both sides take turns, so that a busy machine's slow spells fall on each alike.
BENCHMARK(BM_DrawTextBitmap)->Iterations(20000)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawTextCacheDirect)->Iterations(20000)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    InitQuickFontUnit();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("label drawn, bitmap DrawText / font cache DrawText", "BM_DrawTextBitmap/iterations:20000/repeats:9_median",
                        "BM_DrawTextCacheDirect/iterations:20000/repeats:9_median");
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
