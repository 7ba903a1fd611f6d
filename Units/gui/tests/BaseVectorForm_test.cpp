/*
 * Checks the designed look, the layout and the fixed size of TVNBaseVectorForm on the headless
 * window backend. Each test gets a fresh application that owns one form, with fake controls in
 * place of the caption buttons, so that a test can read back what the form gave to each button.
 * The layout test wraps the form's own align handler and runs it through Realign. The last test
 * feeds mouse input and pumps messages, since a drag only takes effect once its messages are
 * handled.
 */
#include "Units/gui/BaseVectorForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/gui/NewCaption.h"
#include "Units/gui/tests/FakeControls.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "platform/vcl/Application.h"
#include "platform/win/InputFeed.h"
#include "platform/win/WindowBackend.h"

namespace {

// The two scopes are members, so they are constructed before SetUp and destroyed after TearDown:
// the form is built and freed while both are alive.
class BaseVectorForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp before App is made. TearDown still runs, and deleting the
        // null App does nothing.
        ASSERT_NE(HeadlessBackend(), nullptr);
        App = new TApplication(nullptr);
        Dialog = new TVNBaseVectorForm(App);
        // Moves the form but passes its own size back, so the sizes tested below are the designed
        // ones.
        Dialog->SetBounds(200, 150, Dialog->Width(), Dialog->Height());
    }
    // The application owns the form and frees it, so Dialog needs no delete of its own.
    void TearDown() override { delete App; }
    TGuiServicesScope Services;
    TFakeControlsScope Controls;
    TApplication* App = nullptr;
    TVNBaseVectorForm* Dialog = nullptr;
};

// The cast is not checked at run time, so it holds only for a button that came from the fake
// maker.
TFakeSysBtn& Fake(ISysBtn* Btn) { return static_cast<TFakeSysBtn&>(Btn->Control()); }

} // namespace

TEST_F(BaseVectorForm, TheDesignedCaptionBarCarriesTheCaptionButtons)
{
    EXPECT_EQ(Dialog->Width(), 322);
    EXPECT_EQ(Dialog->Height(), 253);
    EXPECT_EQ(Dialog->Color(), 0x3B3731);
    EXPECT_EQ(Dialog->Font().Name, u"MS Sans Serif");
    TNewCaption* Caption = Dialog->NewCaption;
    ASSERT_NE(Caption, nullptr);
    EXPECT_EQ(Dialog->LinkedCaption(), Caption);
    EXPECT_EQ(Caption->Style(), CS_Sober);
    EXPECT_EQ(Caption->BoundsRect(), (TRect{0, 0, 322, 26}));
    EXPECT_EQ(Caption->Font().Name, u"Arial");
    EXPECT_EQ(Caption->Touch.InteractiveGestures, igPan | igTwoFingerTap);

    struct TWant {
        ISysBtn* Btn;
        const char16_t* Name;
        const char16_t* Caption;
        const char16_t* Hint;
        bool Visible;
        TSysCommand Command;
        TColor Color;
    } Wants[] = {
        {Dialog->MaxBtn, u"MaxBtn", u"o", u"|Развернуть / Восстановить", false, TSysCommand::scMaximize, 0xFEB438},
        {Dialog->MinBtn, u"MinBtn", u"n", u"|Свернуть", false, TSysCommand::scMinimize, 0xFEB438},
        {Dialog->MenuBtn, u"MenuBtn", u"", u"|Опции", false, TSysCommand::scNone, 0x3796FF},
        {Dialog->CaptionizeBtn, u"CaptionizeBtn", u"q", u"|Свернуть", false, TSysCommand::scCaptionize, 0xFEB438},
        {Dialog->CloseBtn, u"CloseBtn", u"m", u"|^^Escape^Закрыть", true, TSysCommand::scClose, 0x3796FF},
    };
    // The count is exact: a button added to the form needs a row in the table above as well.
    ASSERT_EQ(Controls.SysBtns.size(), 5u);
    for (const TWant& W : Wants) {
        TFakeSysBtn& B = Fake(W.Btn);
        SCOPED_TRACE(std::string(W.Name, W.Name + std::char_traits<char16_t>::length(W.Name)));
        EXPECT_EQ(B.Owner(), Dialog);
        EXPECT_EQ(B.Parent(), Caption);
        EXPECT_EQ(B.Name(), W.Name);
        EXPECT_EQ(B.Caption(), W.Caption);
        EXPECT_EQ(B.Hint, W.Hint);
        EXPECT_EQ(B.Visible(), W.Visible);
        EXPECT_EQ(B.SysCommand(), W.Command);
        EXPECT_EQ(B.Color(), W.Color);
        EXPECT_EQ(B.Style, FS_SoberOutlineTransparent);
        EXPECT_EQ(B.Corners, BC_Bean);
        EXPECT_EQ(B.Cursor(), crHandPoint);
        EXPECT_TRUE(B.HotMargins());
    }
    // The right edge is 322 - 1 = 321, the top 1 + 1 = 2 and the bottom 26 - 2 - 1 = 23, which
    // leaves a button of 21 by 21.
    TFakeSysBtn& Close = Fake(Dialog->CloseBtn);
    // 27 is the virtual-key code of Escape, the key that the hint names.
    EXPECT_EQ(Close.AccelKey, 27);
    EXPECT_EQ(Close.Options(), tbTransparent);
    // Right-aligned inside the bar's padding (1, 1, 1, 2), with its margins (0, 1, 0, 1).
    EXPECT_EQ(Close.BoundsRect(), (TRect{300, 2, 321, 23}));
    TFakeSysBtn& Menu = Fake(Dialog->MenuBtn);
    EXPECT_EQ(Menu.Options(), tbDownArrow | tbDirectClick | tbTransparent);
    EXPECT_EQ(Menu.Spacing, 5);
    EXPECT_EQ(Menu.PopupButton, TMouseButton::mbLeft);
}

