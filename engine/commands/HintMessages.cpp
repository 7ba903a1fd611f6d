/*
 * Splits a hint into its leading "^" codes and its visible text, and formats the positions, times
 * and gauges that hints show. ParseHintCodes does the whole parse; ParseHintPrefix and
 * StripHintPrefix hand on parts of its result. HintValueGaugeText writes the same gauge code that
 * the parser reads, so both depend on one level count.
 */
#include "engine/commands/HintMessages.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/channels/SongState.h"
#include "engine/pianoroll/SongPosText.h"

namespace {

constexpr int32_t GaugeLevels = 21;
constexpr int32_t MaxProgressStep = GaugeLevels - 1;

} // namespace

THintCodes ParseHintCodes(const std::u16string& Text)
{
    THintCodes Codes;
    size_t At = 0;
    // The text up to the next "^", taken with it; without one nothing is taken.
    const auto TakeClosed = [&](std::u16string& Into) {
        const size_t Close = Text.find(u'^', At);
        if (Close == std::u16string::npos)
            return;
        Into = Text.substr(At, Close - At);
        At = Close + 1;
    };
    // At never passes the end, so the unsigned subtraction cannot wrap. A single "^" at the end
    // stays in the visible text.
    while (Text.size() - At >= 2 && Text[At] == u'^') {
        const char16_t Code = Text[At + 1];
        if (Code == u'.') {
            if (At + 2 < Text.size() && Text[At + 2] >= u'a' && Text[At + 2] <= u'a' + MaxProgressStep)
                Codes.ProgressStep = Text[At + 2] - u'a';
            // The third character is consumed even when it is no valid level, and the gauge flag
            // is still set. The minimum covers a text that ends right after "^.".
            At = std::min(Text.size(), At + 3);
            Codes.Flags |= hpGauge;
            continue;
        }
        At += 2;
        switch (Code) {
        case u'?':
            Codes.HasHelpMark = true;
            TakeClosed(Codes.HelpTopic);
            break;
        case u'^': TakeClosed(Codes.Shortcut); break;
        case u'_':
            Codes.Flags |= hpPopup;
            TakeClosed(Codes.Line2);
            break;
        case u'`':
            Codes.Flags |= hpPopup;
            TakeClosed(Codes.Replacement);
            break;
        default:
            // Other characters, "a" among them, are dropped together with their "^".
            if (Code >= u'b' && Code <= u'z')
                Codes.IconLetters += Code;
            break;
        }
    }
    Codes.Text = Text.substr(At);
    return Codes;
}

std::u16string ParseHintPrefix(const std::u16string& Text, int32_t& Flags)
{
    THintCodes Codes = ParseHintCodes(Text);
    Flags = Codes.Flags;
    return std::move(Codes.Text);
}

std::u16string StripHintPrefix(const std::u16string& Text)
{
    int32_t Flags;
    return ParseHintPrefix(Text, Flags);
}

std::u16string GetHintValue_SongPos(const TSongState& Song, int32_t Value)
{
    return FormatSongPosBST(Song, Value, Song.TicksPerBar, false);
}

std::u16string GetHintValue_Time(const TSongState& Song, int32_t Value)
{
    // Widening comes before abs because INT32_MIN has no positive 32-bit counterpart. With 24
    // ticks a step, 72 gives 36 ticks, shown as "1:12". The sign comes from Value, so -1 shows as
    // "-0:00".
    const int64_t Ticks = std::abs(int64_t(Value)) * Song.TicksPerStep / 48;
    const std::string TickText = std::to_string(Ticks % Song.TicksPerStep);
    const std::string Text = (Value < 0 ? "-" : "") + std::to_string(Ticks / Song.TicksPerStep) + ":" +
                             (TickText.size() < 2 ? "0" : "") + TickText;
    return std::u16string(Text.begin(), Text.end());
}

std::u16string HintValueGaugeText(const std::u16string& Name, int64_t Value, int64_t Max)
{
    // 50 of 100 gives 50 * 21 / 100 = 10, the letter "k". A full value would give 21 and is
    // clamped to 20, "u". A Max of zero or less counts as 1.
    const int64_t Level = std::clamp<int64_t>(Value * GaugeLevels / std::max<int64_t>(Max, 1), 0, GaugeLevels - 1);
    return u"^." + std::u16string(1, char16_t(u'a' + Level)) + Name;
}
