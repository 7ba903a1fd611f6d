/*
 * Reads chord tables and project templates from text files, builds and frees the shared fonts, and
 * works out small values such as the skin index, the version caption, the hint bar's progress
 * steps and the default save names. Both text formats go through ReadTextLines, and a file that
 * can't be read leaves the caller's data as it was. The fonts are raw pointers owned by
 * TSharedFonts, so CreateSharedFonts and FreeSharedFonts belong in pairs. Only THintBarProgress
 * keeps state between calls.
 */
#include "engine/mainwindow/MainFormInit.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/Rounding.h"
#include "Units/base/VersionFunc.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/QuickPopup.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

// Changes only A to Z; letters outside ASCII, Cyrillic among them, keep their case.
std::u16string LowerText(std::u16string S)
{
    for (char16_t& C : S)
        if (C >= u'A' && C <= u'Z')
            C = char16_t(C + 32);
    return S;
}

} // namespace

// Appends to Lines rather than replacing them; on failure nothing is added.
bool ReadTextLines(const std::u16string& FileName, std::vector<std::u16string>& Lines)
{
    std::ifstream F;
    if (!OpenTextFile(F, FileName))
        return false;
    const std::string Bytes((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
    if (F.bad())
        return false;
    for (std::u16string& Line : SplitTextLines(Utf8ToUtf16(Bytes)))
        Lines.push_back(std::move(Line));
    return true;
}

void ReadChordFile(const std::u16string& FileName, TChordTable& Table)
{
    std::vector<std::u16string> Lines;
    if (!ReadTextLines(FileName, Lines))
        return;
    for (std::u16string& Line : Lines) {
        // Each cut takes one item off the front of Line, so the order of the cuts is the file's
        // column order: group, name, then the chord's numbers.
        const std::u16string Group = CutFirstItem(Line);
        const std::u16string Name = CutFirstItem(Line);
        Table.ChordNames.push_back(Name);
        Table.ChordGroups.push_back(Group);
        // A separator keeps its row in ChordNames and ChordGroups but adds nothing to Chords, so
        // the indices drift apart: with a chord, a separator and a chord, the last is name 2 but
        // chord 1.
        if (IsMenuSeparatorCaption(Name) != 0)
            continue;
        TChord& Chord = Table.Chords.emplace_back();
        while (!Line.empty())
            Chord.push_back(StrToIntDef(CutFirstItem(Line), 0));
    }
}

// Keys match in either case and the last of a repeated key wins. A key that is absent leaves its
// field alone, which ReadProjectTemplates relies on for its fallback title.
bool ReadTemplateDescription(const std::u16string& FileName, TMMMenuProp& Prop)
{
    std::vector<std::u16string> Lines;
    if (!ReadTextLines(FileName, Lines))
        return false;
    for (const std::u16string& Line : Lines) {
        // Comment lines give no key.
        std::u16string Key, Value;
        SplitKeyValue(Line, Key, Value);
        Key = LowerText(Key);
        if (Key == u"title")
            Prop.Title = Value;
        else if (Key == u"description")
            Prop.Description = Value;
        else if (Key == u"menuiconindex")
            Prop.MenuIconIndex = std::abs(StrToIntDef(Value, 0));
    }
    return true;
}

std::u16string ProjectTemplatesFolder() { return ProgramFolder + u"Data/Projects/Templates/"; }

// Folder must end with a slash, since file names are joined straight onto it.
std::vector<TProjectTemplate> ReadProjectTemplates(const std::u16string& Folder)
{
    TStringList Files;
    ListFilesInFolder(Folder, {u".VNP"}, Files, lfRelativeNames | lfRecursive);
    std::vector<TProjectTemplate> Templates;
    for (int32_t I = 0; I < Files.Count(); ++I) {
        TProjectTemplate& T = Templates.emplace_back();
        T.FileName = Files.Strings(I);
        std::replace(T.FileName.begin(), T.FileName.end(), u'\\', u'/');
        // Set before the description is read, so that a title found there replaces it.
        T.Prop.Title = ExtractFileNameNoExt(T.FileName);
        const std::u16string Path = Folder + T.FileName;
        // Swaps the four characters of the extension: Basic/Empty.VNP looks for Basic/Empty.NFO.
        // The result is ignored because the description is optional.
        ReadTemplateDescription(Path.substr(0, Path.size() - 4) + u".NFO", T.Prop);
    }
    std::sort(Templates.begin(), Templates.end(), [](const TProjectTemplate& A, const TProjectTemplate& B) {
        return LowerText(A.FileName) < LowerText(B.FileName);
    });
    return Templates;
}

// Tries the stored name, then Default, both by exact case. The final 0 is also the answer for an
// empty list, so it is not proof that a skin exists.
int32_t ChooseSkinIndex(const std::vector<std::u16string>& Skins, const std::u16string& Stored)
{
    for (const std::u16string& Wanted : {Stored, std::u16string(u"Default")}) {
        const auto It = std::find(Skins.begin(), Skins.end(), Wanted);
        if (It != Skins.end())
            return int32_t(It - Skins.begin());
    }
    return 0;
}

std::u16string MakeVersionCaption(const std::u16string& Title, const std::u16string& FileVersion, bool PluginMode)
{
    int32_t Build = 0;
    // Build is filled in by this call; a build of 0 is left out of the caption.
    const std::u16string Full = VersionToStr3(FileVersion, Build);
    std::u16string Caption = Title + u" v" + VersionToShortStr(Full);
    if (Build != 0)
        Caption += u" [build " + Utf8ToUtf16(std::to_string(Build)) + u"]";
    if (PluginMode)
        Caption += u" / plugin";
    return Caption;
}

// A copy takes its source's settings as they are at that moment, so the order of the blocks
// matters. Slots are overwritten without being deleted: call FreeSharedFonts before filling the
// same Shared again.
void CreateSharedFonts(TSharedFonts& Shared, const TDispMetrics& S, const TDispMetrics& M)
{
    auto& F = Shared.Fonts;
    auto Copy = [](const TQuickFont* Source) { return new TQuickFont(*Source); };
    auto Named = [](const char* Name) {
        auto* Font = new TQuickFont();
        Font->SetName(Name);
        return Font;
    };

    F[21] = Named("P_QVGlyphs");
    Shared.IconFont = Named(F[21]->Name().c_str());
    Shared.IconFont->SetName("QVGlyphsEx");
    Shared.IconFont->SetHeight(float(S.ScalePixels(16)));
    Shared.IconFontCopy = Copy(Shared.IconFont);

    F[10] = Named("Arial");
    F[10]->SetHeight(10);
    F[10]->SetAspect(0.75f);
    F[10]->SetWeight(1.0f / 3);
    F[10]->FMaxXSpacing = F[10]->Weight() + 0.75;
    F[11] = Copy(F[10]);
    F[11]->SetHeight(float(M.ScalePixels(F[10]->Height())));
    // From a height of 18 up the weight drops from a third to 0.2, and the spacing limit derived
    // from it has to be worked out again. F[6] is copied afterwards to get the result.
    if (F[11]->Height() >= 18) {
        F[11]->SetWeight(0.2f);
        F[11]->FMaxXSpacing = F[11]->Weight() + 0.75;
    }
    F[6] = Copy(F[11]);
    F[12] = Named("P_QVGlyphs");
    F[13] = Copy(F[12]);
    F[13]->SetHeight(float(M.ScalePixels(F[13]->Height())));
    {
        double W = 0, H = 0;
        F[13]->GetTextWH(u"\uF04B", W, H, 0, 0);
        // Measured only after F[13] has its scaled height; the fraction of the width is cut off
        // before the gap is added.
        Shared.IconGlyphWidth = int32_t(W) + S.ScalePixels(3);
    }

    for (int32_t I = 0; I < 2; ++I) {
        TQuickFont* Font = F[size_t(I)] = Named("Share-Regular.ttf");
        // Sizes 9 and 10 times 4/3, points to pixels at 96 per inch, give heights 12 and 13.
        Font->SetHeight(float(Round((I + 9) * 4.0 / 3)));
        Font->SetAspect(1);
        Font->SetWeight(S.PixelSize > 1.5f ? -0.1f : 0);
        Font->FXSpacing = -0.55;
        Font->FMaxXSpacing = Font->FXSpacing + Font->Weight() + 0.6;
    }
    for (int32_t I = 0; I < 2; ++I) {
        TQuickFont* Font = F[size_t(I + 3)] = Named("Share-Regular.ttf");
        // Slots 3 and 4 scale the size before converting and rounding it, unlike slots 0 and 1,
        // which stay unscaled.
        Font->SetHeight(float(Round(M.ScalePixels(float(I + 9)) * 4.0 / 3)));
        Font->SetWeight(I * 0.2f);
        Font->FXSpacing = -0.55;
        Font->FMaxXSpacing = Font->FXSpacing + Font->Weight() + 0.9;
    }
    F[7] = Named("OpenSans-Regular");
    F[7]->SetHeight(float(M.ScalePixels(9)));
    F[7]->SetAspect(0.775f);
    F[7]->SetWeight(0.4f);
    F[7]->FXSpacing = F[7]->Weight() * 0.9;
    F[8] = Copy(F[7]);
    F[8]->SetHeight(float(Round(F[8]->Height() * 12.0 / 10)));
    F[8]->SetWeight(0.8f);
    // The copy still carries the spacing for weight 0.4, so it is set anew: 0.8 * 0.9 = 0.72.
    F[8]->FXSpacing = F[8]->Weight() * 0.9;
    F[9] = Named("P_NormalBold");
    F[14] = Copy(F[0]);
    F[14]->SetHeight(float(Round(F[14]->Height() * 0.7)));
    F[15] = Copy(F[0]);
    F[16] = Copy(F[7]);
    F[16]->SetHeight(float(S.ScalePixels(10)));
    {
        double W = 0, H = 0;
        F[16]->GetTextWH(u"0.0", W, H, 0, 0);
        Shared.DigitTextHalfWidth = float(W * 0.5);
    }
    F[17] = Named("P_DigitWheel");
    F[17]->SetHeight(float(S.ScalePixels(14)));
    F[17]->SetWeight(0.3f);
    F[17]->FXSpacing = F[17]->Weight();
    F[18] = Copy(F[17]);
    F[18]->SetWeight(0.8f);
    F[19] = Copy(F[0]);
    F[20] = Copy(Shared.IconFont);
    F[20]->SetHeight(float(S.ScalePixels(32)));
    // Plain default fonts, so that these two slots are not left unset.
    F[2] = new TQuickFont();
    F[5] = new TQuickFont();

    Shared.CapHeights = {int32_t(Round(F[10]->GetCapHeight())), int32_t(Round(F[11]->GetCapHeight()))};
}

// Clears each pointer after deleting it, so a second call does nothing.
void FreeSharedFonts(TSharedFonts& Shared)
{
    for (TQuickFont*& Font : Shared.Fonts) {
        delete Font;
        Font = nullptr;
    }
    delete Shared.IconFont;
    delete Shared.IconFontCopy;
    Shared.IconFont = Shared.IconFontCopy = nullptr;
}

int32_t HintBarProgressStep(int64_t Done, int64_t Total)
{
    if (Total <= 0)
        return -1;
    // Gives steps 0 to 20. Of a total of 100, 4 done is 84 / 100 = step 0, 5 is step 1, 96 is step
    // 20, and 100 would be 21 but for the cap.
    return int32_t(std::min<int64_t>(20, Done * 21 / Total));
}

void THintBarProgress::Report(void* Owner, int64_t Done, int64_t Total, const std::u16string& Text)
{
    const int32_t Step = HintBarProgressStep(Done, Total);
    if (Step < 0)
        return;
    // A new owner starts again below step 0, so its first report is shown.
    if (Owner != FOwner) {
        FOwner = Owner;
        FLastStep = -1;
    }
    // Shows a step once and never goes backwards for the same owner, which keeps frequent reports
    // from flooding the hint bar.
    if (Step <= FLastStep)
        return;
    FLastStep = Step;
    // The step travels as a letter in the hint's prefix, from a for 0 to u for 20.
    FShowHint(u"^." + std::u16string(1, char16_t(u'a' + Step)) + Text);
}

TDefaultSaveNames MakeDefaultSaveNames(const std::u16string& Folder)
{
    const std::u16string Patches = Folder + u"Data/Patches/", Scores = Patches + u"Scores/";
    // The values are matched to the fields by position, so their order must follow the struct's
    // declaration.
    return {Patches + u"Channel presets/untitled", Patches + u"Channel presets/KV720/untitled",
            Scores + u"untitled",                  Scores + u"Automation/untitled",
            Scores + u"Quantization/Default.bsc",  Scores + u"Chopping/Default.bsc",
            Scores + u"Arpeggiator/Default.bsc",   Patches + u"Mixer presets/untitled"};
}
