#include <gtest/gtest.h>

#include <string>

#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/VectorForm.h"
#include "Units/gui/tests/FakeControls.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MenuShortCuts.h"
#include "platform/win/Focus.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"
#include "testing/TempVelvonaHome.h"

namespace managed_form_desktop_test {

std::string FocusedXWindow()
{
    return x11test::RunOnDisplay("xdotool getwindowfocus");
}

bool ManagedByTheWindowManager(unsigned long XWindow)
{
    return x11test::RunOnDisplay("xprop -id " + std::to_string(XWindow) + " WM_STATE").find("window state: Normal") !=
           std::string::npos;
}

// A form of the application as a musician meets it: owned by the application's window, drawing
// its own frame, with a caption bar to move it by.
class DesktopForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        VN_REQUIRE_X11("xdotool");
        Session = X11;
        MakeForm();
    }
    void TearDown() override { delete App; }
    void MakeForm()
    {
        InitDispMetrics();
        App = new TApplication(nullptr);
        Form = new TVectorForm(App);
        // Placed before anything makes its window: one made small and grown at once may keep
        // the small input shape on the server. At the corner where openbox puts a first window,
        // so that the core's place is the desktop's with a window manager (which other tests
        // of the program may have started) or without.
        Form->SetBounds(0, 0, 400, 300);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBorderStyle(vfbsSizable);
        Caption = new TNewCaption(Form);
        Caption->SetParent(Form);
        Caption->SetBounds(10, 10, 380, 24);
    }
    // Shown, known to the server, and active.
    bool ShowAndActivate()
    {
        Form->Show();
        return x11test::PumpUntil([&] {
            return Session->Backend->Settle() && Session->Backend->XWindowOf(Form->Handle()) &&
                   GetActiveWindow() == Form->Handle();
        });
    }
    std::string XId() { return std::to_string(Session->Backend->XWindowOf(Form->Handle())); }

    vntest::TTempVelvonaHome Home{vntest::TTempVelvonaHome::Memory};
    TFontUnitScope Fonts;
    TFakeControlsScope Controls;
    x11test::TSession* Session = nullptr;
    TApplication* App = nullptr;
    TVectorForm* Form = nullptr;
    TNewCaption* Caption = nullptr;
};

// The same under a window manager.
class ManagedForm : public DesktopForm {
protected:
    void SetUp() override
    {
        VN_REQUIRE_X11("xdotool", "openbox", "xprop", "xwininfo");
        Session = X11;
        std::string Failure;
        ASSERT_TRUE(x11test::StartWindowManager(Failure)) << Failure;
        // GDK looks for a window manager at times of its own: until it has seen this one, the
        // windows it maps may stay unmanaged. Once a new window of ours is managed, the forms
        // will be too.
        bool Ready = false;
        for (int Try = 0; Try < 20 && !Ready; ++Try) {
            x11test::TPaintedWindow Probe(RGB(0, 0, 0), {0, 0, 10, 10});
            Ready = x11test::PumpUntil([&] {
                return X11->Backend->Settle() && ManagedByTheWindowManager(X11->Backend->XWindowOf(Probe.Wnd));
            }, 1000);
        }
        ASSERT_TRUE(Ready) << "no window of ours is managed";
        MakeForm();
    }
};

