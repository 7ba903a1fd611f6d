/*
 * Holds the data behind the rename dialog's menus and the functions that read and update it. The
 * recent colours and names are lists shared by all dialogs of the program, kept newest first and
 * reordered after each modal call. A preset line from the file becomes a name and one packed
 * number, which travels as a menu item's Tag and is split again when the item is chosen. The
 * palette is computed from an index instead of being stored.
 */
#include "Units/controls/NameEditTables.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Text.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

// Rows stand in menu order, not by number, and the names serve as hints and as the text F5
// inserts. A negative number marks a heading. The row count is tied to MixerIconCount: extra rows
// don't compile, and missing ones leave default rows at the end. Icon numbers must stay below 256,
// since a preset's Tag gives them eight bits.
const std::array<TMixerIcon, MixerIconCount> MixerIcons = {
    TMixerIcon{-1, "-Reset"},
    TMixerIcon{0, "None"},
    TMixerIcon{-1, "-Content"},
    TMixerIcon{70, "Score"},
    TMixerIcon{71, "Melodic score"},
    TMixerIcon{72, "Step sequence"},
    TMixerIcon{73, "Automation"},
    TMixerIcon{74, "Automation"},
    TMixerIcon{75, "Audio"},
    TMixerIcon{116, "Master"},
    TMixerIcon{-1, "-Instr"},
    TMixerIcon{1, "Dry guitar"},
    TMixerIcon{2, "Electric guitar"},
    TMixerIcon{3, "Violin"},
    TMixerIcon{90, "Banjo"},
    TMixerIcon{8, "Trumpet"},
    TMixerIcon{120, "Saxophone"},
    TMixerIcon{4, "Snare drum"},
    TMixerIcon{5, "Kick drum"},
    TMixerIcon{7, "Bongos"},
    TMixerIcon{128, "Tambourine"},
    TMixerIcon{129, "Shaker"},
    TMixerIcon{111, "Drum machine"},
    TMixerIcon{123, "Drum pads"},
    TMixerIcon{-1, "- "},
    TMixerIcon{6, "Cymbal"},
    TMixerIcon{80, "Gong"},
    TMixerIcon{79, "Triangle"},
    TMixerIcon{78, "Bell"},
    TMixerIcon{121, "More cowbell"},
    TMixerIcon{89, "Chimes"},
    TMixerIcon{81, "Glockenspiel"},
    TMixerIcon{12, "Piano / keyboard"},
    TMixerIcon{9, "Organ"},
    TMixerIcon{10, "Pan flute"},
    TMixerIcon{91, "Flute"},
    TMixerIcon{112, "Whistle"},
    TMixerIcon{11, "Harp"},
    TMixerIcon{-1, "-Solfège"},
    TMixerIcon{13, "Treble clef"},
    TMixerIcon{14, "Bass clef"},
    TMixerIcon{15, "Diapason"},
    TMixerIcon{109, "Arpeggiato"},
    TMixerIcon{-1, "-Synth"},
    TMixerIcon{16, "Sawtooth / synthesizer"},
    TMixerIcon{17, "Pulse / synthesizer"},
    TMixerIcon{122, "Wobbling"},
    TMixerIcon{18, "Sample"},
    TMixerIcon{19, "Sliced loop"},
    TMixerIcon{20, "Speech"},
    TMixerIcon{21, "Male speech"},
    TMixerIcon{22, "Female speech"},
    TMixerIcon{23, "Vocoder"},
    TMixerIcon{83, "Additive"},
    TMixerIcon{84, "Subtractive"},
    TMixerIcon{85, "FM"},
    TMixerIcon{86, "Sustaining"},
    TMixerIcon{87, "Plucked"},
    TMixerIcon{127, "Lissendal"},
    TMixerIcon{-1, "-Effect"},
    TMixerIcon{26, "Effect"},
    TMixerIcon{82, "Compression"},
    TMixerIcon{114, "Low-pass"},
    TMixerIcon{115, "High-pass"},
    TMixerIcon{117, "Equalizer"},
    TMixerIcon{119, "Reverb"},
    TMixerIcon{25, "Movie score"},
    TMixerIcon{24, "Nature sounds"},
    TMixerIcon{-1, "-Gear"},
    TMixerIcon{27, "Plugin"},
    TMixerIcon{96, "MIDI"},
    TMixerIcon{28, "Headphones"},
    TMixerIcon{29, "Speakers"},
    TMixerIcon{30, "Microphone"},
    TMixerIcon{31, "Jack plug"},
    TMixerIcon{32, "CD / DVD"},
    TMixerIcon{88, "LP"},
    TMixerIcon{124, "Touchscreen"},
    TMixerIcon{36, "Knob / remote control"},
    TMixerIcon{35, "Joystick / remote control"},
    TMixerIcon{-1, "-Misc"},
    TMixerIcon{104, "Gear"},
    TMixerIcon{95, "Wrench"},
    TMixerIcon{103, "Scissors"},
    TMixerIcon{102, "Magnifying glass"},
    TMixerIcon{105, "Battery"},
    TMixerIcon{107, "Magnet"},
    TMixerIcon{92, "Padlock"},
    TMixerIcon{110, "Folder"},
    TMixerIcon{93, "Link"},
    TMixerIcon{106, "Package"},
    TMixerIcon{113, "Project"},
    TMixerIcon{94, "Patch"},
    TMixerIcon{99, "Time"},
    TMixerIcon{125, "Building block"},
    TMixerIcon{45, "Jet Set Willy"},
    TMixerIcon{-1, "-Info"},
    TMixerIcon{37, "Comment"},
    TMixerIcon{100, "Pencil"},
    TMixerIcon{41, "?"},
    TMixerIcon{42, "!"},
    TMixerIcon{43, "Good"},
    TMixerIcon{44, "Bad"},
    TMixerIcon{108, "Ugly"},
    TMixerIcon{97, "Happy"},
    TMixerIcon{98, "Sad"},
    TMixerIcon{101, "Forbidden"},
    TMixerIcon{38, "Visual"},
    TMixerIcon{76, "Foreground"},
    TMixerIcon{77, "Background"},
    TMixerIcon{126, "Hot"},
    TMixerIcon{-1, "-Number"},
    TMixerIcon{59, "One"},
    TMixerIcon{60, "Two"},
    TMixerIcon{61, "Three"},
    TMixerIcon{62, "Four"},
    TMixerIcon{63, "Five"},
    TMixerIcon{64, "Six"},
    TMixerIcon{65, "Seven"},
    TMixerIcon{66, "Eight"},
    TMixerIcon{67, "Nine"},
    TMixerIcon{-1, "-Routing"},
    TMixerIcon{39, "Track routing"},
    TMixerIcon{40, "Track routing"},
    TMixerIcon{68, "Track routing"},
    TMixerIcon{69, "Track routing"},
    TMixerIcon{118, "Send"},
    TMixerIcon{33, "In"},
    TMixerIcon{34, "Out"},
    TMixerIcon{-1, "-Channel"},
    TMixerIcon{55, "Mono"},
    TMixerIcon{56, "Stereo"},
    TMixerIcon{57, "Stereo left"},
    TMixerIcon{58, "Stereo right"},
    TMixerIcon{-2, "-Quad"},
    TMixerIcon{53, "Quad front"},
    TMixerIcon{54, "Quad rear"},
    TMixerIcon{-2, "-5.1"},
    TMixerIcon{46, "5.1 front"},
    TMixerIcon{47, "5.1 rear"},
    TMixerIcon{48, "5.1 center + sub"},
    TMixerIcon{-2, "-7.1"},
    TMixerIcon{49, "7.1 front"},
    TMixerIcon{50, "7.1 side"},
    TMixerIcon{51, "7.1 rear"},
    TMixerIcon{52, "7.1 center + sub"},
};

