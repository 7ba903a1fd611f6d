/*
 * A hosted start puts the hint bar over a plain painted window, and xdotool then clicks through
 * the X server itself. The first click, on the bar's body, must arrive at the window below and
 * leave the bar's press count at zero. The second, on the middle of the handle, must raise the
 * count and stay away from the window below. The recorded input is forgotten before each click, so
 * each check concerns that click alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/VNHintBar.h"
#include "platform/win/MouseInput.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"
#include "testing/TempVelvonaHome.h"

namespace {

struct TBarHost final : TEngineHostRecord {
    void HostNotify(int32_t, int32_t, int32_t) override {}
    void HostMIDIOut(int32_t, int32_t) override {}
};

// P is in screen pixels and button 1 is the left one: {660, 680} gives "xdotool mousemove 660 680
// click 1".
std::string MoveAndClick(TPoint P)
{
    return "xdotool mousemove " + std::to_string(P.X) + " " + std::to_string(P.Y) + " click 1";
}

} // namespace

// On the desktop only the bar's handle takes the mouse: a click anywhere else on it reaches the
// window below, as the window core's input shape says.
TEST(HintBarDesktop, AClickOnTheBarReachesTheWindowBelowAndOneOnTheHandleDoesNot)
{
    VN_REQUIRE_X11("xdotool");
    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Temp;
    vntest::TScopedEnv TempDir{"TMPDIR", Temp.Folder.c_str()};
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
    InstallMainWindow();
    TBarHost Host;
    Host.Flags = hfHosted | hfNoSplash | hfNoStartSound;
    TBrivoComInstance* Instance = nullptr;
    ASSERT_EQ(StartBrivoInstance(&Host, &Instance), 0);
    {
        // The block ends before the instance is destroyed, so the window below is gone by then.
        auto& Main = *dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm));
        TVNHintBarForm& Bar = *HintBar();
        // Not activated by its click, so that it stays below the bar rather than rising over it.
        x11test::TPaintedWindow Below(0x00336699, {600, 600, 1100, 800}, WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE);
        ChangeHintBarDemand(true);
        Main.ShowHintMsg(u"Over the window below");
        Bar.Relocate({620, 650, 620 + Bar.Painter.Width(), 650 + Bar.Painter.Height()}, true);
        ASSERT_NE(x11test::AwaitXWindow(Bar.Handle()), 0u);
        ASSERT_NE(x11test::AwaitXWindow(Below.Wnd), 0u);
        int32_t Presses = 0;
        Bar.OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { ++Presses; };
        ASSERT_TRUE(x11test::PumpUntil([&] { return X11->Backend->Settle(); }));

        x11test::ForgetInput();
        // The bar's corner is at 620,650, so this clicks at 660,680, well inside the window below,
        // which spans 600 to 1100 across and 600 to 800 down.
        x11test::RunOnDisplay(MoveAndClick({Bar.Pos().Left + 40, Bar.Pos().Top + 30}));
        // Waiting for the button's release means the whole click has gone through before the bar's
        // count is read.
        EXPECT_TRUE(x11test::PumpUntil([&] { return x11test::Saw(Below.Wnd, WM_LBUTTONUP); }));
        EXPECT_EQ(Presses, 0);

        const TRect& H = Bar.HandleR();
        // HandleR is relative to the bar, so the bar's position is added to reach the handle's
        // middle on the screen.
        const TPoint Handle{Bar.Pos().Left + (H.Left + H.Right) / 2, Bar.Pos().Top + (H.Top + H.Bottom) / 2};
        x11test::ForgetInput();
        x11test::RunOnDisplay(MoveAndClick(Handle));
        // The press is awaited first: only once the click has arrived does its absence from the
        // window below mean something.
        EXPECT_TRUE(x11test::PumpUntil([&] { return Presses == 1; }));
        EXPECT_FALSE(x11test::Saw(Below.Wnd, WM_LBUTTONDOWN));
        ChangeHintBarDemand(false);
    }
    Instance->DestroyObject();
    SetAppFormMaker(TAppForm::MainForm, nullptr);
    SetAppFormMaker(TAppForm::HintBar, nullptr);
}
