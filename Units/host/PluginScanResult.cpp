/*
 * Keeps the files of one plugin in five slots chosen by class and bitness, and derives the texts
 * and yes/no answers about it from the slots, the class and the flags. Init clears a result and
 * files the first name through WritePluginFilename, which keeps the full and the stripped name of
 * a slot in step. A class without a slot is ignored on writing and reads as empty. Results known
 * from an earlier scan are grouped per plugin and handed on once.
 */
#include "Units/host/PluginScanResult.h"

#include <array>

#include "Units/base/AllTools_Text.h"
#include "Units/host/PluginDatabaseNames.h"
#include "platform/vcl/SysUtils.h"

namespace {

// Classes -1 and 6 are in neither this group nor the next, so a result with such a class is
// neither effect nor generator.
bool IsEffectClass(int32_t C) { return C == 0 || C == 1 || C == 2 || C == 7; }
bool IsGeneratorClass(int32_t C) { return C == 3 || C == 4 || C == 5 || C == 8; }

// Gives the index just after the last separator, where the file name starts: 2 for "a/b.dll", 0
// without a folder.
size_t LastDelimiter(std::u16string_view Path)
{
    const size_t P = Path.find_last_of(u"/\\");
    return P == std::u16string_view::npos ? 0 : P + 1;
}

std::u16string FormatName(int32_t C)
{
    if (IsVSTClass(C)) return u"VST";
    if (C == 1 || C == 5) return u"DirectX";
    if (IsNativeClass(C)) return u"VN";
    if (IsVST3Class(C)) return u"VST3";
    return {};
}

} // namespace

// Native files share slot 0 whatever their bitness, so a second native name replaces the first.
int32_t PluginFileSlot(int32_t PlugClass, bool Is64Bit)
{
    if (IsNativeClass(PlugClass))
        return 0;
    if (IsVSTClass(PlugClass))
        return Is64Bit ? 2 : 1;
    if (IsVST3Class(PlugClass))
        return Is64Bit ? 4 : 3;
    return -1;
}

std::u16string StripBitSizeSuffix(const std::u16string& FileName)
{
    const size_t NameStart = LastDelimiter(FileName);
    const std::u16string_view Rest = std::u16string_view(FileName).substr(NameStart);
    const size_t Dot = Rest.rfind(u'.');
    const std::u16string Name(Rest.substr(0, Dot));
    const std::u16string Upper = UpperCase(Name);
    // "X64" must come before "64": for "Synth_x64" the bare "64" would match first and leave
    // "Synth_x". The same holds for "X32" and "32".
    static const std::array<const char16_t*, 7> Words = {u"X64", u"64BIT", u"64", u"X86", u"32BIT", u"X32", u"32"};
    // The bare word comes last, so that a bracket, space, "_" or "-" around it goes too.
    static const std::array<std::pair<const char16_t*, const char16_t*>, 8> Patterns = {{
        {u" (", u")"}, {u"(", u")"}, {u" [", u"]"}, {u"[", u"]"}, {u"_", u""}, {u"-", u""}, {u" ", u""}, {u"", u""},
    }};
    for (const char16_t* Word : Words) {
        if (Upper.find(Word) == std::u16string::npos)
            continue;
        for (const auto& [Before, After] : Patterns) {
            const std::u16string Pattern = std::u16string(Before) + Word + After;
            const size_t At = Upper.find(Pattern);
            // Only a match at the very end counts. In "SYNTH_X64" the pattern "_X64" is found at
            // 5, and 5 + 4 is the length 9, so "Synth_x64.dll" becomes "Synth.dll". The position
            // is then used in the original spelling, which relies on upper-casing keeping the
            // length.
            if (At != std::u16string::npos && At + Pattern.size() == Upper.size())
                return FileName.substr(0, NameStart) + Name.substr(0, At) +
                       (Dot == std::u16string_view::npos ? std::u16string() : std::u16string(Rest.substr(Dot)));
        }
    }
    return FileName;
}

std::u16string PlugClassLongLabel(int32_t PlugClass)
{
    switch (PlugClass) {
    case 0: return u"VST (fx)";
    case 1: return u"DirectX (fx)";
    case 2: return u"VN (fx)";
    case 3: return u"VN (gen)";
    case 4: return u"VST (gen)";
    case 5: return u"DirectX (gen)";
    case 7: return u"VST3 (fx)";
    case 8: return u"VST3 (gen)";
    default: return {};
    }
}

std::u16string PlugClassShortLabel(int32_t PlugClass)
{
    switch (PlugClass) {
    case 0: return u"VST";
    case 1: return u"DX";
    case 2:
    case 3: return u"VN";
    case 4: return u"VSTi";
    case 5: return u"DXi";
    case 7:
    case 8: return u"VST3";
    default: return {};
    }
}

void TPluginScanResult::Init(const std::u16string& FileName, bool Is64Bit, int32_t BaseClass)
{
    *this = TPluginScanResult();
    Name = ExtractFileNameNoExt(FileName);
    PlugClass = int8_t(BaseClass);
    Flags = Is64Bit ? srf64Bit : 0;
    // For a class without a slot this writes nothing, and only Name, PlugClass and Flags tell
    // about the file.
    WritePluginFilename(FileName, BaseClass, Is64Bit, false);
}

void TPluginScanResult::WritePluginFilename(const std::u16string& FileName, int32_t AClass, bool Is64Bit,
                                            bool IgnoreIfNotEmpty)
{
    const int32_t Slot = PluginFileSlot(AClass, Is64Bit);
    if (Slot < 0 || (IgnoreIfNotEmpty && !FPluginFilenames[Slot].empty()))
        return;
    FPluginFilenames[Slot] = FileName;
    FStrippedPluginFilenames[Slot] = ExtractFileNameNoExt(StripBitSizeSuffix(FileName));
}