// In both lists a colour of 0 means unused: the colour menu fills such entries, and the presets
// menu skips them.
std::array<TNameColor, 10> RecentColors;
std::array<TNameColor, 10> RecentNames;
std::u16string NamePresetsFile;

namespace {

// The entry Same finds (or the oldest) goes to the front, holding Entry.
template <class TSame> void MoveToFront(std::array<TNameColor, 10>& List, const TNameColor& Entry, TSame Same)
{
    auto Found = std::find_if(List.begin(), List.end(), Same);
    // An unknown entry takes the place of the last one, so the list keeps its length and the
    // oldest drops out.
    if (Found == List.end())
        Found = List.end() - 1;
    // Moves everything before Found up one place, over Found itself. With A B C D, using C again
    // gives C A B D, while a new E gives E A B C. Entry must not refer to an element of List, as
    // this step would overwrite it before it is stored.
    std::move_backward(List.begin(), Found, Found + 1);
    List.front() = Entry;
}

// The program's texts are Russian: a file that is not UTF-8 is in the Cyrillic ANSI page.
constexpr uint32_t PresetsCodePage = 1251;

std::u16string DecodePresetText(const std::string& Bytes)
{
    // UTF-8 is tested first because Cyrillic text in the ANSI page is seldom valid UTF-8, whereas
    // almost any bytes decode in the ANSI page. Plain ASCII reads the same either way.
    return IsValidUtf8(Bytes) ? Utf8ToUtf16(Bytes) : CodePageToUnicode(PresetsCodePage, Bytes);
}

} // namespace

