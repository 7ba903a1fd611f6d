#include "Units/controls/CommonQuickControls_VectorSlider.h"

#include <gtest/gtest.h>

#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorSliderProbe.h"

namespace {

void ExpectRect(const TRectA<float>& R, float L, float T, float Ri, float B)
{
    EXPECT_FLOAT_EQ(R.Left, L);
    EXPECT_FLOAT_EQ(R.Top, T);
    EXPECT_FLOAT_EQ(R.Right, Ri);
    EXPECT_FLOAT_EQ(R.Bottom, B);
}

} // namespace

TEST(VectorSlider, DefaultsAndTheSmallestGeometry)
{
    TControlKit Kit;
    auto& S = Kit.Place<TVectorSlider>({0, 0, 29, 29}, nullptr);
    EXPECT_EQ(S.Orientation(), trVertical);
    EXPECT_EQ(S.FillColor(), -1);
    EXPECT_EQ(S.HandleColor(), 0x978E8B);
    EXPECT_EQ(uint32_t(S.HandlePressedColor()), clNone);
    EXPECT_EQ(S.HandleSize(), 30);
    EXPECT_EQ(S.HandleStyle(), VSH_Classic);
    EXPECT_EQ(S.PointerStyle(), VSP_CarvedLine);
    EXPECT_EQ(S.VectorOptions(), vwSnapRuler | vwSnapHandle | vwFillRail);
    EXPECT_EQ(S.Options(), wwAutoSize);
    EXPECT_EQ(S.FXWhen(), FX_OnDemand);
    EXPECT_EQ(S.Max(), 65536);
    EXPECT_TRUE(S.Transparent());
    EXPECT_TRUE(S.QuickControlStyle() & csNoDC);
    // 18 across takes the control's odd width: 19.
    ExpectRect(S.HandleR, -9.5f, -14, 9.5f, 16);
    EXPECT_FLOAT_EQ(S.RailR.Left, 13.5f);
    EXPECT_FLOAT_EQ(S.RailR.Right, 15.5f);
}