// Custom-aligned controls tagged 100..130 form the bottom row: 100 at the left, the others at
// the right in the order of their tags, one pixel above the remaining area.
TEST_F(BaseVectorForm, TheBottomRowIsPlacedByTags)
{
    std::vector<intptr_t> Placed;
    // Notes the order of the calls, then hands every argument on by reference, so the form's
    // method can still change the position.
    Dialog->OnAlignPosition = [&](TWinControl& Sender, TControl& Control, int32_t& NewLeft, int32_t& NewTop,
                                  int32_t& NewWidth, int32_t& NewHeight, TRect& AlignRect, const TAlignInfo& Info) {
        Placed.push_back(Control.Tag);
        Dialog->FormAlignPosition(Sender, Control, NewLeft, NewTop, NewWidth, NewHeight, AlignRect, Info);
    };
    auto AddButton = [&](intptr_t Tag) {
        auto* C = new TQuickGraphicControl(Dialog);
        C->SetBounds(10, 200, 60, 20);
        C->Tag = Tag;
        C->SetParent(Dialog);
        C->SetAlign(alCustom);
        return C;
    };
    // Created out of tag order, so that the order found below can only come from the tags.
    TControl* B102 = AddButton(102);
    TControl* B131 = AddButton(131);
    TControl* B101 = AddButton(101);
    TControl* B99 = AddButton(99);
    TControl* B100 = AddButton(100);
    // Adding the buttons may already have aligned some of them; only the calls made by Realign are
    // to count.
    Placed.clear();
    Dialog->Realign();
    EXPECT_EQ(Placed, (std::vector<intptr_t>{99, 100, 101, 102, 131}));
    // The caption bar (26 high) has taken the top of the area.
    EXPECT_EQ(B100->BoundsRect(), (TRect{0, 25, 60, 45}));
    // Both end at the right edge, 322 - 60 = 262, because neither takes space from the area that
    // the other is given.
    EXPECT_EQ(B101->BoundsRect(), (TRect{262, 25, 322, 45}));
    EXPECT_EQ(B102->BoundsRect(), (TRect{262, 25, 322, 45}));
    // Tags just outside 100..130 pass through the handler too but keep the bounds that AddButton
    // gave them.
    EXPECT_EQ(B99->BoundsRect(), (TRect{10, 200, 70, 220}));
    EXPECT_EQ(B131->BoundsRect(), (TRect{10, 200, 70, 220}));
}

TEST_F(BaseVectorForm, ItsBorderDoesNotResizeIt)
{
    Dialog->SetWindowBorder({4, 4, 4, 4});
    Dialog->Show();
    PumpWindowMessages();
    const TRect Before = Dialog->BoundsRect();
    EXPECT_EQ(Dialog->MinMax(), (TRect{322, 253, 322, 253}));
    // The point is 2 pixels in from the bottom right corner, so it lies within the border of 4.
    EXPECT_EQ(Dialog->GetHitZone(Before.Right - Before.Left - 2, Before.Bottom - Before.Top - 2), 0);
    FeedMouseMove({Before.Right - 2, Before.Bottom - 2});
    FeedMouseButton(VK_LBUTTON, true);
    FeedMouseMove({Before.Right + 40, Before.Bottom + 30});
    // Pumped while the button is still down, so a resize would show in the sizes below.
    PumpWindowMessages();
    EXPECT_EQ(Dialog->Width(), Before.Right - Before.Left);
    EXPECT_EQ(Dialog->Height(), Before.Bottom - Before.Top);
    // Released over the form, where the thread takes the release: a release out there would
    // leave the button down for the tests that follow.
    FeedMouseMove({Before.Right - 2, Before.Bottom - 2});
    FeedMouseButton(VK_LBUTTON, false);
    PumpWindowMessages();
    EXPECT_EQ(Dialog->Width(), Before.Right - Before.Left);
    EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);
}