std::u16string MixerIconName(int32_t Icon)
{
    // The first match wins and an unknown number gives an empty name. Headings would match a
    // negative number, so callers should pass real icons only, as the F5 key does.
    for (const TMixerIcon& Row : MixerIcons)
        if (Row.I == Icon)
            return Utf8ToUtf16(Row.N);
    return {};
}

uint32_t PaletteColor(int32_t J)
{
    // Within each five colours the lightness falls from 0.4 to 0.075 in equal steps; J = 7 is the
    // third step, 0.2375.
    const double L = 0.4 - (J % 5) * (0.4 - 0.075) / 4;
    // M falls from 3.5 to 1 on an exponential curve over five groups of five, and the next line
    // maps that to saturations from 0.45 to 0.25. J = 7 lies in the second group: M is about 2.56
    // and S about 0.375.
    const double M = std::exp((1 - ((J / 5) % 5) / 4.0) * std::log(3.5));
    const double S = 0.45 - (1 - (M - 1) / 2.5) * (0.45 - 0.25);
    // Each column moves the hue on by 1/21 and the pattern repeats after 21 columns. The offset
    // exceeds 1, so the floor is taken off below: column 0 gets about 0.243.
    const double Hue = ((J / PaletteColumn) % 21) / 21.0 + 1.2428571428571429;
    return BrightenColor(HSLToColor(float(Hue - std::floor(Hue)), float(S), float(L)), 0);
}

void RememberRecentColor(int32_t Color)
{
    TNameColor Entry;
    Entry.Color = Color;
    // Matches by colour alone, so choosing a colour again moves it forward instead of listing it
    // twice.
    MoveToFront(RecentColors, Entry, [Color](const TNameColor& E) { return E.Color == Color; });
}

void RememberRecentName(const TNameColor& Entry)
{
    MoveToFront(RecentNames, Entry, [&Entry](const TNameColor& E) { return E == Entry; });
}

void ClearRecentNames()
{
    // Empties the colours as well as the names; the presets file's path stays.
    RecentColors = {};
    RecentNames = {};
}

intptr_t PresetTag(int32_t Color, int32_t Icon)
{
    // The colour fills the low 24 bits and the icon starts at bit 24: colour 0x123456 with icon 5
    // gives 0x5123456. Casting through uint32_t stops a negative value from spreading its sign
    // into the upper bits. A colour above 0xFFFFFF would mix with the icon's bits.
    return intptr_t(uintptr_t(uint32_t(Color)) | (uintptr_t(uint32_t(Icon)) << 24));
}

int32_t PresetColor(intptr_t Tag) { return int32_t(uintptr_t(Tag) & 0xFFFFFF); }

// Unsigned: icons from 128 up stay positive.
int32_t PresetIcon(intptr_t Tag) { return int32_t((uintptr_t(Tag) >> 24) & 0xFF); }

std::vector<TNamePreset> ReadNamePresets(const std::u16string& FileName)
{
    std::vector<TNamePreset> Presets;
    std::ifstream In(Utf16ToUtf8(FileName), std::ios::binary);
    // A file that can't be opened simply means no presets.
    if (!In)
        return Presets;
    const std::string Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    std::u16string Text = DecodePresetText(Bytes);
    // A byte order mark left in place would become part of the first preset's name.
    if (Text.starts_with(u'\uFEFF'))
        Text.erase(0, 1);
    // Taken by reference because CutFirstItem shortens the line it reads. The three calls must
    // keep this order: name, colour, icon.
    for (std::u16string& Line : SplitTextLines(Text)) {
        const std::u16string Name = CutFirstItem(Line);
        const int32_t Color = StrToIntDef(CutFirstItem(Line), 0);
        const int32_t Icon = StrToIntDef(CutFirstItem(Line), 0);
        // Fields that are not numbers have become 0 by now. The mask keeps the icon inside its
        // eight bits, so 300 is stored as 44.
        Presets.push_back({Name, PresetTag(Color, Icon & 0xFF)});
    }
    return Presets;
}
