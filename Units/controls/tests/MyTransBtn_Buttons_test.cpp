#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Units/controls/MyTransBtn_FocusBtn.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/BaseVectorForm.h"
#include "Units/gui/ControlFactory.h"
#include "platform/vcl/Application.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"
#include "platform/win/MoveSizeLoop.h"

namespace {

constexpr TPoint OnTheButton{8, 8};

// The caption follows the state through OnGetText, once per real change.
template <class TBtn> void CaptionFollowsTheDownFlag()
{
    TControlKit Kit;
    auto& B = Kit.Place<TBtn>({10, 10, 60, 30}, nullptr);
    int32_t Asked = 0;
    B.OnGetText = [&](TObject&, int32_t Value, std::u16string& Text) {
        ++Asked;
        Text = Value ? u"On" : u"Off";
    };
    B.SetDown(false);
    EXPECT_EQ(Asked, 0);
    B.SetDown(true);
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(B.Caption(), u"On");
    EXPECT_EQ(B.Value(), 1);
    B.SetDown(true);
    EXPECT_EQ(Asked, 1);
    B.SetDown(false);
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(B.Caption(), u"Off");
    EXPECT_EQ(B.Value(), 0);
}

} // namespace

TEST(QuickBtnClasses, CaptionFollowsTheDownFlag)
{
    CaptionFollowsTheDownFlag<TQuickBtn>();
    CaptionFollowsTheDownFlag<TQuickCheckBox>();
}

TEST(QuickBtnClasses, CheckBoxAndStayDownDefaults)
{
    TQuickCheckBox C(nullptr);
    EXPECT_EQ(C.Style(), FS_Plain);
    EXPECT_EQ(C.TextAlign(), ttaBitmapRight);
    EXPECT_EQ(C.Spacing(), 4);
    EXPECT_EQ(C.PopupAlign(), Popup_Normal);
    TQuickBtn B(nullptr);
    EXPECT_FALSE(B.StayDown());
    B.SetStayDown(true);
    EXPECT_EQ(B.Options2(), tbStayDown);
    EXPECT_EQ(B.PopupAlign(), Popup_Right);
    EXPECT_EQ(B.PopupButton(), TMouseButton::mbRight);
    TSysBtn S(nullptr);
    EXPECT_EQ(S.SysCommand(), TSysCommand::scSystemMenu);
    EXPECT_EQ(S.Options2(), 0);
    EXPECT_TRUE(S.ControlStyle & csDoubleClicks);
    S.SetSysCommand(TSysCommand::scClose);
    EXPECT_FALSE(S.ControlStyle & csDoubleClicks);
}

namespace {

// A caption button owned by a shown form of the kit's application (not its main form), clicked
// by the user.
class SysBtnOnAForm : public ::testing::Test {
protected:
    SysBtnOnAForm()
    {
        Form = new TCustomWPForm(Application);
        Form->SetBounds(600, 200, 300, 200);
        Form->SetMinMax({100, 60, 1000, 1000});
        Form->SetCaptionSize({200, 24});
        Form->Show();
    }
    ~SysBtnOnAForm() override { delete Form; }
    TSysBtn& Make(TSysCommand Command, TComponent* Owner = nullptr)
    {
        auto* B = new TSysBtn(Owner ? Owner : Form);
        B->SetParent(Owner ? static_cast<TWinControl*>(&Kit.Host()) : Form);
        B->SetBounds(10, 0, 24, 24);
        B->SetSysCommand(Command);
        B->OnClick = [this](TObject&) { ++Clicks; };
        TControlKit::Pump();
        return *B;
    }
    TControlKit Kit;
    TCustomWPForm* Form = nullptr;
    int32_t Clicks = 0;
};

} // namespace

