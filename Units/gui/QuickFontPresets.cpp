/*
 * Builds the named fonts and keeps them in one list that owns them. InitQuickFontUnit fills the
 * folder list first, because the recipes probe its first folder to choose between font files. Each
 * recipe configures a new font and hands it to RegisterFontPreset, after which FindFontPreset can
 * find it. Recipes that start from another preset depend on that one being registered earlier.
 */
#include "Units/gui/QuickFontPresets.h"

#include <algorithm>

#include "Units/base/FileFolderTools.h"
#include "Units/base/QVLibrary.h"
#include "Units/base/SpecialFolders.h"
#include "Units/gui/FontCacheLibrary.h"
#include "Units/gui/QuickFontFolders.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

std::vector<std::unique_ptr<TQuickFont>>& Presets()
{
    static std::vector<std::unique_ptr<TQuickFont>> List;
    return List;
}

// File needs its extension here, since none is added; the other font folders are not tried.
bool InFirstFolder(const std::string& File) { return SafeFileExists(Utf8ToUtf16(FirstFontFolder() + File)); }

// A new preset from the defaults, or from the preset Start.
TQuickFont* StartPreset(const char* Start = nullptr)
{
    auto* Font = new TQuickFont;
    if (Start)
        Font->SetName(Start);
    return Font;
}

void SetSpacedWeight(TQuickFont& Font, float Weight, double XSpacing)
{
    Font.SetWeight(Weight);
    Font.FXSpacing = XSpacing;
}

// Weight and spacing travel with the file because a replacement font needs its own values:
// P_SmallBold uses 0.65 and 0.65 with segoeui, but 0.9 and 1.5 with arial.
struct TPresetFace {
    const char* File;
    float Weight;
    double XSpacing;
};

void ApplyFace(TQuickFont& Font, const TPresetFace& Face)
{
    Font.SetFileName(Face.File);
    SetSpacedWeight(Font, Face.Weight, Face.XSpacing);
}

// A small face: Segoe UI's recipe when S, else the stand-in's.
void RegisterSmall(const char* Name, float Height, bool S, const TPresetFace& WithS, const TPresetFace& WithoutS)
{
    TQuickFont* F = StartPreset();
    F->SetHeight(Height);
    ApplyFace(*F, S ? WithS : WithoutS);
    RegisterFontPreset(F, Name);
}

// Bold text and title bars: Segoe UI, or a narrowed Arial.
void RegisterBold(const char* Name, bool S)
{
    TQuickFont* F = StartPreset();
    F->SetHeight(11);
    SetSpacedWeight(*F, 0.5f, 0.5);
    if (!S)
        F->SetAspect(0.96f);
    F->SetFileName(S ? "segoeui" : "arial");
    RegisterFontPreset(F, Name);
}

// From must be registered already; just the height differs from it.
void RegisterCopy(const char* Name, const char* From, float Height)
{
    TQuickFont* F = StartPreset(From);
    F->SetHeight(Height);
    RegisterFontPreset(F, Name);
}

void RegisterGlyphs(const char* Name, uint32_t Flags, const char* File)
{
    TQuickFont* F = StartPreset();
    // Adds to the default flags instead of replacing them.
    F->SetFlags(F->Flags() | Flags);
    F->SetFilter(QFF_Sharper);
    F->SetHeight(16);
    F->SetHinting(QFH_Internal);
    F->SetFileName(File);
    RegisterFontPreset(F, Name);
}

