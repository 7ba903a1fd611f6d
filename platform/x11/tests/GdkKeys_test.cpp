// ToAscii on the desktop: the characters keys give are those of the X server's keyboard map,
// from the core's table for the keys it translates and from the map for the others.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/win/Keyboard.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"

namespace gdkkeys_test {

using namespace x11test;

constexpr uint16_t VK_OEM_1 = 0xBA; // ;:
constexpr uint16_t VK_OEM_MINUS = 0xBD;
constexpr uint16_t VK_OEM_7 = 0xDE; // '"

// What the server's map makes of the key of Sym with the X modifier State: its one character,
// or 0 when it makes none or more than one.
char16_t ServerCharacter(Display* X, KeySym Sym, unsigned State)
{
    XKeyEvent Event{};
    Event.type = KeyPress;
    Event.display = X;
    Event.keycode = XKeysymToKeycode(X, Sym);
    Event.state = State;
    char Text[8] = {};
    KeySym Got = 0;
    const int Count = XLookupString(&Event, Text, sizeof Text, &Got, nullptr);
    return Count == 1 ? char16_t(static_cast<unsigned char>(Text[0])) : 0;
}

TEST(GdkKeys, ToAsciiGivesTheCharactersOfTheServersKeyboardMap)
{
    VN_REQUIRE_X11();
    Display* X = XOpenDisplay(X11->Display.c_str());
    ASSERT_NE(X, nullptr);
    struct TCase {
        uint16_t Key;
        KeySym Sym;
        bool Shift, Control, CapsLock;
    } Cases[] = {
        {'A', XK_a, true, false, false},          {'A', XK_a, false, false, false},
        {'A', XK_a, false, false, true},          {'1', XK_1, true, false, false},
        {'1', XK_1, false, false, false},         {'A', XK_a, false, true, false},
        {VK_F1, XK_F1, false, false, false},      {VK_F1, XK_F1, true, false, false},
        {VK_OEM_1, XK_semicolon, false, false, false}, {VK_OEM_1, XK_semicolon, true, false, false},
        {VK_OEM_MINUS, XK_minus, true, false, false},  {VK_OEM_7, XK_apostrophe, true, false, false},
        {VK_OEM_7, XK_apostrophe, false, false, true}, {VK_NUMPAD0 + 5, XK_KP_5, false, false, false},
    };
    for (const TCase& C : Cases) {
        std::array<uint8_t, 256> State{};
        unsigned XState = 0;
        if (C.Shift) {
            State[VK_SHIFT] = 0x80;
            XState |= ShiftMask;
        }
        if (C.Control) {
            State[VK_CONTROL] = 0x80;
            XState |= ControlMask;
        }
        if (C.CapsLock) {
            State[VK_CAPITAL] = 1;
            XState |= LockMask;
        }
        // Keypad digits have their code only while Num Lock is on.
        if (C.Key >= VK_NUMPAD0 && C.Key <= VK_NUMPAD9)
            XState |= Mod2Mask;
        const char16_t Expected = ServerCharacter(X, C.Sym, XState);
        char16_t Character = u'?';
        EXPECT_EQ(ToAscii(C.Key, State, Character), Expected ? 1 : 0) << C.Key << " " << XState;
        EXPECT_EQ(Character, Expected) << C.Key << " " << XState;
    }
    // The map's own answers, so that the comparison stands for something.
    EXPECT_EQ(ServerCharacter(X, XK_1, ShiftMask), u'!');
    EXPECT_EQ(ServerCharacter(X, XK_semicolon, ShiftMask), u':');
    EXPECT_EQ(ServerCharacter(X, XK_F1, 0), 0);
    XCloseDisplay(X);
}

} // namespace gdkkeys_test
