#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/tests/ButtonProbe.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/ControlFactory.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/FakeControls.h"
#include "platform/win/Messages.h"

namespace {

// A button at (20, 20) of the host with a vector menu of three items, the menus' unit started.
class BtnPopup : public ::testing::Test {
protected:
    BtnPopup() : Kit(TKitFonts::Real)
    {
        InitDispMetrics();
        InitQuickPopupUnit();
        // The menu windows' scroll bar is not ours to test here.
        TControlFactory Factory = ControlFactory();
        Factory.NumBar = [](TComponent* AOwner) -> INumBar* { return new TFakeNumBar(AOwner); };
        SetControlFactory(std::move(Factory));
        Menu = new TQuickPopupMenu(&Kit.Host());
        for (const char16_t* Caption : {u"One", u"Two", u"Three"}) {
            auto* Item = new TQuickMenuItem(nullptr);
            Item->Caption = Caption;
            Item->OnClick = [this, Item](TObject&) { Clicked.push_back(Item->Caption); };
            Menu->Items().Add(Item);
        }
        Menu->OnOpenWindow = [this](TObject&, TQuickPopupMenuWindow& W) { Open.push_back(&W); };
        Menu->OnCloseWindow = [this](TObject&, TQuickPopupMenuWindow& W) { std::erase(Open, &W); };
        B.SetPopupMenu(Menu);
        B.SetPopupButton(TMouseButton::mbLeft);
        B.SetPopupAlign(Popup_Bottom);
    }
    ~BtnPopup() override
    {
        delete Menu;
        TControlFactory Factory = ControlFactory();
        Factory.NumBar = nullptr;
        SetControlFactory(std::move(Factory));
        DoneQuickPopupUnit();
        MenuAnimLevel = 0;
    }
    TControlKit Kit;
    TButtonProbe& B = Kit.Place<TButtonProbe>({20, 20, 120, 44}, nullptr);
    TQuickPopupMenu* Menu = nullptr;
    std::vector<TQuickPopupMenuWindow*> Open;
    std::vector<std::u16string> Clicked;
};

TBtnCornerStyle Corner(const TCustomQuickBtn& B, int C) { return B.Corners().Styles[size_t(C)]; }

} // namespace

// Only the opening side's rounded corners square; a horizontal bulge stays; all come back.
TEST_F(BtnPopup, CornersSquareOnTheOpeningSideWhileOpen)
{
    const struct {
        TPopupAlign Align;
        std::array<TBtnCornerStyle, 4> While;
    } Cases[] = {
        {Popup_Bottom, {BC_Rounded_Full, BC_Bulge_H, BC_Square, BC_Square}},
        {Popup_Right, {BC_Rounded_Full, BC_Bulge_H, BC_Square, BC_Rounded_Full}},
        {Popup_Top, {BC_Square, BC_Bulge_H, BC_Rounded_Full, BC_Rounded_Full}},
        {Popup_Left, {BC_Rounded_Full, BC_Bulge_H, BC_Rounded_Full, BC_Rounded_Full}},
    };
    B.SetStyle(FS_Sober);
    B.SetOptions(tbFlatCornersOnPopup);
    for (const auto& C : Cases) {
        SCOPED_TRACE(int(C.Align));
        B.SetAllCorners(BC_Rounded_Full);
        B.SetCorner(FrameTopRight, BC_Bulge_H);
        const TBtnCorners Before = B.Corners();
        std::array<TBtnCornerStyle, 4> While{};
        bool DownWhile = false;
        TMenuScript Script;
        Script.Then([&] {
            While = B.Corners().Styles;
            DownWhile = B.Down();
        });
        B.OpenPopup(Menu, C.Align, 0);
        EXPECT_TRUE(Script.Played());
        EXPECT_EQ(While, C.While);
        EXPECT_TRUE(DownWhile);
        EXPECT_EQ(B.Corners().Styles, Before.Styles);
        EXPECT_FALSE(B.Down());
    }
}

