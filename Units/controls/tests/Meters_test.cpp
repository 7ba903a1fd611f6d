// One reviewed picture of the gauge's three looks, empty, at 30 % and full, with their texts and
// the highlight, and of a stereo peak meter at two levels with its right channel clipping.
#include <gtest/gtest.h>

#include <string>

#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/WAVScope_Volumeter.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/BmpLists.h"

TEST(Meters, LookAsReviewed)
{
    TControlKit Kit(TKitFonts::Real);
    TDIB Picture(400, 104, 32, true);
    Picture.FillRect({0, 0, 400, 104}, 0xFF2C3440, 256);
    int32_t Y = 4;
    for (TQuickGaugeStyle Style : {QGS_Classic, QGS_Meter, QGS_FlatMeter}) {
        int32_t X = 4;
        for (int32_t Value : {0, 30, 100}) {
            auto& G = Kit.Place<TQuickGauge>({0, 0, 124, 20}, nullptr);
            G.Style = Style;
            G.SetColor(TColor(0x0040B070));
            G.BackColor = 0x00503828;
            G.GlowColor = 0x00FFFFFF;
            G.QuickFont().SetName("P_Normal");
            G.QuickFont().SetColor(0x00F0F0F0);
            G.SetMaxText(u"5000");
            G.FGlowPos = 0.3f;
            G.SetValue(Value, std::u16string(Value == 30 ? u"30" : Value == 0 ? u"0" : u"100"));
            G.SetPaintDIB(Picture, X, Y);
            X += 130;
        }
        Y += 24;
    }
    TDIBmpList List(nullptr);
    auto& V = Kit.Place<TWAVVolumeter>({0, 0, 300, 12}, nullptr);
    V.BmpList = &List;
    V.ComputeBmpList(0, 0x00201810, 0x0040C020, 0x0000C0E0, 0x002020E0, 1);
    V.Snap = 1;
    V.ClipDuration = 2;
    V.VolT = {0.55f * 32767, 0.97f * 32767, 0, 0};
    V.SetClip(1, true);
    V.UpdateDisplay();
    V.SetPaintDIB(Picture, 50, Y + 4);
    ExpectDIBGolden(Picture, VN_TEST_DATA "/Meters.png", 2);
}
