/*
 * Renders bevels and a paint box off screen and compares pixels and drawn bounds with what each
 * style should give. Where nothing is drawn, DrawnBounds is the zero rectangle, which is how the
 * empty cases are told apart.
 */
#include "Units/controls/CommonQuickControls_Bevel.h"

#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/tests/ControlKit.h"

TEST(VectorBevel, OnlyThePlainStyleIsOpaqueAndTheSingleOneDrawsNothing)
{
    TControlKit Kit;
    auto& B = Kit.Place<TVectorBevel>({10, 10, 60, 40}, nullptr);
    B.SetColor(TColor(0x00336699));
    EXPECT_TRUE(B.Transparent());
    EXPECT_FALSE(B.Solid()); // clicks pass through
    // Walks the styles by number, so it covers those declared from VB_Single to
    // VB_PlainRoundedBottom; a style added outside these two is not tested here.
    for (int32_t S = VB_Single; S <= VB_PlainRoundedBottom; ++S) {
        B.SetStyle(TVectorBevelStyle(S));
        EXPECT_EQ(B.Transparent(), S != VB_Plain) << S;
        const auto Drawn = TControlKit::Render(B);
        EXPECT_EQ(DrawnBounds(*Drawn).Right > 0, S != VB_Single) << S;
    }
    // A TColor has red in its lowest byte and a pixel has blue there, so 0x00336699 is read back
    // as 0xFF996633.
    B.SetStyle(VB_Plain);
    EXPECT_EQ(TControlKit::Render(B)->ReadPixel(25, 15), 0xFF996633u); // the colour as a pixel
}

// Half the width, but never below 1: a one-pixel split draws as the left column of a two-pixel one.
TEST(VectorBevel, ANarrowShadowSplitKeepsAHalfDiameterOfOne)
{
    TControlKit Kit;
    auto& Narrow = Kit.Place<TVectorBevel>({0, 0, 1, 6}, nullptr);
    auto& Wide = Kit.Place<TVectorBevel>({10, 0, 12, 6}, nullptr);
    for (TVectorBevel* B : {&Narrow, &Wide}) {
        B->SetColor(TColor(0x00FFFFFF));
        B->SetStyle(VB_ShadowSplit_Down);
    }
    const auto N = TControlKit::Render(Narrow), W = TControlKit::Render(Wide);
    // Without this, two empty pictures would pass the comparison below.
    EXPECT_NE(DrawnBounds(*W).Right, 0);
    for (int32_t y = 0; y < 6; ++y)
        EXPECT_EQ(N->ReadPixel(0, y), W->ReadPixel(0, y)) << y;
}

TEST(QuickPaintBox, ReservesItsBorderAndPaintsOnlyThroughItsOwner)
{
    TControlKit Kit;
    auto& Box = Kit.Place<TQuickPaintBox>({20, 20, 84, 84}, nullptr);
    // No OnPaint is set yet, so the box leaves the picture untouched.
    EXPECT_EQ(DrawnBounds(*TControlKit::Render(Box)), (TRect{0, 0, 0, 0}));
    struct TCase {
        TQuickBorderStyle Style;
        int32_t Size;
    } Cases[] = {{bsDouble, 2}, {bsSingle, 1}, {bsRaised, 0}, {bsOpaqueDoubleAlt, 2}};
    for (const TCase& C : Cases) {
        Box.SetBorderStyle(C.Style);
        EXPECT_EQ(Box.BorderSize, C.Size) << int(C.Style);
        TRect Outside, Opaque;
        Box.GetRect_Outside(Outside);
        Box.GetRect_Opacity(Opaque);
        // The border lies outside the 64 x 64 box: a width of 2 gives -2 to 66 both ways. The
        // opaque area includes it.
        EXPECT_EQ(Outside, (TRect{-C.Size, -C.Size, 64 + C.Size, 64 + C.Size})) << int(C.Style);
        EXPECT_EQ(Opaque, Outside) << int(C.Style);
    }
    // The box still has a border style of width 2, yet only the handler's rectangle appears: the
    // box reserves the border's room but does not paint it itself.
    Box.OnPaint = [&](TObject&) { Box.QuickCanvas().FDIB->FillRect({1, 2, 3, 4}, 0xFFFFFFFF, 256); };
    EXPECT_EQ(DrawnBounds(*TControlKit::Render(Box)), (TRect{1, 2, 3, 4}));
}
