// One reviewed picture of the label shapes, the engraved disabled look and the eleven bevel
// styles, drawn with our fonts.
#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls_Bevel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/tests/ControlKit.h"

// SetPaintDIB draws each control into the one picture at its own offset, labels at y 8 and bevels
// at y 44, so a single golden image covers them all.
TEST(LabelsAndBevels, LookAsReviewed)
{
    TControlKit Kit(TKitFonts::Real);
    TDIB Picture(400, 96, 32, true);
    Picture.FillRect({0, 0, 400, 96}, 0xFF2C3440, 256);
    const struct {
        TQuickLabelStyle Style;
        const char16_t* Caption;
        TQuickLabelOptions Options;
    } Labels[] = {{QL_Square, u"Square", 0},
                  {QL_Rounded, u"Rounded", loVCenter},
                  {QL_RoundedTop, u"Top", loVCenter},
                  {QL_RoundedBottom, u"Bottom", loVCenter},
                  {QL_Square, u"Disabled", loShowDisabled | loVCenter}};
    int32_t X = 4;
    for (const auto& L : Labels) {
        auto& Label = Kit.Place<TQuickLabel>({0, 0, 72, 22}, nullptr);
        Label.QuickFont().SetName("P_Normal");
        Label.QuickFont().SetColor(0x00F0F0F0);
        Label.SetColor(TColor(0x00705030));
        Label.SetStyle(L.Style);
        Label.SetOptions(L.Options);
        Label.SetBounds(0, 0, 72, 22);
        Label.SetCaption(L.Caption);
        Label.SetPaintDIB(Picture, X, 8);
        // Labels 72 wide at steps of 78 leave gaps of 6; the fifth starts at 316 and ends at 388,
        // inside the 400.
        X += 78;
    }
    X = 4;
    // Counts through the enum by value, so the styles must stay consecutive. The eleventh starts
    // at 4 + 10 * 36 = 364 and ends at 394; a twelfth would not fit.
    for (int32_t S = VB_Single; S <= VB_PlainRoundedBottom; ++S) {
        auto& Bevel = Kit.Place<TVectorBevel>({0, 0, 30, 40}, nullptr);
        Bevel.SetColor(TColor(0x0060C0E0));
        Bevel.SetStyle(TVectorBevelStyle(S));
        Bevel.SetPaintDIB(Picture, X, 44);
        X += 36;
    }
    ExpectDIBGolden(Picture, VN_TEST_DATA "/LabelsAndBevels.png", 2);
}
