// Typed text through the desktop's input method: dead keys and Ctrl+Shift+U compose their
// characters, and the input method hears where the caret is.
#include <gtest/gtest.h>

#include "platform/win/Caret.h"
#include "platform/win/Focus.h"
#include "platform/win/Keyboard.h"
#include "platform/x11/GdkBackend.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"

namespace gdkinputmethod_test {

using namespace x11test;

TEST(GdkInputMethod, DeadKeysAndHexadecimalEntryComposeCharacters)
{
    VN_REQUIRE_X11("xdotool", "xmodmap");
    TPaintedWindow Typed(RGB(10, 10, 10), {100, 100, 300, 300});
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Typed.Wnd); });
    // A key of its own for the dead key, so that xdotool need not remap one while typing.
    RunOnDisplay("xmodmap -e 'keycode 231 = dead_acute'");
    PumpUntil([] { return false; }, 300);
    SetFocus(Typed.Wnd);
    ForgetInput();
    RunOnDisplay("xdotool key --delay 40 dead_acute e");
    EXPECT_TRUE(PumpUntil([&] { return SawChar(Typed.Wnd, u'é'); }));
    EXPECT_FALSE(SawChar(Typed.Wnd, u'e')) << "the composed character only";
    RunOnDisplay("xdotool key --delay 40 ctrl+shift+u 2 6 0 5 space");
    EXPECT_TRUE(PumpUntil([&] { return SawChar(Typed.Wnd, u'★'); }));
    EXPECT_FALSE(SawChar(Typed.Wnd, u'2'));
    RunOnDisplay("xdotool type --delay 20 'ab'");
    EXPECT_TRUE(PumpUntil([&] { return SawChar(Typed.Wnd, u'a') && SawChar(Typed.Wnd, u'b'); }))
        << "plain keys type as before";
}

TEST(GdkInputMethod, TheCaretsPointReachesTheInputMethod)
{
    VN_REQUIRE_X11();
    TPaintedWindow Typed(RGB(10, 10, 10), {100, 100, 300, 300});
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Typed.Wnd); });
    ASSERT_TRUE(CreateCaret(Typed.Wnd));
    ASSERT_TRUE(SetCaretPos(30, 40));
    EXPECT_TRUE(PumpUntil([&] { return X11->Backend->InputMethodCursor() == TRect{30, 40, 31, 41}; }));
    DestroyCaret();
}

} // namespace gdkinputmethod_test
