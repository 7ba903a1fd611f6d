// The mixer's routing cables at their worst: the current track sends to all 103 other tracks,
// some docked left, some right, at the highest animation level with a wobble under way. One
// frame is the three cable boxes painted through the vector canvas with their gradients.
// Against AGG stroking the same cubic paths, wobble included, in one solid colour into the
// same bitmaps.
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

#include <memory>
#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/tests/ControlHost.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/VirtualAnimClock.h"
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

namespace {

// Compares painting the mixer's cables through the real form with AGG stroking the same curves.
// Both benchmarks share one rig, built on first use: a mixer form whose current track has 103
// sends, and one bitmap for each dock's cable box. The cable points and the wobble amplitude are
// read back from the form, so AGG draws the geometry the form laid out. The form side is
// registered first, and main divides its median time by AGG's.
constexpr int32_t FormW = 2560, FormH = 1440;

void PumpCableMessages()
{
    // Runs until the queue is empty, so what showing the form has posted is handled before the rig
    // goes on.
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

// Members are built in the order declared and destroyed in reverse, so the links come before the
// objects that take them, and the host and test clock exist before the constructor's body creates
// the form.
struct TCableBenchRig {
    TCableBenchRig()
    {
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        // Tracks 1 to 8 get side 0, 9 to 95 side 1 and 96 to 103 side 2, so cables end in all
        // three docks.
        for (int32_t T = 1; T <= 103; ++T)
            Mixer.Track(T).DockSide = uint8_t(T <= 8 ? 0 : T >= 96 ? 2 : 1);
        // Track 50 skips itself, which leaves 103 of the 104 tracks as targets. The first value
        // grows with the target, from 0 for track 0 to 15450 for track 103.
        for (int32_t D = 0; D <= 103; ++D)
            if (D != Current)
                Mixer.Track(Current).RouteSends[size_t(D)] = {int32_t(D * 150), true};
        // Set before the form is made and the current track chosen; the destructor puts level 2
        // back.
        SetFancyAnimationsLevel(3);
        Form = &Host.Place<TFXForm>({0, 0, FormW, FormH}, nullptr, Mixer, Links);
        Form->Show();
        PumpCableMessages();
        Form->SetCurrentFXTrack(Current, 0);
        for (int32_t Side = 0; Side < MixerDockPanels; ++Side) {
            const TQuickPaintBox& Box = *Form->TracksPanel(Side).CablesPanel;
            // Sized once from the laid out boxes. A box with no width or height still gets a
            // bitmap of at least one pixel.
            Boxes.push_back(std::make_unique<TDIB>(std::max(Box.Width(), 1), std::max(Box.Height(), 1), 32, true));
        }
    }
    ~TCableBenchRig() { SetFancyAnimationsLevel(2); }
    // Adds up the cables of the docks; both benchmarks report it, so their workloads can be
    // compared.
    int32_t CableCount() const
    {
        size_t Count = 0;
        for (int32_t Side = 0; Side < MixerDockPanels; ++Side)
            Count += Form->TracksPanel(Side).Points.size();
        return int32_t(Count);
    }

    static constexpr int32_t Current = 50;
    TRecordingMixEngineLinks EngineLinks;
    TRecordingGUIPosts Posts;
    TRecordingScopeView Scope;
    TMixResources Mix{EngineLinks, Posts, Scope};
    TPluginLinks PluginLinks;
    TPluginHosting Hosting{Mix, Posts, PluginLinks};
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Hosting, TrackLinks};
    TFXFormLinks Links;
    TControlHost Host{{0, 0, FormW, FormH}};
    // The wobble starts on the test clock and holds its amplitude while nothing ticks.
    TAnimClockScope Clock;
    TFXForm* Form = nullptr;
    std::vector<std::unique_ptr<TDIB>> Boxes;
};

TCableBenchRig& Rig()
{
    // Built by whichever benchmark runs first and kept until the program ends.
    static TCableBenchRig R;
    return R;
}

void BM_MixerCableFrame(benchmark::State& State)
{
    TCableBenchRig& R = Rig();
    // Without a wobble the frame would be cheaper and the comparison would no longer be the worst
    // case.
    if (R.Form->CableWobbleAmplitude() <= 0)
        State.SkipWithError("no wobble under way");
    for (auto _ : State)
        for (int32_t Side = 0; Side < MixerDockPanels; ++Side) {
            // The AGG side clears its bitmaps with the same fill, so both times include it.
            R.Boxes[size_t(Side)]->FillRect(TRect{0, 0, R.Boxes[size_t(Side)]->Width(), R.Boxes[size_t(Side)]->Height()},
                                            0xFF2D2825, 256);
            R.Form->TracksPanel(Side).CablesPanel->SetPaintDIB(*R.Boxes[size_t(Side)], 0, 0);
        }
    State.counters["cables"] = R.CableCount();
}
BENCHMARK(BM_MixerCableFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AggCablePaths(benchmark::State& State)
{
    TCableBenchRig& R = Rig();
    // Read once, as nothing ticks the test clock during the loop.
    const float A = R.Form->CableWobbleAmplitude();
    const double Width = CableLineWidth(1, false);
    for (auto _ : State)
        for (int32_t Side = 0; Side < MixerDockPanels; ++Side) {
            TDIB& B = *R.Boxes[size_t(Side)];
            B.FillRect(TRect{0, 0, B.Width(), B.Height()}, 0xFF2D2825, 256);
            // AGG draws straight into the bitmap's own pixels, stepping rows by its stride.
            agg::rendering_buffer Buffer(B.ImagePBits(), unsigned(B.Width()), unsigned(B.Height()), int(B.Stride()));
            agg::pixfmt_bgra32_pre Pixels(Buffer);
            agg::renderer_base<agg::pixfmt_bgra32_pre> Renderer(Pixels);
            agg::rasterizer_scanline_aa<> Raster;
            agg::scanline_p8 Scanline;
            // The points don't include the panel's scrolling, so it is taken off each x below.
            const float Scroll = float(R.Form->TracksPanel(Side).Panel->HPos());
            const std::vector<TCablePoints>& Points = R.Form->TracksPanel(Side).Points;
            for (size_t I = 0; I < Points.size(); ++I) {
                const auto& P = Points[I].P;
                const float Q = CableWobble(A, 0.25f, int32_t(I));
                agg::path_storage Path;
                Path.move_to(P[0] - Scroll, P[1]);
                // The ends stay fixed and only the control points swing. With Q = 2, P[8] = 3 and
                // P[9] = 4 the first moves by (6, 8) and the second by (0, -4).
                Path.curve4(P[2] - Scroll + Q * P[8], P[3] + Q * P[9], P[4] - Scroll, P[5] - Q * P[9] / 2, P[6] - Scroll, P[7]);
                // The curve is flattened to line segments first, since the stroker works on
                // straight pieces.
                agg::conv_curve<agg::path_storage> Curve(Path);
                agg::conv_stroke<agg::conv_curve<agg::path_storage>> Stroke(Curve);
                Stroke.width(Width);
                // Drops the previous cable's outline, which would otherwise be filled again along
                // with this one.
                Raster.reset();
                Raster.add_path(Stroke);
                agg::render_scanlines_aa_solid(Raster, Scanline, Renderer, agg::rgba8(0xA8, 0xE4, 0x4A, 200));
            }
        }
    State.counters["cables"] = R.CableCount();
}
BENCHMARK(BM_AggCablePaths)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // The names carry the repetition count, so they must change with Repetitions(5). Above 1 the
    // form's frame takes longer than AGG's strokes.
    Reporter.PrintRatio("mixer_cable_wobble_frame_vs_agg_strokes", "BM_MixerCableFrame/repeats:5_median",
                        "BM_AggCablePaths/repeats:5_median");
    return 0;
}
