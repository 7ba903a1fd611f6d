#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/tests/QuickPopupWindowFixture.h"
#include "Units/gui/tests/RecordingCachedFont.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/vcl/MenuShortCuts.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "testing/GoldenPng.h"
#include "testing/ScopedOverride.h"

namespace {

class QuickPopupWindowPaint : public QuickPopupWindowTest {
protected:
    void Reset()
    {
        delete Menu;
        Menu = new TRecordingMenu(nullptr);
        Menu->SetPopupItem(&Menu->Items());
    }
    TQuickPopupMenuWindow& Shown(TMenuItem& Item, TPoint At)
    {
        Menu->SetPoint(At);
        TQuickPopupMenuWindow& W = Open(Item, At);
        W.ShowNoActivate();
        Pump();
        return W;
    }
    static void Repaint(TQuickPopupMenuWindow& W)
    {
        RedrawWindow(W.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    static uint32_t PixelAt(TQuickPopupMenuWindow& W, int32_t X, int32_t Y)
    {
        const auto S = HeadlessBackend()->Shown(W.Handle());
        return S ? S->Pixels[size_t(Y * S->Width + X)] : 0;
    }
    // Ticks the shared clock Ms milliseconds, one frame of 16 ms at a time.
    static void Run(TVirtualAnimClock& Clock, int32_t Ms)
    {
        for (int32_t T = 0; T < Ms; T += 16) {
            Clock.Tick(16);
            Pump();
        }
    }
};

} // namespace

// The gutter mark and icon of ImageIndex and the checks: which glyph, at which opacity.
TEST_F(QuickPopupWindowPaint, MarksAndIconsFollowImageIndexAndTheCheckedState)
{
    TRecordingFontScope Recorder;
    Recorder.Font.MeasuredW = 20;
    Recorder.Font.MeasuredH = 10;
    constexpr int32_t IconAndCheck = int32_t((0xE400u << 16) | 1);
    struct TCase {
        const char* Name;
        int32_t ImageIndex;
        bool Checked, AutoCheck, Radio, Enabled;
        std::vector<std::pair<std::u16string, int32_t>> Drawn; // besides the caption, in order
    } Cases[] = {
        {"icon and mark 1, checked", IconAndCheck, true, false, false, true, {{u"\uE400", 226}, {u"b", 256}}},
        {"icon and mark 1, unchecked", IconAndCheck, false, false, false, true, {{u"\uE400", 226}, {u"c", 72}}},
        {"neither", -1, false, false, false, true, {}},
        {"auto-check, unchecked, disabled", -1, false, true, false, false, {}},
        {"auto-check, unchecked", -1, false, true, false, true, {{u"c", 72}}},
        {"radio, checked", -1, true, false, true, true, {{u"j", 72}, {u"l", 256}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Reset();
        TQuickMenuItem* Item = AddItem(Menu->Items(), u"Item");
        Item->ImageIndex = C.ImageIndex;
        Item->AutoCheck = C.AutoCheck;
        Item->SetRadioItem(C.Radio);
        Item->SetChecked(C.Checked);
        Item->Enabled = C.Enabled;
        TQuickPopupMenuWindow& W = Shown(Menu->Items(), {100, 100});
        Recorder.Font.Calls.clear();
        Recorder.Font.Texts.clear();
        Repaint(W);
        std::vector<std::pair<std::u16string, int32_t>> Drawn;
        for (size_t I = 0; I < Recorder.Font.Texts.size(); ++I) {
            if (Recorder.Font.Texts[I] == u"Item")
                continue;
            Drawn.emplace_back(Recorder.Font.Texts[I], Recorder.Font.Calls[I].Alpha);
            // Centred both ways; the icon keeps "&" as it is.
            EXPECT_EQ(Recorder.Font.Calls[I].Format, Recorder.Font.Texts[I] == u"\uE400" ? 0x801Au : 0x1Au);
        }
        EXPECT_EQ(Drawn, C.Drawn);
    }
    delete Menu; // its fonts before the recorder's
    Menu = nullptr;
}

// Below level 2 rows do not animate and the selection is flat; from level 3 it brightens from
// 176/256 of the selection colour to all of it as it settles.
TEST_F(QuickPopupWindowPaint, SelectionAnimatesOnlyAtTheHigherLevels)
{
    TRecordingFontScope Recorder; // draws no text: the rows show their fills alone
    Recorder.Font.MeasuredW = 20;
    Recorder.Font.MeasuredH = 10;
    TAnimClockScope ClockScope;
    ClockScope.Clock.ClockInterval = 16;
    for (const int32_t Level : {0, 1, 3}) {
        SCOPED_TRACE(Level);
        FancyAnimationsLevel = Level;
        Reset();
        for (const char16_t* Caption : {u"One", u"Two", u"Three"})
            AddItem(Menu->Items(), Caption);
        TQuickPopupMenuWindow& W = Shown(Menu->Items(), {100, 100});
        ASSERT_TRUE(W.ConnectAnimTimer());
        EXPECT_EQ(W.StartAnimStep, Level > 2 ? 1.0f : 0.0f);
        TMenuItem* Two = Menu->Items().Items(1);
        W.SelectItem(Two, false, false);
        const TRect Row = W.ItemInfos[1].Bounds;
        const int32_t X = Row.Right - 2, Y = (Row.Top + Row.Bottom) / 2;
        const TQuickMenuProp& P = W.Prop;
        const uint32_t Settled = OpaqueFromTColor(P.SelBackColor);
        Repaint(W);
        EXPECT_EQ(PixelAt(W, X, Y), Level > 2 ? OpaqueFromTColor(MixColors(uint32_t(P.SelBackColor), uint32_t(P.BackColor), 176)) : Settled);
        EXPECT_EQ(W.AnimItemList->Count(), Level > 2 ? 1 : 0);
        Run(ClockScope.Clock, 3000);
        Repaint(W);
        EXPECT_EQ(PixelAt(W, X, Y), Settled);
        EXPECT_EQ(W.ItemInfos[1].SelAnimStep, Level > 2 ? 1.75f * P.Scale() : 0.0f);
        EXPECT_EQ(W.AnimItemList->Count(), 0); // settled rows leave the list
        EXPECT_EQ(W.StartAnimStep, 0.0f);
    }
    delete Menu;
    Menu = nullptr;
}

// The clicked row stays on the screen after the menu is gone, lets clicks through to the
// window below, fades and is released within 1152 ms.
TEST_F(QuickPopupWindowPaint, ClickFlashOutlivesTheMenuCannotBeClickedAndEnds)
{
    TAnimClockScope ClockScope;
    ClockScope.Clock.ClockInterval = 16;
    auto* Below = new TCustomWPForm(App);
    Below->SetBorderStyle(TFormBorderStyle::bsNone);
    Below->SetBounds(50, 50, 400, 400);
    std::vector<TPoint> BelowClicks;
    Below->OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int32_t X, int32_t Y) { BelowClicks.push_back({X, Y}); };
    Below->Show();
    for (const char16_t* Caption : {u"Cut", u"Copy", u"Paste"})
        AddItem(Menu->Items(), Caption);
    TQuickPopupMenuWindow& W = Shown(Menu->Items(), {100, 100});
    ASSERT_TRUE(W.ConnectAnimTimer());
    W.SetOpacity(251, true);
    TMenuItem& Copy = *Menu->Items().Items(1);
    W.SelectItem(&Copy, false, false);
    W.StartClickFlash(Copy);

    const HWND Wnd = W.Handle();
    const TRect Row = W.ItemInfos[1].Bounds;
    const TPoint OnRow = W.ClientToScreen({Row.Left + 10, (Row.Top + Row.Bottom) / 2});
    EXPECT_EQ(W.AnimR, Row);
    EXPECT_EQ(W.PopupMenu, nullptr);
    EXPECT_EQ(W.Owner(), App);
    const auto Flash = HeadlessBackend()->Shown(Wnd);
    ASSERT_TRUE(Flash);
    EXPECT_TRUE(Flash->Shaped);
    EXPECT_EQ(Flash->Shape, std::vector<TRect>{Row});
    EXPECT_TRUE(Flash->InputShape.empty());
    delete Menu; // the window is the application's now
    Menu = nullptr;
    ASSERT_TRUE(IsWindow(Wnd));

    FeedMouseMove(OnRow);
    FeedMouseButton(VK_LBUTTON, true);
    FeedMouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(BelowClicks, std::vector<TPoint>{Below->ScreenToClient(OnRow)});

    Run(ClockScope.Clock, 496);
    ASSERT_TRUE(IsWindow(Wnd));
    const uint8_t Halfway = HeadlessBackend()->Shown(Wnd)->Alpha;
    EXPECT_LT(Halfway, 251);
    EXPECT_GT(Halfway, 0);
    Run(ClockScope.Clock, 1152 - 496);
    EXPECT_FALSE(IsWindow(Wnd));
    EXPECT_TRUE(ClockScope.Clock.Connected.empty());
}

// Fading out takes 1800 ms to 1 % of the way, coming back 400 ms; without fades the opacity
// is there at once. The desktop shows the window at that constant alpha.
TEST_F(QuickPopupWindowPaint, OpacityFadesTowardsItsTarget)
{
    TAnimClockScope ClockScope;
    ClockScope.Clock.ClockInterval = 16;
    AddItem(Menu->Items(), u"Item");
    TQuickPopupMenuWindow& W = Shown(Menu->Items(), {100, 100});
    ASSERT_TRUE(W.ConnectAnimTimer());
    W.SetOpacity(251, true);
    MenuAnimLevel = 2;

    W.SetTargetAlpha(100);
    ClockScope.Clock.Tick(896); // 56 frames: half of 1800 ms leaves a tenth of the way
    EXPECT_EQ(W.Opacity(), 115);
    Run(ClockScope.Clock, 5000);
    EXPECT_EQ(W.Opacity(), 100);
    EXPECT_EQ(W.CurrentAlpha, 100.0f);
    EXPECT_EQ(HeadlessBackend()->Shown(W.Handle())->Alpha, 100);

    W.SetTargetAlpha(251);
    ClockScope.Clock.Tick(192); // 12 frames: 0.48 of 400 ms leaves 0.1096 of 151
    EXPECT_EQ(W.Opacity(), 234);

    MenuAnimLevel = 0;
    W.SetTargetAlpha(255);
    EXPECT_EQ(W.Opacity(), 255);
    EXPECT_FALSE(W.AlphaBlended());
    EXPECT_EQ(HeadlessBackend()->Shown(W.Handle())->Alpha, 255);
}

// Columns wider than the work area: a pan under an open menu moves the scroll bar (and with it
// the rows and the windows above), and the knob is a quarter of its zone, 128 at most.
TEST_F(QuickPopupWindowPaint, PanAndKnobOfTheScrollBar)
{
    SetWorkArea({0, 0, 600, 500});
    for (int32_t I = 0; I < 60; ++I)
        AddItem(Menu->Items(), u"A rather long caption for a menu item");
    TQuickPopupMenuWindow& W = Shown(Menu->Items(), {0, 10});
    TFakeNumBar& Bar = BarOf(W);
    ASSERT_TRUE(Bar.Visible());
    EXPECT_EQ(W.Touch.InteractiveGestures, igPan);
    EXPECT_EQ(W.Touch.TabletOptions, toTouchSwitch);

    Bar.Calls.clear();
    {
        // The form base keeps gestures from every other window while a menu is open.
        const vntest::TScopedOverride<bool (*)()> MenuOpen(IsPopupMenuOpen, [] { return true; });
        for (const TTouchContactFeed& Contact :
             {TTouchContactFeed{1, {300, 200}, TOUCHEVENTF_DOWN}, TTouchContactFeed{1, {280, 200}, TOUCHEVENTF_MOVE},
              TTouchContactFeed{1, {260, 200}, TOUCHEVENTF_MOVE}, TTouchContactFeed{1, {260, 200}, TOUCHEVENTF_UP}}) {
            FeedTouch({Contact});
            HeadlessBackend()->AdvanceClock(20);
            Pump();
        }
    }
    ASSERT_FALSE(Bar.Calls.empty());
    EXPECT_EQ(Bar.Calls.back().substr(Bar.Calls.back().rfind(' ')), " 11"); // released: inertia runs on
    EXPECT_GT(W.XOfs, 0);
    EXPECT_EQ(W.XOfs, Bar.Position);
    EXPECT_NE(std::find(Menu->Requests.begin(), Menu->Requests.end(), "close above"), Menu->Requests.end());

    Bar.KnobZoneWidth = 200;
    EXPECT_EQ(Bar.AskKnobWidth(7), 52);
    Bar.KnobZoneWidth = 1000;
    EXPECT_EQ(Bar.AskKnobWidth(7), 128);
}

// A click never activates a menu window; on the desktop it is a popup the window manager leaves
// alone (owned, WS_POPUP).
TEST_F(QuickPopupWindowPaint, ShownAndClickedWithoutTakingTheFocus)
{
    auto* Main = new TCustomWPForm(App);
    Main->SetBorderStyle(TFormBorderStyle::bsNone);
    Main->SetBounds(400, 400, 300, 200);
    Main->Show();
    Pump();
    ASSERT_EQ(GetActiveWindow(), Main->Handle());
    AddItem(Menu->Items(), u"Item");
    TQuickPopupMenuWindow& W = Shown(Menu->Items(), {100, 100});
    EXPECT_EQ(GetActiveWindow(), Main->Handle());
    FeedMouseMove({110, 110});
    FeedMouseButton(VK_LBUTTON, true);
    FeedMouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(GetActiveWindow(), Main->Handle());
    const auto Mirror = HeadlessBackend()->Shown(W.Handle())->Mirror;
    EXPECT_TRUE(Mirror.Style & WS_POPUP);
    EXPECT_NE(Mirror.Owner, nullptr);
}

// A menu with icons, marks, separators, shortcuts, a sub-menu arrow, a disabled item, the
// selection and two columns, for people to look at. VN_UPDATE_GOLDENS=1 writes it anew:
//   VN_UPDATE_GOLDENS=1 build/asan/gui_tests --gtest_filter='QuickPopupWindowPaint.Golden*'
TEST_F(QuickPopupWindowPaint, GoldenReferenceMenu)
{
    TMenuItem& R = Menu->Items();
    AddItem(R, u"-Project");
    TQuickMenuItem* Open = AddItem(R, u"&Open...");
    Open->ImageIndex = int32_t((0xF05Bu << 16) | 0xFFFFu);
    Open->ShortCut = scCtrl | 'O';
    AddItem(R, u"Save")->ShortCut = scCtrl | 'S';
    TQuickMenuItem* Recent = AddItem(R, u"Recent files");
    AddItem(*Recent, u"Song.qvp");
    AddItem(R, u"-");
    TQuickMenuItem* Snap = AddItem(R, u"Snap to grid");
    Snap->AutoCheck = true;
    Snap->SetChecked(true);
    AddItem(R, u"Show hints")->AutoCheck = true;
    AddItem(R, u"Export (disabled)")->Enabled = false;
    TQuickMenuItem* Small = AddItem(R, u"Small");
    Small->SetRadioItem(true);
    Small->Break = mbBarBreak;
    TQuickMenuItem* Large = AddItem(R, u"Large");
    Large->SetRadioItem(true);
    Large->SetChecked(true);
    TQuickMenuItem* Warn = AddItem(R, u"Warnings");
    Warn->ImageIndex = int32_t((0xF0CCu << 16) | 3);
    AddItem(R, u"Help")->ShortCut = VK_F1;
    TQuickPopupMenuWindow& W = Shown(R, {100, 100});
    W.SelectItem(Open, false, false);
    Repaint(W);
    const auto S = HeadlessBackend()->Shown(W.Handle());
    ASSERT_TRUE(S);
    vntest::ExpectGoldenPng(VN_TEST_DATA "/quick_menu_window.png",
                            EncodePng(reinterpret_cast<const uint8_t*>(S->Pixels.data()), S->Width * 4, S->Width,
                                      S->Height));
}