// Where the menu opens, in the button's coordinates, as BeforePopup sees it and the menu gets it.
TEST_F(BtnPopup, OpeningPointPerSide)
{
    B.SetStyle(FS_Plain);
    B.SetOptions(tbBorder);
    const int32_t b = B.GetBorderSize();
    ASSERT_GT(b, 1);
    int32_t Pos = -1, Size = -1;
    B.GetPopupMetrics(Popup_Bottom, Pos, Size);
    EXPECT_EQ(Pos, b - 1);
    EXPECT_EQ(Size, 100 - 2 * (b - 1));
    const struct {
        TPopupAlign Align;
        TPopupAlignment MenuAlignment;
        TPoint P;
    } Cases[] = {
        {Popup_Right, paLeft, {100 - b, b - 1}},   {Popup_Right, paRight, {100 - b, b - 1}},
        {Popup_Bottom, paLeft, {b - 1, 24 - b}},   {Popup_Bottom, paRight, {99, 24 - b}},
        {Popup_Bottom, paCenter, {50, 24 - b}},    {Popup_Top, paLeft, {b - 1, b}},
        {Popup_Left, paLeft, {b - 1, 24 - b}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << int(C.Align) << " " << int(C.MenuAlignment));
        Menu->Alignment = C.MenuAlignment;
        TPoint Seen{-1, -1};
        B.SetBeforePopup([&](TObject&, TPoint& P) { Seen = P; });
        TMenuScript Script;
        B.OpenPopup(Menu, C.Align, 0);
        EXPECT_EQ(Seen, C.P);
        EXPECT_EQ(Menu->PopupPoint(), B.ClientToScreen(C.P));
        EXPECT_EQ(Menu->PopupAlign, Popup_Bottom); // the button's own side, for the menu's placing
        EXPECT_EQ(Menu->PopupComponent(), &B);
    }
}

TEST_F(BtnPopup, PopupMetricsOfVectorFrames)
{
    B.SetStyle(FS_Sober);
    int32_t Pos = -1, Size = -1;
    B.GetPopupMetrics(Popup_Bottom, Pos, Size);
    EXPECT_EQ(Pos, 0);
    EXPECT_EQ(Size, 100);
    // Rounded corners take the ends of the straight edge.
    B.SetAllCorners(BC_Rounded_Full);
    B.GetPopupMetrics(Popup_Bottom, Pos, Size);
    EXPECT_GT(Pos, 0);
    EXPECT_LT(Pos + Size, 100);
    EXPECT_EQ(Pos, 100 - (Pos + Size)); // symmetric
    int32_t RightPos = -1, RightSize = -1;
    B.GetPopupMetrics(Popup_Right, RightPos, RightSize);
    EXPECT_GT(RightPos, 0);
    EXPECT_LT(RightPos + RightSize, 24);
}

// Bit 0 widens the menu to the edge for the time it is open.
TEST_F(BtnPopup, MinimumWidthFollowsTheEdgeAndComesBack)
{
    DefaultMenuProp->MinWidth = 7;
    int32_t While = -1;
    {
        TMenuScript Script;
        Script.Then([&] { While = DefaultMenuProp->MinWidth; });
        B.OpenPopup(Menu, Popup_Bottom, 1);
    }
    EXPECT_EQ(While, 100);
    EXPECT_EQ(DefaultMenuProp->MinWidth, 7);
    {
        TMenuScript Script;
        Script.Then([&] { While = DefaultMenuProp->MinWidth; });
        B.OpenPopup(Menu, Popup_Bottom, 0);
    }
    EXPECT_EQ(While, 7);
}

namespace {

// Hue, saturation and lightness, written out again for the check.
void ExpectedGlass(TColor Font, TColor Face, TColor& Back, TColor& Sel)
{
    const TColor C = BrightenColor(Font, -48);
    const double r = (C & 0xFF) / 255.0, g = ((C >> 8) & 0xFF) / 255.0, b = ((C >> 16) & 0xFF) / 255.0;
    const double Max = std::max({r, g, b}), Min = std::min({r, g, b}), L = (Max + Min) / 2;
    double H = 0, S = 0;
    if (Max > Min) {
        const double d = Max - Min;
        S = L > 0.5 ? d / (2 - Max - Min) : d / (Max + Min);
        H = Max == r ? (g - b) / d + (g < b ? 6 : 0) : Max == g ? (b - r) / d + 2 : (r - g) / d + 4;
        H /= 6;
    }
    const double L2 = std::min(L * 2, 1.0);
    const auto Hue = [](double p, double q, double t) {
        t -= std::floor(t);
        return t < 1.0 / 6 ? p + (q - p) * 6 * t : t < 0.5 ? q : t < 2.0 / 3 ? p + (q - p) * (2.0 / 3 - t) * 6 : p;
    };
    const double q = L2 < 0.5 ? L2 * (1 + S) : L2 + S - L2 * S, p = 2 * L2 - q;
    const auto Byte = [](double v) { return uint32_t(std::lround(v * 255)); };
    Sel = Byte(Hue(p, q, H + 1.0 / 3)) | Byte(Hue(p, q, H)) << 8 | Byte(Hue(p, q, H - 1.0 / 3)) << 16;
    TBevelCol Bevel;
    InitColorShade(Bevel, Face, 86);
    Back = BrightenColor(Bevel.Color, 128);
}

} // namespace

