/*
 * Places two controls on one host window, then drives them through three sets of values. After
 * each set it polls a screenshot against the reference composition, and carries that composition
 * over to the next step as the picture that must have changed.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/WAVScope_Volumeter.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/gui/BmpLists.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "testing/OutsideTools.h"

// A gauge and a stereo peak meter fed new values on the GUI thread, as the main window's timer
// does: after each step the server shows what the headless core composes.
TEST(MetersDesktop, ShowEachStepAsRendered)
{
    VN_REQUIRE_X11("xwd");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    auto& Gauge = Kit.Place<TQuickGauge>({20, 20, 220, 40}, nullptr);
    Gauge.SetColor(TColor(0x0040B070));
    Gauge.BackColor = 0x00503828;
    Gauge.GlowColor = 0x00FFFFFF;
    Gauge.QuickFont().SetName("P_Normal");
    Gauge.QuickFont().SetColor(0x00F0F0F0);
    Gauge.SetMaxText(u"5000");
    TDIBmpList List(nullptr);
    auto& Meter = Kit.Place<TWAVVolumeter>({20, 60, 320, 72}, nullptr);
    Meter.BmpList = &List;
    Meter.ComputeBmpList(0, 0x00201810, 0x0040C020, 0x0000C0E0, 0x002020E0, 1);
    Meter.ClipDuration = 2;
    ASSERT_TRUE(Kit.Shown());

    // Takes in both controls with some host around them: they end at x 320 and y 72 of the host,
    // the area at 340 and 90.
    const TRect Area{TDesktopKit::HostBounds.Left, TDesktopKit::HostBounds.Top, TDesktopKit::HostBounds.Left + 340,
                     TDesktopKit::HostBounds.Top + 90};
    // Neighbouring rows must look different, or the wait below runs out.
    const struct {
        int32_t Value;
        float Glow, Left, Right;
        bool Clip;
    } Steps[] = {{10, 0, 0.2f, 0.3f, false}, {45, 0.4f, 0.61f, 0.97f, true}, {100, 0.8f, 0.05f, 0.5f, false}};
    std::vector<uint32_t> Before;
    for (const auto& S : Steps) {
        Gauge.FGlowPos = S.Glow;
        Gauge.SetValue(S.Value, u"step");
        // Levels are fractions of 32767, so 0.5 goes in as 16383.5.
        Meter.VolT = {S.Left * 32767, S.Right * 32767, 0, 0};
        Meter.SetClip(0, false);
        Meter.SetClip(1, S.Clip);
        Meter.UpdateDisplay();
        // Settled once the step shows and the server agrees.
        std::vector<uint32_t> Screen, Composed;
        // Both pictures live outside the lambda so that a failure can report the last pair
        // compared.
        EXPECT_TRUE(x11test::PumpUntil([&] {
            Screen = x11test::Screenshot(Area);
            Composed = X11->Reference->ComposeScreen(Area);
            // Without the check against Before, the previous step's picture, still agreeing on
            // both sides, could pass for this one.
            return Composed != Before && WorstChannelDifference(Screen, Composed) <= 1;
        })) << S.Value << ": off by " << WorstChannelDifference(Screen, Composed);
        Before = Composed;
    }
}
