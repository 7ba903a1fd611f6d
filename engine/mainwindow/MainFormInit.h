#pragma once
// What the main window builds once at start-up, before a project can be opened: the chord
// table, the project templates, the shared fonts, the skin chosen, the version caption, the
// hint bar's progress steps and the save dialogs' default names. GUI thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/channels/ArpTable.h"

class TQuickFont;
class TDispMetrics;

// The lines of a UTF-8 text file, without their line ends; false when it does not open.
bool ReadTextLines(const std::u16string& FileName, std::vector<std::u16string>& Lines);

// One entry a line of the chord file; separator lines have a name and a group but no chord.
struct TChordTable {
    std::vector<std::u16string> ChordNames, ChordGroups;
    TChordList Chords;
};
// Lines of "group,name,interval,...". A file that does not open leaves the lists empty.
void ReadChordFile(const std::u16string& FileName, TChordTable& Table);

// A template's menu entry.
struct TMMMenuProp {
    std::u16string Title, Description;
    int32_t MenuIconIndex = 0;
};
struct TProjectTemplate {
    std::u16string FileName; // relative to the templates folder, "/" between parts
    TMMMenuProp Prop;
};
// The program folder's "Data/Projects/Templates/".
std::u16string ProjectTemplatesFolder();
// The project files below Folder, sorted, each with its ".NFO" description when there is one.
std::vector<TProjectTemplate> ReadProjectTemplates(const std::u16string& Folder);
// Title, Description and MenuIconIndex lines of a description; false when it does not open.
bool ReadTemplateDescription(const std::u16string& FileName, TMMMenuProp& Prop);

// The stored skin, else "Default", else the first.
int32_t ChooseSkinIndex(const std::vector<std::u16string>& Skins, const std::u16string& Stored);

// Title + " v" + the short version + " [build n]" when n is not 0 + " / plugin" in plugin mode.
// FileVersion is "a.b.c.d".
std::u16string MakeVersionCaption(const std::u16string& Title, const std::u16string& FileVersion, bool PluginMode);

// The shared fonts of the vector GUI, in the order they are set up. S scales by the main
// window's context, M by the engine's main context; both round down.
inline constexpr int32_t SharedFontCount = 22;
struct TSharedFonts {
    std::array<TQuickFont*, SharedFontCount> Fonts{};
    TQuickFont* IconFont = nullptr;
    TQuickFont* IconFontCopy = nullptr;
    std::array<int32_t, 2> CapHeights{};
    int32_t IconGlyphWidth = 0;
    float DigitTextHalfWidth = 0;
};
// Fills Shared with fonts it owns from then on (FreeSharedFonts frees them).
void CreateSharedFonts(TSharedFonts& Shared, const TDispMetrics& S, const TDispMetrics& M);
void FreeSharedFonts(TSharedFonts& Shared);

// The 21 steps (0..20) of the hint bar's progress for Done of Total; -1 for no total.
int32_t HintBarProgressStep(int64_t Done, int64_t Total);
// Shows a step once: only a step above the one last shown for the same owner.
class THintBarProgress {
public:
    explicit THintBarProgress(std::function<void(const std::u16string&)> ShowHint) : FShowHint(std::move(ShowHint)) {}
    void Report(void* Owner, int64_t Done, int64_t Total, const std::u16string& Text);

private:
    std::function<void(const std::u16string&)> FShowHint;
    void* FOwner = nullptr;
    int32_t FLastStep = -1;
};

// Where the save dialogs start, by what they save.
struct TDefaultSaveNames {
    std::u16string ChannelPreset, BassSynthPreset, Score, AutomationScore, QuantizeTemplate, ChoppingTemplate,
        ArpeggiatorTemplate, MixerPreset;
};
TDefaultSaveNames MakeDefaultSaveNames(const std::u16string& ProgramFolder);

// What the main window's InitThings builds, kept until the window goes.
struct TMainWindowData {
    TMainWindowData();
    ~TMainWindowData();
    TMainWindowData(const TMainWindowData&) = delete;
    TMainWindowData& operator=(const TMainWindowData&) = delete;

    TSharedFonts Fonts;
    TChordTable ChordTable;
    std::vector<std::u16string> Skins;
    int32_t SkinIndex = 0;
    std::vector<TProjectTemplate> Templates;
    std::vector<std::u16string> HelpPluginsList;
    std::u16string EngineVersionText, EngineVersionFull, VersionCaption;
    TDefaultSaveNames SaveNames;
    THintBarProgress Progress;
};
// The main window's, while one has been initialised; nullptr before and after.
extern TMainWindowData* MainWindowData;