TEST_F(BtnPopup, OwnPopupPropGivesTheMenuTheButtonsGlassColours)
{
    B.QuickFont().SetColor(0x0040A0E0);
    B.SetColor(TColor(0x00503010));
    int32_t OwnHandlerRuns = 0;
    Menu->OnOpenWindow = [&](TObject&, TQuickPopupMenuWindow& W) {
        ++OwnHandlerRuns;
        Open.push_back(&W);
    };
    TQuickMenuProp Shown;
    const auto Run = [&] {
        TMenuScript Script;
        Script.Then([&] { Shown.Assign(Open.back()->Prop); });
        B.OpenPopup(Menu, Popup_Bottom, 0);
    };
    Run();
    EXPECT_EQ(Shown.BackColor, DefaultMenuProp->BackColor); // its own colours
    EXPECT_EQ(Shown.SelBackColor, DefaultMenuProp->SelBackColor);

    B.SetOptions(tbOwnPopupProp);
    Run();
    TColor Back, Sel;
    ExpectedGlass(0x0040A0E0, 0x00503010, Back, Sel);
    TQuickMenuProp Want;
    Want.Assign(*DefaultMenuProp);
    Want.SetGlassColors(Back, Sel);
    for (int k = 0; k < 24; k += 8)
        EXPECT_NEAR(int((Shown.SelBackColor >> k) & 0xFF), int((Want.SelBackColor >> k) & 0xFF), 1) << k;
    EXPECT_EQ(Shown.BackColor, Want.BackColor);
    EXPECT_EQ(Shown.TextColor, Want.TextColor);
    EXPECT_EQ(OwnHandlerRuns, 2); // the menu's own handler still runs after the button's
    EXPECT_TRUE(Menu->OnOpenWindow); // and is the menu's again

    // The disabled look dims the texts.
    B.SetShowEnabled(false);
    Run();
    Want.DimColors(160);
    EXPECT_EQ(Shown.TextColor, Want.TextColor);
}

// A hover-driven button shows fully pressed while its menu is open, then hovers as the pointer
// says. Without animations each look comes at once.
TEST_F(BtnPopup, HoverButtonPressedWhileOpenThenFollowsThePointer)
{
    FancyAnimationsLevel = 0;
    B.SetFXType(FX_Blend);
    B.SetFXWhen(FX_OnOver);
    Kit.MouseMove(B, {10, 10});
    ASSERT_EQ(B.FXStep(), FXFull);
    TFXWhen WhenWhile = FX_OnOver;
    bool PressedWhile = false;
    int32_t StepWhile = 0;
    TMenuScript Script;
    Script.Then([&] {
        WhenWhile = B.FXWhen();
        PressedWhile = B.FXPressed();
        StepWhile = B.FXStep();
    });
    // The press's release, then away from the button onto the menu's second item, and clicked.
    Script.Release();
    Script.Then([&] {
        TQuickPopupMenuWindow& W = *Open.back();
        const TRect& R = W.ItemInfos[1].Bounds;
        FeedMouseMove(W.ClientToScreen({(R.Left + R.Right) / 2 - W.XOfs, (R.Top + R.Bottom) / 2}));
    });
    Script.Press().Release();
    Kit.MouseDown(B, {10, 10});
    EXPECT_TRUE(Script.Played());
    EXPECT_FALSE(Script.LeftOpen);
    EXPECT_EQ(WhenWhile, FX_OnPress);
    EXPECT_TRUE(PressedWhile);
    EXPECT_EQ(StepWhile, FXFull);
    EXPECT_EQ(Clicked, (std::vector<std::u16string>{u"Two"}));
    EXPECT_EQ(B.FXWhen(), FX_OnOver);
    EXPECT_FALSE(B.Down());
    EXPECT_FALSE(B.MouseInside()); // the pointer is over where the menu was
    EXPECT_EQ(B.FXStep(), 0);
}

TEST_F(BtnPopup, BeforePopupWithoutAMenuShowsTheButtonDownAndNoMenu)
{
    B.SetPopupMenu(nullptr);
    int32_t Calls = 0;
    bool DownWhile = false;
    TPoint Seen{};
    B.SetBeforePopup([&](TObject&, TPoint& P) {
        ++Calls;
        Seen = P;
        DownWhile = B.Down();
    });
    Kit.MouseDown(B, {10, 10});
    Kit.MouseUp(B, {10, 10});
    EXPECT_EQ(Calls, 1);
    EXPECT_TRUE(DownWhile);
    EXPECT_EQ(Seen, (TPoint{0, 24}));
    EXPECT_FALSE(B.Down());
    EXPECT_EQ(GetActivePopupMenu(), nullptr);
}