std::u16string TPluginScanResult::ReadPluginFilename(int32_t AClass, bool Is64Bit) const
{
    const int32_t Slot = PluginFileSlot(AClass, Is64Bit);
    return Slot < 0 ? std::u16string() : FPluginFilenames[Slot];
}

std::u16string TPluginScanResult::ReadStrippedPluginFilename(int32_t AClass, bool Is64Bit) const
{
    const int32_t Slot = PluginFileSlot(AClass, Is64Bit);
    return Slot < 0 ? std::u16string() : FStrippedPluginFilenames[Slot];
}

// An empty source slot is copied as well, so without IgnoreIfNotEmpty it empties the slot here.
void TPluginScanResult::CopyPluginFilenameFrom(const TPluginScanResult& Source, int32_t AClass, bool Is64Bit,
                                               bool IgnoreIfNotEmpty)
{
    WritePluginFilename(Source.ReadPluginFilename(AClass, Is64Bit), AClass, Is64Bit, IgnoreIfNotEmpty);
}

void TPluginScanResult::ForEachPluginFilename(
    const std::function<void(int32_t Slot, const std::u16string& FileName, bool& Stop)>& Callback) const
{
    bool Stop = false;
    for (int32_t Slot = 0; Slot < PluginFileSlotCount && !Stop; ++Slot)
        Callback(Slot, FPluginFilenames[Slot], Stop);
}

// A missing srf64Bit means 32-bit only once the plugin was verified; before that the bitness is
// just unknown.
TFuzzyState TPluginScanResult::Is64Bit() const
{
    if (Has(srfIsCombined))
        return fsMaybe;
    if (Has(srf64Bit))
        return fsYes;
    return Has(srfWasVerified) ? fsNo : fsMaybe;
}

// False also for a plugin not yet verified, so a false here does not make it a generator.
bool TPluginScanResult::IsDefinitelyEffect() const { return Has(srfWasVerified) && IsEffectClass(PlugClass); }

bool TPluginScanResult::IsDefinitelyGenerator() const { return Has(srfWasVerified) && IsGeneratorClass(PlugClass); }

std::u16string TPluginScanResult::StatusToString(const std::u16string& Default) const
{
    // An error outranks verification: a result with both flags reads "error" or "skipped".
    if (Has(srfError))
        return Has(srfSkipped) ? u"skipped" : u"error";
    return Has(srfWasVerified) || IsNativeClass(PlugClass) ? u"ok" : Default;
}

void TPluginScanResult::ToStrings(std::u16string& FormatText, std::u16string& TypeText, std::u16string& BitsText,
                                  bool NoSpaceForPlus) const
{
    auto Filled = [&](int32_t Slot) { return !FPluginFilenames[Slot].empty(); };
    std::vector<int32_t> Classes;
    // Rebuilds one class per format from the filled slots, as PlugClass names only one. A verified
    // generator with slots 1 and 4 filled gives classes 4 and 8, shown as "VST+VST3".
    if (Filled(0) && IsDefinitelyEffect())
        Classes.push_back(2);
    else if (Filled(0) && IsDefinitelyGenerator())
        Classes.push_back(3);
    if (Filled(1) || Filled(2))
        Classes.push_back(IsDefinitelyGenerator() ? 4 : 0);
    if (Filled(3) || Filled(4))
        Classes.push_back(IsDefinitelyGenerator() ? 8 : 7);

    const bool Has64 = Has(srf64Bit), Has32 = Filled(0) || Filled(1) || Filled(3);
    BitsText = Has32 && Has64 ? u"32+64" : Has32 ? u"32" : Has64 ? u"64" : u"";

    FormatText.clear();
    for (size_t I = 0; I < Classes.size(); ++I)
        FormatText += (I == 0 ? u"" : NoSpaceForPlus ? u"+" : u" + ") + FormatName(Classes[I]);

    if (Has(srfWasVerified) || Filled(0)) {
        // The last class can stand for all, because they come from the same effect or generator
        // answer.
        TypeText = Classes.empty() || IsEffectClass(Classes.back()) ? u"Effect" : u"Synth";
    } else {
        TypeText = u"?";
        BitsText = u"?";
    }
}

std::u16string TPluginScanResult::GetPresetFilenameAs(TGeneratePresetFilenameKind Kind) const
{
    // The search ignores letter case and the kind of slash, while the result is cut from the
    // original spelling. Only the path is given forward slashes, so PluginDatabaseFolder has to be
    // written with them.
    std::u16string Key = LowerCase(PresetFilename);
    for (char16_t& C : Key)
        if (C == u'\\')
            C = u'/';
    const size_t At = Key.find(LowerCase(PluginDatabaseFolder));
    if (At == std::u16string::npos)
        return PresetFilename;
    std::u16string Path = PresetFilename.substr(0, At) + PluginDatabaseFolder + InstalledFolder +
                          (Kind == pfkGenerator ? GeneratorsFolder : EffectsFolder) + FormatFolder(PlugClass);
    return Path + PresetFilename.substr(LastDelimiter(PresetFilename));
}

void TPreviouslyScannedFile::Reset()
{
    ScanResults.clear();
    StillExists = false;
    WasProcessed = false;
}

void TPreviouslyScannedFile::AddToScanResults(std::vector<TPluginScanResult>& Results)
{
    // Several files can lead to the same entry; without this check each of them would add the
    // plugin again.
    if (WasProcessed)
        return;
    Results.insert(Results.end(), ScanResults.begin(), ScanResults.end());
    WasProcessed = true;
}
