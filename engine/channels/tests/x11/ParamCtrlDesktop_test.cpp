// The parameter-controller window in a real window: quick mode opened while the user's button
// is held, the value following the pointer, the window gone at the release and the pointer
// put back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Units/controls/ControlsStartup.h"
#include "Units/gui/tests/x11/ScreenPicture.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "engine/channels/ParamCtrlForm.h"
#include "engine/channels/tests/EventValuesRig.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/CodePage.h"
#include "platform/win/Keyboard.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

// The controls' unit and the real fonts, as the program starts them.
struct TParamDesktop {
    explicit TParamDesktop(x11test::TSession& Session) : Kit(Session) { InitQuickControls(); }
    ~TParamDesktop() { DoneQuickControls(); }
    TFontUnitScope Fonts;
    TDesktopKit Kit;
    TEventValuesRig Values;
};

TEST(ParamCtrlDesktop, QuickModeFollowsTheHeldButtonAndPutsThePointerBack)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    TParamDesktop D(*X11);
    TDesktopKit& Kit = D.Kit;
    TEventValuesRig& Values = D.Values;
    ASSERT_TRUE(Kit.Shown());
    Values.Chan(0).IntLevels.Vol = 6400;
    // The press on a control of the host that opens the window.
    const TPoint Press = Kit.Host().ClientToScreen({200, 150});
    const std::string At = std::to_string(Press.X) + " " + std::to_string(Press.Y);
    ASSERT_TRUE(Kit.User("mousemove " + At + " mousedown 1", [] { return GetKeyState(VK_LBUTTON) < 0; }));
    bool Closed = false;
    QueueCall([&] {
        ASSERT_NE(ParamCtrlForm, nullptr);
        TParamCtrlForm& F = *ParamCtrlForm;
        EXPECT_TRUE(x11test::PumpUntil([&] { return F.Visible(); }));
        const std::string Up = std::to_string(Press.X) + " " + std::to_string(Press.Y - 40);
        EXPECT_TRUE(Kit.User("mousemove " + Up, [&] { return Values.Chan(0).IntLevels.Vol > 6400; }))
            << "the value follows while the button is held";
        Closed = Kit.User("mouseup 1", [&] { return F.ModalResult != mrNone; });
        if (!Closed)
            F.ModalResult = mrCancel;
    });
    ShowParamCtrlForm(Values.Values, nullptr, {ParamCtrlAtCursor, 0}, CI_Vol, 1);
    EXPECT_TRUE(Closed);
    EXPECT_EQ(ParamCtrlForm, nullptr);
    EXPECT_GT(Values.Chan(0).IntLevels.Vol, 6400) << "the drag up raised the value";
    EXPECT_TRUE(x11test::PumpUntil([&] { return TDesktopKit::Pointer() == Press; })) << "the pointer goes back";
}

TEST(ParamCtrlDesktop, TheWindowShowsTheValueUnderThePointer)
{
    VN_REQUIRE_X11("xwd");
    TParamDesktop D(*X11);
    TEventValuesRig& Values = D.Values;
    Values.Chan(0).IntLevels.Vol = 6400;
    QueueCall([&] {
        ASSERT_NE(ParamCtrlForm, nullptr);
        TParamCtrlForm& F = *ParamCtrlForm;
        EXPECT_TRUE(x11test::PumpUntil([&] { return F.Visible(); }));
        x11test::PumpUntil([] { return false; }, 300);
        KeepScreenPicture({F.Left(), F.Top(), F.Left() + F.Width(), F.Top() + F.Height()}, "ParamCtrlKnob.png");
        F.ModalResult = mrCancel;
    });
    ShowParamCtrlForm(Values.Values, nullptr, {600, 400}, CI_Vol, 0);
    EXPECT_EQ(ParamCtrlForm, nullptr);
}

} // namespace
