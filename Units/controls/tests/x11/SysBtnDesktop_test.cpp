#include <gtest/gtest.h>

#include <string>

#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/FormWindowTools.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/tests/FakeControls.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Focus.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"
#include "testing/TempVelvonaHome.h"

namespace sys_btn_desktop_test {

bool Managed(unsigned long XWindow)
{
    return x11test::RunOnDisplay("xprop -id " + std::to_string(XWindow) + " WM_STATE").find("window state: Normal") !=
           std::string::npos;
}

// xwininfo's value after Key ("Width:"), or -1.
int32_t WindowInfo(const std::string& Info, const std::string& Key)
{
    const size_t At = Info.find(Key);
    return At == std::string::npos ? -1 : std::stoi(Info.substr(At + Key.size()));
}

} // namespace sys_btn_desktop_test

// The caption buttons of the application's forms under a window manager, clicked with xdotool:
// maximise fills the work area and restores, minimise takes the main form off the screen, close
// ends the program on the main form and takes another form's window away.
TEST(SysBtnDesktop, CaptionButtonsMaximiseMinimiseAndClose)
{
    using namespace sys_btn_desktop_test;
    VN_REQUIRE_X11("xdotool", "openbox", "xprop", "xwininfo");
    std::string Failure;
    ASSERT_TRUE(x11test::StartWindowManager(Failure)) << Failure;
    // GDK finds the window manager at times of its own: once a new window of ours is managed,
    // the form will be too.
    bool Ready = false;
    for (int Try = 0; Try < 20 && !Ready; ++Try) {
        x11test::TPaintedWindow Probe(RGB(0, 0, 0), {0, 0, 10, 10});
        Ready = x11test::PumpUntil([&] { return X11->Backend->Settle() && Managed(X11->Backend->XWindowOf(Probe.Wnd)); },
                                   1000);
    }
    ASSERT_TRUE(Ready) << "no window of ours is managed";

    vntest::TTempVelvonaHome Home{vntest::TTempVelvonaHome::Memory};
    TFontUnitScope Fonts;
    InitDispMetrics();
    TApplication App(nullptr);
    auto* Form = App.CreateForm<TCustomWPForm>(); // the main form, which minimising hides
    Form->SetBounds(0, 0, 400, 300);
    Form->SetBorderStyle(TFormBorderStyle::bsNone);
    TSysBtn* Buttons[3];
    int32_t Clicks[3] = {0, 0, 0};
    const TSysCommand Commands[] = {TSysCommand::scMinimize, TSysCommand::scMaximize, TSysCommand::scClose};
    for (int i = 0; i < 3; ++i) {
        Buttons[i] = new TSysBtn(Form);
        Buttons[i]->SetParent(Form);
        Buttons[i]->SetBounds(300 + 30 * i, 4, 24, 24);
        Buttons[i]->SetStyle(FS_Sober);
        Buttons[i]->SetSysCommand(Commands[i]);
        Buttons[i]->OnClick = [&Clicks, i](TObject&) { ++Clicks[i]; };
    }
    Form->Show();
    ASSERT_TRUE(x11test::PumpUntil([&] {
        return X11->Backend->Settle() && X11->Backend->XWindowOf(Form->Handle()) && Managed(X11->Backend->XWindowOf(Form->Handle()));
    }));
    const std::string Id = std::to_string(X11->Backend->XWindowOf(Form->Handle()));
    const auto ClickOn = [&](TSysBtn& B) {
        const TPoint P = B.ClientToScreen({12, 12});
        x11test::RunOnDisplay("xdotool mousemove " + std::to_string(P.X) + " " + std::to_string(P.Y) + " click 1");
    };

    const TRect Work = Screen->WorkAreaRect();
    const TRect Before = Form->BoundsRect();
    ClickOn(*Buttons[1]);
    ASSERT_TRUE(x11test::PumpUntil([&] {
        const std::string Info = x11test::RunOnWindow("xwininfo -id", std::stoul(Id));
        return X11->Backend->Settle() && Form->GetMaximized() && WindowInfo(Info, "Width: ") == Work.Right - Work.Left &&
               WindowInfo(Info, "Height: ") == Work.Bottom - Work.Top;
    })) << x11test::RunOnWindow("xwininfo -id", std::stoul(Id));
    ClickOn(*Buttons[1]);
    EXPECT_TRUE(x11test::PumpUntil([&] { return X11->Backend->Settle() && !Form->GetMaximized() && Form->BoundsRect() == Before; }));

    // The window core minimises as Windows does, to a small placeholder off the screen, which
    // the window manager pulls back to the corner.
    ClickOn(*Buttons[0]);
    EXPECT_TRUE(x11test::PumpUntil([&] {
        const std::string Info = x11test::RunOnWindow("xwininfo -id", std::stoul(Id));
        return X11->Backend->Settle() && IsIconic(Form->Handle()) && WindowInfo(Info, "Absolute upper-left X: ") < 0 &&
               WindowInfo(Info, "Width: ") == 160 && WindowInfo(Info, "Height: ") == 28;
    })) << x11test::RunOnWindow("xwininfo -id", std::stoul(Id));
    EXPECT_EQ(Clicks[0], 1);
    RestoreApplication();
    ASSERT_TRUE(x11test::PumpUntil([&] { return X11->Backend->Settle() && !IsIconic(Form->Handle()); }));

    // Closing the main form ends the program; another form's window goes off the screen.
    ClickOn(*Buttons[2]);
    // The application's loop takes the quit.
    EXPECT_TRUE(x11test::WaitUntil([&] {
        App.ProcessMessages();
        return App.Terminated();
    }));
    auto* Dialog = new TCustomWPForm(&App);
    Dialog->SetBounds(500, 200, 200, 100);
    Dialog->SetBorderStyle(TFormBorderStyle::bsNone);
    auto* Close = new TSysBtn(Dialog);
    Close->SetParent(Dialog);
    Close->SetBounds(170, 4, 24, 24);
    Close->SetSysCommand(TSysCommand::scClose);
    Dialog->Show();
    ASSERT_TRUE(x11test::PumpUntil([&] {
        return X11->Backend->Settle() && X11->Backend->XWindowOf(Dialog->Handle()) &&
               Managed(X11->Backend->XWindowOf(Dialog->Handle()));
    }));
    const unsigned long DialogId = X11->Backend->XWindowOf(Dialog->Handle());
    ClickOn(*Close);
    EXPECT_TRUE(x11test::PumpUntil([&] {
        return X11->Backend->Settle() && !Dialog->Visible() &&
               x11test::RunOnWindow("xwininfo -id", DialogId).find("IsViewable") == std::string::npos;
    })) << x11test::RunOnWindow("xwininfo -id", DialogId);
}