TEST_F(SysBtnOnAForm, MaximiseFlipsAndOkEndsTheModalResult)
{
    TSysBtn& Max = Make(TSysCommand::scMaximize);
    Kit.Click(Max, OnTheButton);
    EXPECT_TRUE(Form->GetMaximized());
    EXPECT_EQ(Clicks, 1);
    Kit.Click(Max, OnTheButton);
    EXPECT_FALSE(Form->GetMaximized());
    EXPECT_EQ(Clicks, 2);

    TSysBtn& Ok = Make(TSysCommand::scModalOk);
    Kit.Click(Ok, OnTheButton);
    EXPECT_EQ(Form->ModalResult, mrOk);
    EXPECT_EQ(Clicks, 3);
}

TEST_F(SysBtnOnAForm, CaptionizeKeepsTheRightEdgeOnALeftClickAndTheLeftOnARightClick)
{
    TSysBtn& B = Make(TSysCommand::scCaptionize);
    const TRect Before = Form->BoundsRect();
    Kit.Click(B, OnTheButton);
    EXPECT_TRUE(Form->GetCaptionized());
    EXPECT_EQ(Form->BoundsRect().Right, Before.Right);
    EXPECT_LT(Form->Width(), Before.Right - Before.Left);
    EXPECT_EQ(Clicks, 1);
    Kit.Click(B, OnTheButton);
    EXPECT_FALSE(Form->GetCaptionized());
    EXPECT_EQ(Form->BoundsRect(), Before);
    Kit.Click(B, OnTheButton, VK_RBUTTON);
    EXPECT_TRUE(Form->GetCaptionized());
    EXPECT_EQ(Clicks, 2); // a right click only collapses
    EXPECT_EQ(Form->Left(), Before.Left);
    Kit.Click(B, OnTheButton, VK_RBUTTON);
    EXPECT_FALSE(Form->GetCaptionized());
    EXPECT_EQ(Form->BoundsRect(), Before);
}

TEST_F(SysBtnOnAForm, HelpPostsTheContextHelpCommand)
{
    TSysBtn& B = Make(TSysCommand::scHelp);
    B.Click();
    TMsg Msg{};
    ASSERT_TRUE(PeekMessage(Msg, Form->Handle(), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE));
    EXPECT_EQ(Msg.wParam, SC_CONTEXTHELP);
    EXPECT_EQ(Clicks, 1);
    TControlKit::Pump(); // the window ignores it
    EXPECT_TRUE(Form->Visible());
}

TEST_F(SysBtnOnAForm, MinimiseActsOnlyForAFormTheApplicationOwns)
{
    TSysBtn& B = Make(TSysCommand::scMinimize);
    auto* Main = Application->CreateForm<TCustomWPForm>(); // the first made its way
    Main->Show();
    auto* Child = new TCustomWPForm(Form);
    TSysBtn& Loose = *new TSysBtn(Child);
    Loose.OnClick = [this](TObject&) { ++Clicks; };
    Loose.Click();
    EXPECT_FALSE(IsIconic(Main->Handle()));
    EXPECT_EQ(Clicks, 1);
    Kit.Click(B, OnTheButton);
    EXPECT_TRUE(IsIconic(Main->Handle()));
    EXPECT_EQ(Clicks, 2);
}

TEST_F(SysBtnOnAForm, SystemMenuClosesOnADoubleClickOnly)
{
    TSysBtn& B = Make(TSysCommand::scSystemMenu);
    Kit.Click(B, OnTheButton);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Clicks, 1);
    Kit.Step(1000); // the next click starts afresh
    int32_t Doubles = 0;
    B.OnDblClick = [&](TObject&) { ++Doubles; };
    Kit.Click(B, OnTheButton);
    Kit.Click(B, OnTheButton);
    EXPECT_EQ(Doubles, 1);
    EXPECT_FALSE(Form->Visible());

    TSysBtn& Close = Make(TSysCommand::scClose);
    Form->Show();
    Kit.Click(Close, OnTheButton);
    EXPECT_FALSE(Form->Visible());
}

