// The value controls' context menu on a real X server: a right click on a knob opens it at the
// pointer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/tests/x11/ScreenPicture.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/ValueControlMenu.h"
#include "engine/mainwindow/MainForm.h"
#include "platform/win/Focus.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace {

using namespace x11test;

struct TMenuHost final : TEngineHostRecord {
    void HostNotify(int32_t, int32_t, int32_t) override {}
    void HostMIDIOut(int32_t, int32_t) override {}
};

// Whether Done holds within Milliseconds, asked from the user's thread.
bool AwaitFromUser(const std::function<bool()>& Done, int Milliseconds = 10000)
{
    // The steady clock keeps the limit right even if the system's time is set meanwhile.
    const auto Give = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    while (!Done() && std::chrono::steady_clock::now() < Give)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked once more after the loop, so a condition that came true during the last sleep still
    // counts.
    return Done();
}

// Two threads share the work: this one pumps the window's messages while a second plays the user,
// clicking, keeping a picture and pressing Escape. The menu's component and point are checked
// after both are done.
TEST(ParamMenuDesktop, ARightClickOnAKnobOpensTheMenuAtThePointer)
{
    VN_REQUIRE_X11("xdotool");
    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Temp;
    vntest::TScopedEnv TempDir{"TMPDIR", Temp.Folder.c_str()};
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
    TMenuHost Host;
    TBrivoComInstance* Instance = nullptr;
    InstallMainWindow();
    Host.Flags = hfHosted | hfNoSplash | hfNoStartSound;
    ASSERT_EQ(StartBrivoInstance(&Host, &Instance), 0);
    auto& Main = *dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm));
    Main.SetBounds(0, 0, 1280, 720);
    Instance->ShowMainWindow(1);
    Main.AbortFX_Show();
    // A knob on a tool bar, where no window covers it, as every window's knobs open the menu.
    auto* Knob = new TVectorWheel(&Main);
    Knob->SetParent(Main.TimeToolBar);
    Knob->SetBounds(124, 4, 33, 33);
    Knob->Tag = GlobalMainVol;
    UseValueControlMenu(*Knob);
    const unsigned long Id = AwaitXWindow(Main.Handle());
    ASSERT_NE(Id, 0u);
    ASSERT_TRUE(PumpUntil([&] { return X11->Backend->Settle(); }));
    SetForegroundWindow(Main.Handle());
    RunOnWindow("xdotool windowfocus --sync", Id);

    // The middle of the 33 x 33 knob in screen pixels, used both for the click and as the point
    // where the menu must open.
    const TPoint At = Knob->ClientToScreen({16, 16});
    // Atomic, because the menu's handler sets it while the user's thread polls it.
    std::atomic<bool> Opened{false};
    Main.WheelMenu->OnOpenWindow = [&](TObject&, TQuickPopupMenuWindow&) { Opened = true; };
    // RunOnDisplay and the sleeps would hold up the message pump if they ran on the window's
    // thread, and the menu could not answer the click.
    std::thread User([&] {
        RunOnDisplay("xdotool mousemove " + std::to_string(At.X) + " " + std::to_string(At.Y) + " click 3");
        if (AwaitFromUser([&] { return Opened.load(); })) {
            // The handler reports the opening, not a finished drawing, so the menu gets a moment
            // to appear before the picture is taken.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            KeepScreenPicture({At.X - 40, 0, At.X + 360, At.Y + 600}, "ParamMenu.png");
        }
        // Sent whether or not the opening was seen, so that a menu which came up late is not left
        // holding the keyboard.
        RunOnDisplay("xdotool key Escape");
    });
    // Both parts are needed: without Opened the wait would end at once, as no menu is active
    // before the click. It is an EXPECT so that a failure still reaches the join below; leaving
    // with the thread unjoined would terminate the program.
    EXPECT_TRUE(PumpUntil([&] { return Opened && !GetActivePopupMenu(); }));
    User.join();
    // The handler holds a reference to the local Opened, so it is removed before the test can
    // return.
    Main.WheelMenu->OnOpenWindow = nullptr;
    ASSERT_TRUE(Opened);
    EXPECT_EQ(Main.WheelMenu->PopupComponent(), Knob);
    EXPECT_EQ(Main.WheelMenu->PopupPoint().X, At.X);
    EXPECT_EQ(Main.WheelMenu->PopupPoint().Y, At.Y);

    Instance->DestroyObject();
    SetAppFormMaker(TAppForm::MainForm, nullptr);
    SetAppFormMaker(TAppForm::HintBar, nullptr);
    SetAppFormMaker(TAppForm::StepSeq, nullptr);
}

} // namespace
