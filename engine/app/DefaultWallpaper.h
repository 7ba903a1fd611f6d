#pragma once
// The work area's default wallpaper picture, chosen by the user's language.
#include <string>

// The language of LC_ALL, else LC_MESSAGES, else LANG, as four upper-case hexadecimal digits of
// a language identifier ("0409" when none of the known ones).
std::u16string UserLanguageID();
// Relative to the artwork folder: the mascot for the languages it was drawn for, else the dark
// picture.
std::u16string DefaultWallpaperForLanguage(const std::u16string& LanguageID);