// xdotool presses, moves and lets go faster than the program handles them: the moves queued
// behind the press on the caption bar still move the form, as far as a drag with pauses does.
TEST_F(DesktopForm, AQuickDragMovesTheFormAsFarAsASlowOne)
{
    ASSERT_TRUE(ShowAndActivate());
    for (const char* Pause : {" sleep 0.1 ", " "}) {
        SCOPED_TRACE(*Pause == ' ' && Pause[1] == 0 ? "no pauses" : "pauses");
        const TPoint From{Form->Left() + 200, Form->Top() + 20};
        const TRect Before = Form->BoundsRect();
        const std::string At = std::to_string(From.X) + " " + std::to_string(From.Y);
        const std::string Mid = std::to_string(From.X + 30) + " " + std::to_string(From.Y + 20);
        const std::string To = std::to_string(From.X + 60) + " " + std::to_string(From.Y + 40);
        x11test::RunOnDisplay(std::string("xdotool mousemove ") + At + Pause + "mousedown 1" + Pause + "mousemove " + Mid +
                              Pause + "mousemove " + To + Pause + "mouseup 1");
        EXPECT_TRUE(x11test::PumpUntil([&] {
            return Session->Backend->Settle() && Form->Left() == Before.Left + 60 && Form->Top() == Before.Top + 40 &&
                   !Form->IsMoveResizing();
        })) << Form->Left() - Before.Left << ", " << Form->Top() - Before.Top;
    }
}

// The window manager manages the form (it would never give an override-redirect window the
// focus): a click on it takes the focus back from another window, typed keys and a menu's
// short cut reach it.
TEST_F(ManagedForm, AnOwnedVectorFormTakesTheFocusOnAClickAndGetsKeysAndShortCuts)
{
    std::u16string Typed;
    int Saved = 0;
    Form->OnKeyPress = [&](TObject&, char16_t& Key) { Typed += Key; };
    auto* Menu = new TQuickPopupMenu(Form);
    auto* Save = new TQuickMenuItem(nullptr);
    Save->Caption = u"Save";
    Save->ShortCut = ShortCut('S', ssCtrl);
    Save->OnClick = [&](TObject&) { ++Saved; };
    Menu->Items().Add(Save);
    ASSERT_TRUE(ShowAndActivate());
    EXPECT_EQ(GetWindow(Form->Handle(), GW_OWNER), App->Handle());
    const std::string Id = XId();

    EXPECT_NE(x11test::RunOnDisplay("xwininfo -id " + Id).find("Override Redirect State: no"), std::string::npos);
    EXPECT_TRUE(x11test::PumpUntil([&] { return ManagedByTheWindowManager(Session->Backend->XWindowOf(Form->Handle())); }));

    // Another window takes the focus, as the window manager gives it.
    x11test::TPaintedWindow Other(RGB(60, 60, 60), {1000, 100, 1300, 400});
    ASSERT_TRUE(x11test::PumpUntil([&] {
        return Session->Backend->Settle() && ManagedByTheWindowManager(Session->Backend->XWindowOf(Other.Wnd));
    }));
    const std::string OtherId = std::to_string(Session->Backend->XWindowOf(Other.Wnd));
    x11test::RunOnDisplay("xdotool windowactivate --sync " + OtherId);
    ASSERT_TRUE(x11test::PumpUntil([&] { return FocusedXWindow() == OtherId + "\n" && GetActiveWindow() == Other.Wnd; }));

    // Where the window manager put it.
    const TPoint Middle = Form->ClientToScreen({Form->ClientWidth() / 2, Form->ClientHeight() / 2});
    x11test::RunOnDisplay("xdotool mousemove " + std::to_string(Middle.X) + " " + std::to_string(Middle.Y) + " click 1");
    EXPECT_TRUE(x11test::PumpUntil([&] { return FocusedXWindow() == Id + "\n" && GetActiveWindow() == Form->Handle(); }));
    // Keys through the application's loop, which offers them to the menus first.
    x11test::RunOnDisplay("xdotool type --delay 30 abc");
    EXPECT_TRUE(x11test::WaitUntil([&] {
        App->ProcessMessages();
        return Typed == u"abc";
    })) << Typed.size();
    x11test::RunOnDisplay("xdotool key ctrl+s");
    EXPECT_TRUE(x11test::WaitUntil([&] {
        App->ProcessMessages();
        return Saved == 1;
    }));
    EXPECT_EQ(Typed, u"abc"); // the short cut typed nothing
}

} // namespace managed_form_desktop_test
