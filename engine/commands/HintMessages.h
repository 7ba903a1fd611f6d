#pragma once
// The hint texts every window hands to the main window: leading "^" codes select a gauge, a
// help topic, a title, popup-only lines or an icon before the visible text.
#include <cstdint>
#include <string>

class TSongState;

// Flags of ParseHintPrefix.
enum : int32_t { hpPopup = 1, hpGauge = 2 };

// The leading codes of a hint as the hint bar draws them. A code whose text lacks its closing
// "^" gives only its two characters up.
struct THintCodes {
    // "^." and a letter: 0 ("a") to 20 ("u"); -1 without one.
    int32_t ProgressStep = -1;
    // "^?topic^": the help topic; the mark shows even without its closing "^".
    bool HasHelpMark = false;
    std::u16string HelpTopic;
    // "^^text^", "^_text^" and "^`text^".
    std::u16string Shortcut, Line2, Replacement;
    // "^b" on: the letters in the order they came.
    std::u16string IconLetters;
    int32_t Flags = 0;
    // What follows the codes.
    std::u16string Text;
};
THintCodes ParseHintCodes(const std::u16string& Text);

// The visible text with the leading codes removed; Flags gets hpPopup for a popup line or
// popup text code and hpGauge for a gauge code.
std::u16string ParseHintPrefix(const std::u16string& Text, int32_t& Flags);
std::u16string StripHintPrefix(const std::u16string& Text);

// Ticks as a song position, bar and step counted from 1.
std::u16string GetHintValue_SongPos(const TSongState& Song, int32_t Value);
// 48ths of a step as steps and ticks, "-" before a negative time.
std::u16string GetHintValue_Time(const TSongState& Song, int32_t Value);
// The gauge hint of Value out of Max: 21 levels, "a" to "u", before Name.
std::u16string HintValueGaugeText(const std::u16string& Name, int64_t Value, int64_t Max);
