#include <gtest/gtest.h>

#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/VectorForm.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Input.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Touch.h"
#include "platform/win/WindowBackend.h"

namespace {

void MouseTo(TPoint At)
{
    FeedMouseMove(At);
    PumpWindowMessages();
}

void LeftButton(bool Down)
{
    FeedMouseButton(VK_LBUTTON, Down);
    PumpWindowMessages();
}

// Pressed at From, moved through the points and released at the last.
void Drag(TPoint From, std::initializer_list<TPoint> Through)
{
    MouseTo(From);
    LeftButton(true);
    for (TPoint P : Through)
        MouseTo(P);
    LeftButton(false);
}

class VectorFormMoveSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        App = new TApplication(nullptr);
        Form = new TVectorForm(App);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBorderStyle(vfbsSizable);
        Form->SetBounds(100, 100, 400, 300); // 6-pixel borders at 96 PPI
        Form->Show();
        PumpWindowMessages();
    }
    void TearDown() override
    {
        LeftButton(false);
        delete App;
    }
    // With the gestures a designed caption bar has.
    TNewCaption* AddCaption()
    {
        auto* Caption = new TNewCaption(Form);
        Caption->SetParent(Form);
        Caption->Touch.InteractiveGestures = igPan | igTwoFingerTap;
        PumpWindowMessages();
        return Caption;
    }
    TGuiServicesScope Services;
    TApplication* App = nullptr;
    TVectorForm* Form = nullptr;
};

} // namespace

TEST_F(VectorFormMoveSize, ThePressPointGivesTheZone)
{
    struct TCase {
        TPoint At;
        int32_t Zone;
    } Cases[] = {
        {{3, 150}, 1},       {{397, 150}, 2},     {{200, 3}, 3},       {{3, 3}, 4},   {{396, 3}, 5},
        {{200, 297}, 6},     {{3, 296}, 7},       {{395, 295}, 0x108}, {{390, 299}, 0x108},
        {{20, 3}, 3},        {{200, 150}, 0},     {{6, 150}, 0}, // inside the border
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Form->GetHitZone(C.At.X, C.At.Y), C.Zone) << C.At.X << "," << C.At.Y;

    // Fixed in one direction: only the other edges resize.
    Form->SetMinMax({100, 288, MaxFormExtent, 288});
    EXPECT_EQ(Form->GetHitZone(200, 3), 0);
    EXPECT_EQ(Form->GetHitZone(395, 295), 0x102);
    Form->SetNoResize();
    EXPECT_EQ(Form->GetHitZone(3, 150), 0);
    Form->Options |= wpNoMoveFromClient;
    EXPECT_EQ(Form->GetHitZone(3, 150), -2);
}

TEST_F(VectorFormMoveSize, DraggingTheLowerRightCornerResizesWithTheLight)
{
    MouseTo({495, 395});
    EXPECT_EQ(GetCursor(), Screen->Cursors(crSizeNWSE));
    LeftButton(true);
    EXPECT_TRUE(Form->IsMoveResizing());
    EXPECT_TRUE(Form->FX_Sizing);
    EXPECT_EQ(Form->FX_HitWhere, 8);
    MouseTo({545, 425});
    EXPECT_EQ(Form->BoundsRect(), (TRect{100, 100, 550, 430}));
    // The size is taken once, at the end.
    EXPECT_EQ(Form->LastSize, (TPoint{388, 288}));
    LeftButton(false);
    EXPECT_FALSE(Form->IsMoveResizing());
    EXPECT_FALSE(Form->FX_Sizing);
    EXPECT_EQ(Form->LastSize, (TPoint{438, 318}));
    EXPECT_EQ(Form->Cursor(), crDefault);

    // The left edge follows the mouse, the right one stays.
    Drag({103, 250}, {{83, 250}});
    EXPECT_EQ(Form->BoundsRect(), (TRect{80, 100, 550, 430}));
}

TEST_F(VectorFormMoveSize, ShiftKeepsTheCornerDragSquare)
{
    FeedKey(VK_SHIFT, true);
    Drag({495, 395}, {{520, 380}});
    FeedKey(VK_SHIFT, false);
    PumpWindowMessages();
    EXPECT_EQ(Form->Width(), 425);
    EXPECT_EQ(Form->Height(), 425);
}

TEST_F(VectorFormMoveSize, TheCornerOfACollapsedFormExpandsItWithoutADrag)
{
    Form->SetMinMax({100, 60, MaxFormExtent, MaxFormExtent});
    Form->SetCaptionSize({100, 20});
    Form->SetCaptionized(true);
    PumpWindowMessages();
    ASSERT_EQ(Form->Height(), 32);
    MouseTo({209, 129});
    LeftButton(true);
    EXPECT_FALSE(Form->IsMoveResizing());
    EXPECT_FALSE(Form->GetCaptionized());
    EXPECT_EQ(Form->Height(), 300);
    MouseTo({520, 160});
    EXPECT_EQ(Form->BoundsRect(), (TRect{100, 100, 500, 400}));
}

