#pragma once
// What the rename dialog offers besides the name: the palette of its colour menu, the table of
// its icon menu, the recent colours and names of this run, and the name presets of a file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TNameColor {
    std::u16string Name;
    int32_t Color = 0;
    int32_t IconIndex = 0;
    bool operator==(const TNameColor&) const = default;
};

// One row of the icon menu: a glyph index, or -1 for a heading that starts a new column and -2
// for one inside the column; the name, or for a heading "-" and its text.
struct TMixerIcon {
    int32_t I;
    const char* N;
};
constexpr size_t MixerIconCount = 146;
extern const std::array<TMixerIcon, MixerIconCount> MixerIcons;
// The icon's glyph in the extended glyph font; index 0 is no icon.
constexpr char16_t IconGlyphBase = u'\uF400';
// The icon's name in the table; empty for an index the table lacks.
std::u16string MixerIconName(int32_t Icon);

constexpr int32_t PaletteSize = 525;
constexpr int32_t PaletteColumn = 25;
// Swatch J of 21 columns of 25: one hue a column, five saturations of five lightnesses each.
uint32_t PaletteColor(int32_t J);

// Most recent first; colour 0 is an empty entry.
extern std::array<TNameColor, 10> RecentColors;
extern std::array<TNameColor, 10> RecentNames;
// The entry equal to Entry (or the oldest) goes to the front, holding Entry.
void RememberRecentColor(int32_t Color);
void RememberRecentName(const TNameColor& Entry);
void ClearRecentNames();

// The preset file the next dialog offers; the callers set it.
extern std::u16string NamePresetsFile;

// A preset as the presets menu carries it: colour in the low 24 bits, icon from bit 24.
struct TNamePreset {
    std::u16string Name;
    intptr_t Tag;
};
intptr_t PresetTag(int32_t Color, int32_t Icon);
int32_t PresetColor(intptr_t Tag);
int32_t PresetIcon(intptr_t Tag);
// "name,colour,icon" a line, numbers decimal or "$" hexadecimal, bad or missing ones 0; UTF-8
// text, else the Cyrillic ANSI code page. A file that cannot be read has none.
std::vector<TNamePreset> ReadNamePresets(const std::u16string& FileName);
