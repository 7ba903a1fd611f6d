// Characters of keys as ToAscii answers them without a desktop: the core's own table.
#include "platform/win/Keyboard.h"
#include "platform/win/KeyboardState.h"

#include <gtest/gtest.h>

namespace {

std::array<uint8_t, 256> State(std::initializer_list<uint16_t> Down, bool CapsLock = false)
{
    std::array<uint8_t, 256> S{};
    for (uint16_t Key : Down)
        S[Key] = 0x80;
    if (CapsLock)
        S[VK_CAPITAL] |= 1;
    return S;
}

TEST(Keyboard, TheKeyStateIsReplacedWhole)
{
    std::array<uint8_t, 256> State;
    GetKeyboardState(State);
    const std::array<uint8_t, 256> Saved = State;
    State[0x10] ^= 0x80;
    State[0x41] = 0xFF; // only the down and toggled bits are kept
    SetKeyboardState(State);
    EXPECT_EQ(GetKeyState(0x10) < 0, !(Saved[0x10] & 0x80));
    EXPECT_EQ(uint16_t(GetKeyState(0x41)), 0xFF81u);
    std::array<uint8_t, 256> Read;
    GetKeyboardState(Read);
    EXPECT_EQ(Read[0x41], 0x81);
    SetKeyboardState(Saved);
}

} // namespace

TEST(Keyboard, ToAsciiAnswersTheCharacterTranslateMessageMakes)
{
    struct TCase {
        uint16_t Key;
        std::array<uint8_t, 256> KeyState;
        char16_t Character;
    } Cases[] = {
        {'A', State({VK_SHIFT}), u'A'},
        {'A', State({}), u'a'},
        {'A', State({}, true), u'A'},
        {'A', State({VK_SHIFT}, true), u'a'},
        {'1', State({VK_SHIFT}), u'!'},
        {'0', State({VK_SHIFT}), u')'},
        {'A', State({VK_CONTROL}), 1},
        {'Z', State({VK_CONTROL}), 26},
        {'A', State({VK_CONTROL, VK_MENU}), u'a'}, // Control with Alt is no control character
        {'1', State({VK_CONTROL}), 0},
        {VK_SPACE, State({}), u' '},
        {VK_RETURN, State({}), u'\r'},
        {VK_F1, State({}), 0},
        {VK_F1, State({VK_SHIFT}), 0},
        {0xBA, State({}), 0}, // left to a desktop's keyboard map; headless there is none
    };
    for (const TCase& C : Cases) {
        char16_t Character = u'?';
        EXPECT_EQ(ToAscii(C.Key, C.KeyState, Character), C.Character ? 1 : 0) << C.Key;
        EXPECT_EQ(Character, C.Character) << C.Key;
    }
}