// The left button and, for a menu of the left button, the side buttons open it; others press.
TEST_F(BtnPopup, WhichMouseButtonsOpenTheMenu)
{
    int32_t Opened = 0;
    B.SetPopupMenu(nullptr);
    B.SetBeforePopup([&](TObject&, TPoint&) { ++Opened; });
    for (uint16_t Button : {VK_LBUTTON, VK_XBUTTON1, VK_XBUTTON2})
        Kit.Click(B, {10, 10}, Button);
    EXPECT_EQ(Opened, 3);
    B.SetPopupButton(TMouseButton::mbRight);
    Kit.Click(B, {10, 10}, VK_XBUTTON1);
    EXPECT_EQ(Opened, 3);
    Kit.Click(B, {10, 10}, VK_RBUTTON);
    EXPECT_EQ(Opened, 4);
}

TEST_F(BtnPopup, ASecondRequestClosesTheMenu)
{
    TMenuScript Script;
    bool OpenBefore = false;
    Script.Then([&] {
        OpenBefore = GetActivePopupMenu() == Menu;
        B.SwitchPopup(false);
    });
    B.SwitchPopup(false); // a left press, which opens it
    EXPECT_TRUE(OpenBefore);
    EXPECT_TRUE(Script.Played());
    EXPECT_FALSE(Script.LeftOpen);
    EXPECT_TRUE(Clicked.empty());
    EXPECT_FALSE(B.Down());
    // Neither menu nor handler: nothing.
    B.SetPopupMenu(nullptr);
    B.SwitchPopup(true);
    EXPECT_FALSE(B.Down());
}

TEST_F(BtnPopup, SwitchAtTheCursorOpensThereWhateverBeforePopupDoes)
{
    TControlKit::PutCursor({300, 250});
    TPoint Seen{};
    B.SetBeforePopup([&](TObject&, TPoint& P) {
        Seen = P;
        P = {0, 0};
    });
    TMenuScript Script;
    bool DownWhile = true;
    Script.Then([&] { DownWhile = B.Down(); });
    B.SwitchPopup(true);
    EXPECT_EQ(Seen, B.ScreenToClient({300, 250}));
    EXPECT_EQ(Menu->PopupPoint(), (TPoint{300, 250}));
    EXPECT_EQ(Menu->TrackButton, tbRightButton); // given back
    EXPECT_FALSE(DownWhile); // at the cursor the button is not pressed
}

// A handler that raises leaves the button, its corners, its effect and the menus' width as they
// were.
TEST_F(BtnPopup, ARaisingHandlerLeavesTheButtonRestored)
{
    B.SetStyle(FS_Sober);
    B.SetAllCorners(BC_Rounded_Full);
    B.SetOptions(tbFlatCornersOnPopup);
    B.SetFXType(FX_Blend);
    B.SetFXWhen(FX_OnOver);
    DefaultMenuProp->MinWidth = 3;
    B.SetBeforePopup([](TObject&, TPoint&) { throw std::runtime_error("refused"); });
    EXPECT_THROW(B.OpenPopup(Menu, Popup_Bottom, 1), std::runtime_error);
    EXPECT_FALSE(B.Down());
    EXPECT_EQ(Corner(B, FrameBottomLeft), BC_Rounded_Full);
    EXPECT_EQ(Corner(B, FrameBottomRight), BC_Rounded_Full);
    EXPECT_EQ(B.FXWhen(), FX_OnOver);
    EXPECT_EQ(DefaultMenuProp->MinWidth, 3);
    EXPECT_EQ(GetActivePopupMenu(), nullptr);
}

// The context-menu request after a right click: only a Popup_Normal button's menu opens by it,
// and the hover ends first.
TEST_F(BtnPopup, ContextMenuOpensOnlyANormalButtonsMenu)
{
    B.SetPopupButton(TMouseButton::mbRight);
    int32_t Shown = 0;
    // The right click's release asks for the context menu; the hover ends before it shows.
    const auto Request = [&] {
        TMenuScript Script;
        Script.Then([&] { Shown += GetActivePopupMenu() == Menu; });
        Kit.Click(B, {10, 10}, VK_RBUTTON);
        EXPECT_FALSE(B.MouseInside());
    };
    B.SetPopupAlign(Popup_Normal);
    Request();
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(Menu->PopupComponent(), &B);
    B.SetPopupAlign(Popup_Top);
    Request(); // the right press itself opens it at the top, the release nothing more
    EXPECT_EQ(Shown, 2);
    EXPECT_FALSE(B.Down());
}
