#include "Units/controls/CommonQuickControls_PaintWheel.h"

#include <gtest/gtest.h>

#include "Units/controls/tests/ControlKit.h"

// The owner's painting draws the value as a bar from the bottom, one pixel per 4 values.
TEST(PaintWheel, OwnerPaintsTheValue)
{
    TControlKit Kit;
    auto& W = Kit.Place<TPaintWheel>({10, 10, 39, 39}, nullptr);
    W.SetMinMax(1, 100);
    W.OnPaint = [&W](TObject&) {
        if (TDIB* DIB = W.QuickCanvas().FDIB)
            DIB->FillRect({0, 29 - W.Value() / 4, 29, 29}, 0xFF20C040, 256);
    };
    Kit.Drag(W, {14, 20}, {14, 10}, 2);
    EXPECT_EQ(W.Value(), 20);
    EXPECT_EQ(DrawnBounds(*TControlKit::Render(W)), (TRect{0, 24, 29, 29}));
    Kit.Wheel(W, {14, 14}, 120);
    EXPECT_EQ(W.Value(), 36);
    EXPECT_EQ(DrawnBounds(*TControlKit::Render(W)), (TRect{0, 20, 29, 29}));
}
