#pragma once
// Typing keyboard layouts: which notes each key of the computer keyboard plays. A layout file
// is 8-bit text; line k describes scan code k + 2 with up to four comma-separated items, each
// "FREE" (the key stays a shortcut), "LOCK" (taken, no note), a note name with its octave
// ("C5" = 60, "C#5" = 61) or a number.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t FirstTypingScanCode = 2;
inline constexpr int32_t TypingKeyCount = 52;  // scan codes 2..53
inline constexpr int32_t TypingKeyEntries = 4;
inline constexpr int8_t TypingKeyFree = -2;
inline constexpr int8_t TypingKeyTaken = -1;
inline constexpr char16_t DefaultTypingLayout[] = u"Layout Piano";

using TTypingKeyEntries = std::array<int8_t, TypingKeyEntries>;
using TTypingKeyMap = std::array<TTypingKeyEntries, TypingKeyCount>;

// Every key free.
TTypingKeyMap FreeTypingKeyMap();
// A note 0..127, TypingKeyFree or TypingKeyTaken (also for anything unreadable).
int8_t ParseTypingLayoutItem(std::u16string_view Item);
// The layout text over a free map.
TTypingKeyMap ParseTypingLayout(std::string_view Text);
std::u16string TypingLayoutFileName(const std::u16string& LayoutName);
// A missing or unreadable file leaves every key free.
TTypingKeyMap LoadTypingKeyboardLayout(const std::u16string& LayoutName);
