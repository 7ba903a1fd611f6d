// Characters of keys as ToAscii answers them without a desktop: the core's own table.
#include "platform/win/Keyboard.h"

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