// Tab in and out between two focus buttons, Return and Space on the focused one. Keys take the
// application's loop, where the form moves the focus.
TEST(QuickFocusBtn, FocusColoursAndKeys)
{
    TControlKit Kit;
    const auto Press = [](uint16_t Key) {
        FeedKey(Key, true);
        FeedKey(Key, false);
        Application->ProcessMessages();
    };
    auto& A = Kit.Place<TQuickFocusBtn>({10, 10, 70, 34}, nullptr);
    auto& B = Kit.Place<TQuickFocusBtn>({80, 10, 140, 34}, nullptr);
    int32_t Clicks = 0, Keys = 0;
    for (TQuickFocusBtn* F : {&A, &B}) {
        F->Btn().SetColor(TColor(0x00303030));
        F->Btn().QuickFont().SetColor(0x00C0C0C0);
        F->SetFocusColor(TColor(0x00F0A040));
        F->SetFocusFontColor(TColor(0x00101010));
    }
    B.Btn().OnClick = [&](TObject&) { ++Clicks; };
    B.OnKeyDown = [&](TObject&, uint16_t&, TShiftState) { ++Keys; };
    Kit.Focus(A);
    EXPECT_EQ(A.Btn().Color(), TColor(0x00F0A040));
    Press(VK_TAB);
    ASSERT_TRUE(B.Focused());
    EXPECT_EQ(A.Btn().Color(), TColor(0x00303030));
    EXPECT_EQ(A.Btn().QuickFont().Color(), 0x00C0C0C0);
    EXPECT_EQ(B.Btn().Color(), TColor(0x00F0A040));
    EXPECT_EQ(B.Btn().QuickFont().Color(), 0x00101010);
    Press(VK_SPACE);
    EXPECT_EQ(Clicks, 1);
    Press(VK_RETURN);
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Keys, 0);
    Press(VK_TAB);
    EXPECT_EQ(B.Btn().Color(), TColor(0x00303030));
    EXPECT_EQ(B.Btn().QuickFont().Color(), 0x00C0C0C0);
}

// The dialog base with the real caption buttons, as the factory installed by the controls'
// start makes them.
TEST(SysBtnOnTheDialogBase, CaptionBarLooksAsReviewed)
{
    TControlKit Kit(TKitFonts::Real);
    auto* Dialog = new TVNBaseVectorForm(Kit.Host().Owner());
    ASSERT_NE(dynamic_cast<TSysBtn*>(&Dialog->CloseBtn->Control()), nullptr);
    Dialog->SetBounds(600, 200, Dialog->Width(), Dialog->Height());
    Dialog->SetCaption(u"Rename");
    // Its final look at once: the show sweep and the focus fade run on the real clock the font
    // library gives, and even without the fade the active look waits for the clock's next tick,
    // so a loaded machine would take the picture half way.
    Dialog->Options |= wpNoBorderAnimOnShow | wpNoFocusAnim;
    Dialog->Show();
    ASSERT_EQ(GetActiveWindow(), Dialog->Handle());
    Dialog->AbortFX_Active();
    UpdateWindow(Dialog->Handle());
    TControlKit::Pump();
    const auto S = HeadlessBackend()->Shown(Dialog->Handle());
    ASSERT_TRUE(S);
    TDIB Bar(S->Width, 30, 32, true);
    for (int32_t y = 0; y < 30 && y < S->Height; ++y)
        std::memcpy(Bar.GetScanLine(y), &S->Pixels[size_t(y) * S->Width], size_t(S->Width) * 4);
    ExpectDIBGolden(Bar, VN_TEST_DATA "/DialogCaptionButtons.png", 2);
    delete Dialog;
}

// A caption button lets its effect end at once when the window changes under the mouse, which
// must hold also where the animation clock could not be had.
TEST(QuickBtnClasses, EndingAnEffectNeedsNoAnimationClock)
{
    ASSERT_EQ(SharedAnimTimer(), nullptr);
    TSysBtn B(nullptr);
    B.SetFXType(FX_Blend);
    B.SetOptions(tbDownArrow);
    B.SetDown(true);
    B.AbortAnim();
    EXPECT_EQ(B.FXStep(), FXFull);
    EXPECT_EQ(B.ArrowFXStep(), 1.0f); // no time has passed
}
