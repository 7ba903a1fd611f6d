/*
 * Checks the window that outlines a floating tool bar's drag: where it lies, how it is drawn and
 * when it goes. The fixture floats the bar and presses its grip, so a test starts with the button
 * held and no preview yet. Moves are fed as pointer input, and the preview is then looked up among
 * the screen's forms, because the drag makes it and not the test. Releasing the button ends the
 * drag.
 */
#include "Units/controls/QuickDock_DragPreview.h"

#include <gtest/gtest.h>

#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/tests/ControlKit.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Focus.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"

namespace {

TDragDockObjectForm* FindPreview()
{
    for (int32_t i = 0; i < Screen->FormCount(); ++i)
        if (auto* Form = dynamic_cast<TDragDockObjectForm*>(Screen->Forms(i)))
            return Form;
    return nullptr;
}

// A bar 200 x 30 floating at (600, 400), pressed on its grip at (4, 10) and dragged.
class DragPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Bar.ManualFloat({600, 400, 800, 430}));
        Kit.Pump();
        Kit.MouseDown(Bar, {4, 10});
        Press = Kit.ScreenOf(Bar, {4, 10});
    }
    void MoveBy(int32_t DX, int32_t DY)
    {
        // Offsets count from the press, not from the previous move: with the press at (604, 410),
        // an offset of (-300, 100) puts the preview's corner at (300, 500).
        FeedMouseMove({Press.X + DX, Press.Y + DY});
        Kit.Pump();
    }
    // Declared before Bar, whose initializer uses it.
    TControlKit Kit;
    TQuickToolBar& Bar = Kit.Place<TQuickToolBar>({20, 20, 220, 50}, nullptr);
    TPoint Press{0, 0};
};

} // namespace

TEST_F(DragPreview, ItFollowsThePointerSnappedAsAWindowWithoutActivationAndGoesWithTheDrag)
{
    EXPECT_EQ(FindPreview(), nullptr);
    MoveBy(-300, 100);
    TDragDockObjectForm* Preview = FindPreview();
    ASSERT_NE(Preview, nullptr);
    EXPECT_TRUE(Preview->Visible());
    EXPECT_EQ(Preview->BoundsRect(), (TRect{300, 500, 500, 530}));
    // 5 from the screen's left edge: on it.
    MoveBy(-595, 100);
    EXPECT_EQ(FindPreview(), Preview);
    EXPECT_EQ(Preview->BoundsRect(), (TRect{0, 500, 200, 530}));
    EXPECT_TRUE(Preview->Visible());
    EXPECT_EQ(GetActiveWindow(), Kit.Host().Handle());
    // The pointer passes through it to the host below.
    MoveBy(-400, -200);
    EXPECT_EQ(GetAncestorRoot(WindowFromPoint({210, 215})), Kit.Host().Handle());

    FeedMouseButton(VK_LBUTTON, false);
    Kit.Pump();
    EXPECT_EQ(FindPreview(), nullptr);
}

TEST_F(DragPreview, ItIsFramedInItsColourAndFilledDarker)
{
    MoveBy(-300, 100);
    TDragDockObjectForm* Preview = FindPreview();
    ASSERT_NE(Preview, nullptr);
    // A TColor holds blue, green and red from the high byte down, a shown pixel alpha, red, green
    // and blue, so this one reads back as 0xFF204080. The expected fill has 0x40 less in each
    // channel, stopping at 0, which leaves 0x40 of blue alone.
    Preview->SetColor(TColor(0x00804020));
    Preview->Invalidate();
    UpdateWindow(Preview->Handle());
    const auto Shown = HeadlessBackend()->Shown(Preview->Handle());
    ASSERT_TRUE(Shown);
    ASSERT_EQ(Shown->Width, 200);
    auto At = [&](int32_t X, int32_t Y) { return Shown->Pixels[size_t(Y) * Shown->Width + X]; };
    for (const TPoint Edge : {TPoint{0, 0}, TPoint{199, 15}, TPoint{100, 29}})
        EXPECT_EQ(At(Edge.X, Edge.Y), 0xFF204080u) << Edge.X << "," << Edge.Y;
    for (const TPoint Inside : {TPoint{1, 1}, TPoint{100, 15}, TPoint{198, 28}})
        EXPECT_EQ(At(Inside.X, Inside.Y), 0xFF000040u) << Inside.X << "," << Inside.Y;
    FeedMouseButton(VK_LBUTTON, false);
    Kit.Pump();
}
