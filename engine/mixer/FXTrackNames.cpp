/*
 * Picks the text shown for a mixer track: its own name, or a default for the master, the
 * current-track view or a numbered insert. The short form squeezes that text to a length limit.
 * Track indexes the table unchecked, so it must be valid.
 */
#include "engine/mixer/FXTrackNames.h"

#include "engine/mixer/PluginRacks.h"

namespace {

std::u16string Number(int32_t N)
{
    const std::string S = std::to_string(N);
    return std::u16string(S.begin(), S.end());
}

// Only ASCII letters and digits can pass, so Cyrillic letters and spaces are dropped like vowels.
bool KeptWhenShortening(char16_t C)
{
    if (C >= u'0' && C <= u'9')
        return true;
    if (C >= u'a' && C <= u'z')
        C = char16_t(C - 32);
    return C >= u'A' && C <= u'Z' && std::u16string_view(u"AEIOU").find(C) == std::u16string_view::npos;
}

} // namespace

std::u16string GetFXTrackName(const TPluginHosting& Hosting, int32_t Track, bool DefaultOnly)
{
    const std::u16string& Name = Hosting.FXTracks[Track].Name;
    if (!DefaultOnly && !Name.empty())
        return Name;
    if (Track == MasterFXTrack)
        return u"Мастер";
    if (Track == CurrentFXTrackView)
        return u"Текущий";
    return u"Канал: " + Number(Track);
}

std::u16string GetFXTrackShortName(const TPluginHosting& Hosting, int32_t Track, bool DefaultOnly, int32_t MaxLen)
{
    std::u16string Name = Hosting.FXTracks[Track].Name;
    if (DefaultOnly || Name.empty())
        Name = Track == MasterFXTrack ? u"MASTER" : Track == CurrentFXTrackView ? u"CUR" : u"INS " + Number(Track);
    // Going backwards keeps the indexes still to visit valid after an erase. "Drum Bus" with
    // MaxLen 5 loses u, the space and u, and ends as "DrmBs".
    for (int32_t I = int32_t(Name.size()) - 1; I >= 0 && int32_t(Name.size()) > MaxLen; --I)
        if (!KeptWhenShortening(Name[I]))
            Name.erase(size_t(I), 1);
    // A negative MaxLen is treated as 0, as it would otherwise turn into a huge size.
    if (int32_t(Name.size()) > MaxLen)
        Name.resize(size_t(std::max(MaxLen, 0)));
    return Name;
}