TEST_F(VectorFormMoveSize, APressInTheClientMovesAfterTheThresholdUnlessForbidden)
{
    MouseTo({300, 250});
    LeftButton(true);
    MouseTo({301, 250}); // a 1-pixel jitter
    EXPECT_EQ(Form->Left(), 100);
    MouseTo({303, 250}); // past the threshold: moving from the next move on
    EXPECT_EQ(Form->Left(), 100);
    MouseTo({320, 262});
    EXPECT_EQ(Form->BoundsRect(), (TRect{120, 112, 520, 412}));
    LeftButton(false);

    Form->Options |= wpNoMoveFromClient;
    Drag({320, 262}, {{330, 262}, {360, 280}});
    EXPECT_EQ(Form->Left(), 120);
    EXPECT_FALSE(Form->IsMoveResizing());
    EXPECT_EQ(GetCursor(), Screen->Cursors(crDefault));
}

TEST_F(VectorFormMoveSize, AMoveSnapsToTheWorkArea)
{
    Form->ScreenSnap = true;
    Drag({300, 250}, {{295, 250}, {290, 250}, {205, 160}});
    EXPECT_EQ(Form->Left(), 0); // 5 from the work area's left edge
    EXPECT_EQ(Form->Top(), 10);
}

// Touch reaches the form through its caption bar's gestures.
class VectorFormTouch : public VectorFormMoveSize {
protected:
    void Play(const std::vector<std::vector<TTouchContactFeed>>& Frames)
    {
        for (const auto& Frame : Frames) {
            FeedTouch(Frame);
            HeadlessBackend()->AdvanceClock(30);
            PumpWindowMessages();
        }
        HeadlessBackend()->AdvanceClock(1000);
    }
    // On the caption bar, wherever it is now.
    void TwoFingerTap(TNewCaption& Caption, int32_t Distance)
    {
        const TPoint A = Caption.ClientToScreen({40, 6}), B{A.X + Distance, A.Y};
        Play({{{1, A, TOUCHEVENTF_DOWN}, {2, B, TOUCHEVENTF_DOWN}}, {{1, A, TOUCHEVENTF_UP}, {2, B, TOUCHEVENTF_UP}}});
    }
    void Pan(TPoint From, TPoint By)
    {
        const TPoint Mid{From.X + By.X / 2, From.Y + By.Y / 2}, To{From.X + By.X, From.Y + By.Y};
        Play({{{1, From, TOUCHEVENTF_DOWN}}, {{1, Mid, TOUCHEVENTF_MOVE}}, {{1, To, TOUCHEVENTF_MOVE}},
              {{1, To, TOUCHEVENTF_UP}}});
    }
};

TEST_F(VectorFormTouch, ATwoFingerTapClosesOrTogglesTheMaximizedState)
{
    TNewCaption& Caption = *AddCaption();
    bool Closed = false;
    Form->OnClose = [&](TObject&, TCloseAction& Action) {
        Closed = true;
        Action = caNone;
    };
    TwoFingerTap(Caption, 50);
    EXPECT_TRUE(Form->GetMaximized());
    TwoFingerTap(Caption, 50);
    EXPECT_FALSE(Form->GetMaximized());
    EXPECT_FALSE(Closed);
    TwoFingerTap(Caption, 200);
    EXPECT_TRUE(Closed);

    Form->SetMinMax({100, 100, 1000, 1000});
    TwoFingerTap(Caption, 50);
    EXPECT_FALSE(Form->GetMaximized());
}

TEST_F(VectorFormTouch, APanNearTheLeftEndResizesFromTheTopLeftElsewhereItMoves)
{
    AddCaption();
    // 10 pixels from the caption's left end.
    Pan({116, 112}, {-30, -20});
    // The pan began where the finger first moved.
    const TRect Resized = Form->BoundsRect();
    EXPECT_EQ(Resized, (TRect{85, 90, 500, 400}));

    // In the middle the window moves at once, without a threshold, by what the finger moved
    // after the pan began.
    Pan({300, Resized.Top + 12}, {40, 30});
    EXPECT_EQ(Form->Width(), Resized.Right - Resized.Left);
    EXPECT_EQ(Form->Left() - Resized.Left, 20);
    EXPECT_EQ(Form->Top() - Resized.Top, 15);
    EXPECT_FALSE(Form->IsMoveResizing());
}

// The system never asks; asked, the border keeps the system's gestures off it.
TEST_F(VectorFormMoveSize, TheBorderTurnsTheSystemsGesturesOff)
{
    auto* Child = new TQuickGraphicControl(Form);
    Child->SetParent(Form);
    Child->SetBounds(3, 100, 50, 50);
    auto Ask = [&](TPoint At) { return SendMessage(Form->Handle(), WM_TABLET_QUERYSYSTEMGESTURESTATUS, 0, PointToLParam(At)); };
    EXPECT_EQ(Ask({103, 220}), 0);          // over the child, though on the border
    EXPECT_EQ(Ask({103, 300}), 0x00198319); // the left border
    EXPECT_EQ(Ask({300, 250}), 0);          // the client
    Form->Options |= wpNoMoveFromClient;
    EXPECT_EQ(Ask({300, 250}), 0x00198319);
}
