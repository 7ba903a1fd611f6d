// One hint-bar repaint (panel, waveform, text, shortcut line, icon, progress ring) against
// drawing the same two texts alone with the font layer into the same bitmap. Hints change as
// fast as a knob is dragged: the bar should cost at most twice its texts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "Units/audio/WAV.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "bench/Interleaved.h"
#include "bench/RatioReporter.h"
#include "engine/mainwindow/VNHintBarPaint.h"

namespace {

const std::u16string Hint = u"^.k^d^^Ctrl+S^Saving the project";
const std::u16string Text = u"Saving the project", Shortcut = u"Ctrl+S";
constexpr uint32_t TextFormat = 0x48800, OneLineFormat = 0x48048;

struct TBarRig {
    TBarRig() : Sample(TWAVNumChans(2), WF_32F, 44100, true)
    {
        for (int32_t i = 0; i < 44100; ++i)
            for (int32_t c = 0; c < 2; ++c)
                Sample.SetSampleAt(i, c, float(0.8 * std::sin(2 * M_PI * (220 + 110 * c) * i / 44100.0)));
        Scope.SetWAVSample(&Sample);
    }
    THintBarPainter Painter;
    TWAVSample Sample;
    THQWAVScope Scope{nullptr};
    TDIB Bitmap{Painter.Width(), Painter.Height(), 32, true};
};
TBarRig* Rig = nullptr;

void BM_HintBarRepaint(benchmark::State& State)
{
    for (auto _ : State) {
        Rig->Painter.Paint(Rig->Bitmap, Hint, u"", &Rig->Scope, true);
        benchmark::DoNotOptimize(Rig->Bitmap.PBits());
    }
}

void BM_TwoTextsAlone(benchmark::State& State)
{
    for (auto _ : State) {
        TRect TextR{6, 1, 318, 51}, ShortcutR{6, 37, 318, 87};
        Rig->Bitmap.DrawText(Rig->Painter.BMFont, Text, TextR, TextFormat, 0xFFE1E9ED, 256);
        Rig->Bitmap.DrawText(Rig->Painter.SMFont, Shortcut, ShortcutR, OneLineFormat, 0xFF91999D, 256);
        benchmark::DoNotOptimize(Rig->Bitmap.PBits());
    }
}

} // namespace

// Both sides take turns, so that a busy machine's slow spells fall on each alike.
BENCHMARK(BM_HintBarRepaint)->Iterations(2000)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TwoTextsAlone)->Iterations(2000)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    InitializeInterleaved(argc, argv);
    InitQuickFontUnit();
    InitDispMetrics();
    Rig = new TBarRig;
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("hint bar repaint / its two texts alone (target <= 2)",
                        "BM_HintBarRepaint/iterations:2000/repeats:9_median",
                        "BM_TwoTextsAlone/iterations:2000/repeats:9_median");
    delete Rig;
    FreeDispMetrics();
    DoneQuickFontUnit();
    benchmark::Shutdown();
}
