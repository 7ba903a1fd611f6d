#include "engine/commands/HintMessages.h"

#include <algorithm>

#include "engine/channels/SongState.h"
#include "engine/pianoroll/SongPosText.h"

namespace {

constexpr int32_t GaugeLevels = 21;

} // namespace

std::u16string ParseHintPrefix(const std::u16string& Text, int32_t& Flags)
{
    Flags = 0;
    size_t At = 0;
    while (Text.size() - At >= 2 && Text[At] == u'^') {
        const char16_t Code = Text[At + 1];
        if (Code == u'.') {
            At = std::min(Text.size(), At + 3);
            Flags |= hpGauge;
            continue;
        }
        At += 2;
        if (Code == u'?' || Code == u'^' || Code == u'_' || Code == u'`') {
            if (Code == u'_' || Code == u'`')
                Flags |= hpPopup;
            const size_t Close = Text.find(u'^', At);
            if (Close != std::u16string::npos)
                At = Close + 1;
        }
    }
    return Text.substr(At);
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

std::u16string HintValueGaugeText(const std::u16string& Name, int64_t Value, int64_t Max)
{
    const int64_t Level = std::clamp<int64_t>(Value * GaugeLevels / std::max<int64_t>(Max, 1), 0, GaugeLevels - 1);
    return u"^." + std::u16string(1, char16_t(u'a' + Level)) + Name;
}
