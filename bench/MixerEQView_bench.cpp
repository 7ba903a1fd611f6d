// The mixer's large EQ band view while a band is dragged: the view about 600 pixels wide with
// three active bands and their labels, painted whole through the vector canvas each frame.
// Against a plain loop evaluating the same three biquads' responses at every column, the least
// any curve of the view must compute.
#include <cmath>
#include <memory>

#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/tests/ControlHost.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "bench/RatioReporter.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MasterScopeView.h"
#include "engine/mixer/MixEngineLinks.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginLinks.h"
#include "platform/win/Messages.h"
#include "testing/ScopedOverride.h"

namespace {

// Times a full repaint of the EQ view against computing the three filters' gains directly, then
// prints the ratio of the two medians. Both benchmarks take the same rig from EQRig, so the
// painted curves and the plain loop work on the same track's bands. The rig's constructor depends
// on its order: the scale is set before the form exists, and the track is selected before the view
// is measured for the bitmap it paints into.
constexpr int32_t EQFormW = 3400, EQFormH = 2600, EQTrack = 7;

struct TEQBenchRig {
    TEQBenchRig()
    {
        // Three times and a bit the design size: the shared panel's large view is then ~600 wide.
        Metrics.SetPPI(307);
        Mixer.CreateFXTracks();
        Mixer.Options.LargeEQ = true;
        Form = &Host.Place<TFXForm>({0, 0, EQFormW, EQFormH}, nullptr, Mixer, Links);
        Form->Show();
        TMsg Msg;
        // Runs until the queue is empty, so messages raised by showing the form are handled before
        // the bands are set.
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
        // Each row is the level, frequency and width of one band, in the units of TFXEQBand; the
        // second band's level is negative, the others' positive.
        const int32_t Bands[3][3] = {{600, 12000, 30000}, {-900, 36000, 20000}, {1200, 56000, 40000}};
        for (int32_t B = 0; B < 3; ++B) {
            TFXEQBand& Band = Mixer.Track(EQTrack).EQBandParams[B];
            Band.Level = Bands[B][0];
            Band.Freq = Bands[B][1];
            Band.BW = Bands[B][2];
            Mixer.UpdateFXEQBand(EQTrack, B);
        }
        Form->SetCurrentFXTrack(EQTrack, 0);
        TQuickPaintBox& View = Form->BandVisual();
        // The bitmap takes the view's own size; a width or height of 0 becomes 1, so it has at
        // least one pixel.
        Target = std::make_unique<TDIB>(std::max(View.Width(), 1), std::max(View.Height(), 1), 32, true);
    }

    TDispMetrics Metrics;
    vntest::TScopedOverride<TDispMetrics*> Scale{MainDispMetrics, &Metrics};
    TRecordingMixEngineLinks EngineLinks;
    TRecordingGUIPosts Posts;
    TRecordingScopeView Scope;
    TMixResources Mix{EngineLinks, Posts, Scope};
    TPluginLinks PluginLinks;
    TPluginHosting Hosting{Mix, Posts, PluginLinks};
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Hosting, TrackLinks};
    TFXFormLinks Links;
    // Declared after Mixer and Links, which are handed to the form, so the host is destroyed
    // before them.
    TControlHost Host{{0, 0, EQFormW, EQFormH}};
    TFXForm* Form = nullptr;
    std::unique_ptr<TDIB> Target;
};

TEQBenchRig& EQRig()
{
    // Built on the first call and kept until the program ends, so repetitions reuse it and its
    // setup stays outside the timed loops.
    static TEQBenchRig R;
    return R;
}

void BM_MixerEQBandView(benchmark::State& State)
{
    TEQBenchRig& R = EQRig();
    TDIB& T = *R.Target;
    for (auto _ : State) {
        // The background is filled again before each paint, so every frame starts from the same
        // pixels; the fill is part of the measured time.
        T.FillRect(TRect{0, 0, T.Width(), T.Height()}, 0xFF2D2825, 256);
        R.Form->BandVisual().SetPaintDIB(T, 0, 0);
    }
    State.counters["width"] = T.Width();
}
BENCHMARK(BM_MixerEQBandView)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainEQResponses(benchmark::State& State)
{
    TEQBenchRig& R = EQRig();
    const std::vector<float>& Table = R.Form->BandFreqTable();
    const double Rate = R.Mixer.Hosting.Mix.MixSampleRate;
    // One value per table entry but the last. The table must not be empty, or the unsigned
    // subtraction would wrap.
    std::vector<float> DB(Table.size() - 1);
    for (auto _ : State) {
        for (size_t I = 0; I < DB.size(); ++I) {
            const double W = 2 * M_PI * Table[I] / Rate, C1 = std::cos(W), C2 = std::cos(2 * W);
            double Power = 1;
            for (const TFXEQBand& B : R.Mixer.Track(EQTrack).EQBandParams) {
                const TFilterExParams& F = B.Filter;
                // Squared magnitude of a biquad with a0 = 1, written with cosines to avoid complex
                // numbers. At W = 0 both cosines are 1 and the numerator becomes (b0 + b1 + b2)
                // squared. Multiplying the bands' values gives the response of the filters in
                // series.
                Power *= (F.b0 * F.b0 + F.b1 * F.b1 + F.b2 * F.b2 + 2 * (F.b0 * F.b1 + F.b1 * F.b2) * C1 + 2 * F.b0 * F.b2 * C2) /
                         (1 + F.a1 * F.a1 + F.a2 * F.a2 + 2 * (F.a1 + F.a1 * F.a2) * C1 + 2 * F.a2 * C2);
            }
            // Power is already squared, hence 10 and not 20: a Power of 4 gives about 6.02 dB.
            DB[I] = float(10 * std::log10(Power));
        }
        benchmark::DoNotOptimize(DB.data());
    }
    State.counters["width"] = double(DB.size());
}
BENCHMARK(BM_PlainEQResponses)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // The names must follow the registrations: Repetitions(5) yields "/repeats:5", and the median
    // adds "_median".
    Reporter.PrintRatio("mixer_eq_band_view_vs_plain_responses", "BM_MixerEQBandView/repeats:5_median",
                        "BM_PlainEQResponses/repeats:5_median");
    return 0;
}
