/*
 * Maps the locale named in the environment to a four-digit language identifier, and that
 * identifier to one of two wallpaper pictures.
 */
#include "engine/app/DefaultWallpaper.h"

#include <cstdlib>
#include <string_view>

namespace {

struct TLocaleLanguage {
    std::string_view Prefix;  // of the locale name, language and region
    const char16_t* ID;
};

// The longer prefix first where two share the language.
constexpr TLocaleLanguage LocaleLanguages[] = {
    {"zh_HK", u"0C04"}, {"zh_CN", u"0804"}, {"zh_SG", u"1004"}, {"zh_TW", u"0404"}, {"fr_FR", u"040C"},
    {"ja", u"0411"},    {"ko", u"0412"},    {"ms", u"043E"},    {"th", u"041E"},
};

constexpr const char16_t* MascotLanguages[] = {u"0C04", u"0804", u"1004", u"0404", u"040C",
                                               u"0411", u"0412", u"043E", u"041E"};

std::string_view LocaleName()
{
    // A variable set to an empty text counts as unset, so the next one is asked.
    for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* Value = std::getenv(Name); Value && *Value)
            return Value;
    return {};
}

} // namespace

std::u16string UserLanguageID()
{
    const std::string_view Locale = LocaleName();
    // Matching by prefix lets "ja_JP.UTF-8" give 0411 through "ja", while French needs its region:
    // "fr_CA" falls through to 0409.
    for (const TLocaleLanguage& L : LocaleLanguages)
        if (Locale.starts_with(L.Prefix))
            return L.ID;
    return u"0409";
}

// The comparison is exact, so "040c" in lower case gets the dark picture.
std::u16string DefaultWallpaperForLanguage(const std::u16string& LanguageID)
{
    for (const char16_t* ID : MascotLanguages)
        if (LanguageID == ID)
            return u"Wallpapers/Mascot.png";
    return u"Wallpapers/VELVONA dark.png";
}