// The order matters: P_Normal comes before P_NormalLight and P_Large, and P_NormalBold and
// P_TitleBar before their large copies.
void RegisterPresets()
{
    const bool S = InFirstFolder("segoeui.ttf");
    RegisterSmall("P_SmallBold", 9, S, {"segoeui", 0.65f, 0.65}, {"arial", 0.9f, 1.5});
    RegisterSmall("P_Small", 9, S, {"segoeui", 0.1f, 0.1}, {"arial", 0.1f, 0.4});

    TQuickFont* F = StartPreset();
    F->SetHeight(7);
    F->SetSharpness(1.5f);
    F->SetAspect(0.8f);
    ApplyFace(*F, S ? TPresetFace{"segoeui", 1, 2} : TPresetFace{"tahoma", 0.7f, 1.7});
    RegisterFontPreset(F, "P_Tiny");

    F = StartPreset("P_Tiny");
    F->SetAspect(0.9f);
    RegisterFontPreset(F, "P_Tiny2");

    F = StartPreset();
    F->SetHeight(11);
    if (!S) {
        F->SetWeight(-0.075f);
        F->SetAspect(0.96f);
    }
    F->SetFileName(S ? "segoeui" : "arial");
    RegisterFontPreset(F, "P_Normal");

    F = StartPreset("P_Normal");
    // Tested apart from S: without the light file, P_Normal's own file is thinned instead, and
    // -0.2 replaces the -0.075 that P_Normal has with Arial.
    if (InFirstFolder("segoeuisl.ttf"))
        F->SetFileName("segoeuisl");
    else
        SetSpacedWeight(*F, -0.2f, -0.2);
    RegisterFontPreset(F, "P_NormalLight");

    RegisterBold("P_NormalBold", S);
    RegisterCopy("P_Large", "P_Normal", 13);
    RegisterCopy("P_LargeBold", "P_NormalBold", 13);
    RegisterBold("P_TitleBar", S);
    RegisterCopy("P_LargeTitleBar", "P_TitleBar", 13);

    F = StartPreset();
    F->SetHeight(18);
    SetSpacedWeight(*F, 0.2f, 0.2);
    F->SetFileName("OpenSans-CondLight");
    RegisterFontPreset(F, "P_DigitWheel");

    F = StartPreset();
    F->SetHeight(11);
    F->SetFileName(S ? "consola" : "lucon");
    RegisterFontPreset(F, "P_Monospaced");

    RegisterGlyphs("P_QVGlyphs", 0x20, "QVGlyphsEx");
    RegisterGlyphs("P_WebSymbols", 0x120, "WebSymbols-Regular.otf");
}

} // namespace

// The list keeps ownership, so the pointer is good until that preset is replaced or the unit ends.
TQuickFont* FindFontPreset(const std::string& Name)
{
    for (const auto& Preset : Presets())
        if (SameText(Preset->Name(), Name))
            return Preset.get();
    return nullptr;
}

// Preset must come from new and not be null, as the list deletes it later.
void RegisterFontPreset(TQuickFont* Preset, const std::string& PresetName)
{
    Preset->FName = PresetName;
    std::unique_ptr<TQuickFont> Owned(Preset);
    auto& List = Presets();
    const auto Old = std::find_if(List.begin(), List.end(),
                                  [&](const auto& P) { return SameText(P->Name(), PresetName); });
    // A replacement takes the old slot, so the list order stays, and the old font is deleted:
    // pointers to it end here.
    if (Old != List.end())
        *Old = std::move(Owned);
    else
        List.push_back(std::move(Owned));
}

const std::vector<std::unique_ptr<TQuickFont>>& FontPresets() { return Presets(); }

void InitQuickFontUnit()
{
    // Makes a repeated start begin with empty lists.
    DoneQuickFontUnit();
    LoadFontCacheLibrary();
    // Must precede RegisterPresets, whose file checks read the first entry; swapping the two
    // folders would change which fonts the presets choose.
    FontFolders() = {Utf16ToUtf8(GetShellFolderPath(CSIDL_FONTS)), Utf16ToUtf8(SharedDLLFolder()) + "Artwork/Fonts/"};
    RegisterPresets();
}

void DoneQuickFontUnit()
{
    // The presets are destroyed while the font cache library is still loaded.
    Presets().clear();
    FreeFontCacheLibrary();
    FontFolders().clear();
}
