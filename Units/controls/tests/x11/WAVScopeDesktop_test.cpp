#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Units/controls/WAVScope.h"
#include "Units/controls/tests/ScopeSamples.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

namespace {

// Pixels off by more than one step in a colour byte.
int32_t Differing(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B)
{
    int32_t Off = 0;
    for (size_t i = 0; i < A.size(); ++i)
        for (int32_t k = 0; k < 24; k += 8)
            if (std::abs(int32_t((A[i] >> k) & 0xFF) - int32_t((B[i] >> k) & 0xFF)) > 1) {
                ++Off;
                break;
            }
    return Off;
}

} // namespace

// A scope showing a stereo sample in a real window looks as the headless core composes it, and
// again once the owner has zoomed in and animated it.
TEST(WAVScopeDesktop, ShowsAsRenderedBeforeAndAfterAZoom)
{
    VN_REQUIRE_X11();
    TDesktopKit Kit(*X11);
    auto Tone = MakeScopeSample(2, WF_16I, 44100, StereoTone);
    TWAVRegion Beat;
    Beat.Purpose = RP_Beat;
    Beat.SampleStart = 11025;
    Tone->Regions.push_back(Beat);
    Tone->LoopRegion.SampleStart = 22050;
    Tone->LoopRegion.SampleEnd = 33074;
    auto& Scope = Kit.Place<THQWAVScope>({20, 20, 380, 180}, nullptr);
    Scope.SetWAVSample(Tone.get());
    Scope.SetMultiChannel(true);
    Scope.SetLineColor(0x00FFD090);
    Scope.SetBackgroundStyle(0, 0x00281810);
    Scope.Animate(true);
    ASSERT_TRUE(Kit.Shown());

    const TRect Area = TDesktopKit::HostBounds;
    std::vector<uint32_t> Screen, Composed;
    const auto Agrees = [&] {
        Screen = x11test::Screenshot(Area);
        Composed = X11->Reference->ComposeScreen(Area);
        return Screen.size() == Composed.size() && Differing(Screen, Composed) == 0;
    };
    EXPECT_TRUE(x11test::PumpUntil(Agrees)) << Differing(Screen, Composed);
    // The waveform is there: many pixels of its light blue line colour.
    EXPECT_GT(std::count_if(Screen.begin(), Screen.end(), [](uint32_t P) { return (P & 0xFF) > 0xC0; }), 2000);
    const std::vector<uint32_t> Whole = Composed;

    // The owner draws a closer view: the left channel, a fifth of the sample from its middle.
    Scope.OnPaint = [&](TObject&) {
        Scope.CleanBackground();
        Scope.DrawWaveData_HQ_Scale(*Scope.PaintDIB, -900, 44100.0 / 5 / 360, 80, 70, Scope.DrawColor(), 256, 0);
    };
    Scope.Animate(true);
    EXPECT_TRUE(x11test::PumpUntil([&] { return Agrees() && Differing(Composed, Whole) > 100; }))
        << Differing(Screen, Composed) << " " << Differing(Composed, Whole);
}

// In spectral mode the scope sizes its bands to its height and shows the spectrogram of a sweep
// as the headless core composes it.
TEST(WAVScopeDesktop, SpectralModeShowsAsRendered)
{
    VN_REQUIRE_X11();
    TDesktopKit Kit(*X11);
    auto Sweep = MakeScopeSample(1, WF_16I, 44100, [](int32_t i, int32_t) {
        const double t = i / 44100.0;
        return float(0.5 * std::sin(2 * M_PI * (200 * t + 8000 * t * t)));
    });
    auto& Scope = Kit.Place<THQWAVScope>({20, 20, 380, 180}, nullptr);
    Scope.SetWAVSample(Sweep.get());
    Scope.SetLineColor(0x0040E0FF);
    Scope.SetBackgroundStyle(0, 0x00100808);
    Scope.SetVisMode(1);
    EXPECT_EQ(Scope.SpecNumBands, 241);
    Scope.Animate(true);
    ASSERT_TRUE(Kit.Shown());

    const TRect Area = TDesktopKit::HostBounds;
    std::vector<uint32_t> Screen, Composed;
    EXPECT_TRUE(x11test::PumpUntil([&] {
        Screen = x11test::Screenshot(Area);
        Composed = X11->Reference->ComposeScreen(Area);
        return Screen.size() == Composed.size() && Differing(Screen, Composed) == 0;
    })) << Differing(Screen, Composed);
    // The sweep is there: many pixels brightened toward the orange line colour.
    EXPECT_GT(std::count_if(Screen.begin(), Screen.end(), [](uint32_t P) { return (P >> 16 & 0xFF) > 0x80; }), 300);
}
