/*
 * Resolves a stored reference, a file name with optional fields after bars, to a plugin file on
 * this machine, and appends the class and identity found. LocatePlugin parses the text and then
 * tries up to three ways: a lookup by class, the installed description, and the lookup by class
 * again with the bit-size suffix stripped. The lookups answer through the reference as well as the
 * return value, so a saved copy is restored before the last try. The scanner's search paths and
 * last located folder carry over between calls.
 */
#include "Units/host/PluginLocator.h"

#include <vector>

#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/x32x64.h"
#include "Units/host/PlugLibraryName.h"
#include "Units/host/PluginDatabaseNames.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/PluginScanner.h"
#include "Units/host/VST2ToVST3ID.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

bool IsZeroGUID(const TGUID& G) { return G == TGUID{}; }
// Of the VST classes 0 and 7 are effects, 4 and 8 their generator counterparts; PluginIDsLookup
// uses this to carry the kind over to the file it picks.
bool IsEffectResultClass(int32_t C) { return C == 0 || C == 7; }

std::u16string NameOf(const std::u16string& Path)
{
    const size_t Slash = Path.find_last_of(u"/\\");
    return Slash == std::u16string::npos ? Path : Path.substr(Slash + 1);
}

std::u16string TrimmedStart(const std::u16string& S)
{
    size_t I = 0;
    // Cuts everything up to and including the space character, control characters too, but only at
    // the front.
    while (I < S.size() && S[I] <= u' ')
        ++I;
    return S.substr(I);
}

// A VST3 bundle is a folder that counts as the plugin's file.
bool PluginFileExists(const std::u16string& Path) { return SafeFileExists(Path) || !VST3BundleLibrary(Path).empty(); }

// The names a stored file is looked for by here: the name itself (DefaultExt added when it has
// none), then for a Windows library the Linux one of the same stem.
std::vector<std::u16string> LookupNames(const std::u16string& FilePart, const char16_t* DefaultExt)
{
    const std::u16string Name = NameOf(FilePart);
    const std::u16string Ext = ExtractFileExt(Name);
    if (Ext.empty())
        return {Name + DefaultExt};
    // "Foo.DLL" is looked for as "Foo.DLL" and then as "Foo.so"; a folder stored with it was
    // dropped above.
    if (SameText(Ext, u".dll"))
        return {Name, Name.substr(0, Name.size() - Ext.size()) + u".so"};
    return {Name};
}

std::u16string Suffixes(const TPluginReference& R)
{
    std::u16string S;
    // Class -1 stands for a file found by name alone, for which no identity is claimed.
    if (R.PlugClass == -1)
        return S;
    S += u"|class=" + Utf8ToUtf16(std::to_string(R.PlugClass));
    // Class 0 with ID 1234 gives "|class=0|magic=1234"; a zero ID leaves the second field out.
    if ((R.PlugClass == 0 || R.PlugClass == 4) && R.VST2ID != 0)
        S += u"|magic=" + Utf8ToUtf16(std::to_string(R.VST2ID));
    if ((R.PlugClass == 7 || R.PlugClass == 8) && !IsZeroGUID(R.GUID))
        S += u"|guid=" + GUIDToString(R.GUID);
    return S;
}

} // namespace

bool ParsePluginReference(const std::u16string& Text, TPluginReference& Reference)
{
    size_t Bar = Text.find(u'|');
    Reference.FilePart = Text.substr(0, Bar);
    while (Bar != std::u16string::npos) {
        const size_t Next = Text.find(u'|', Bar + 1);
        // In "Foo.dll|name=Bar" Bar is 7 and Next is npos, which as a count takes the rest of the
        // text, so Item is "name=Bar".
        const std::u16string Item = TrimmedStart(Text.substr(Bar + 1, Next == std::u16string::npos ? Next : Next - Bar - 1));
        // Moved on before the continue below, which would otherwise meet the same item for ever.
        Bar = Next;
        const size_t Equals = Item.find(u'=');
        if (Equals == std::u16string::npos)
            continue;
        const std::u16string Key = LowerCase(Item.substr(0, Equals));
        const std::u16string Value = Trim(Item.substr(Equals + 1));
        if (Key == u"name")
            Reference.DisplayName = Value;
        else if (Key == u"vstid")
            Reference.VST2ID = StrToIntDef(Value, 0);
        else if (Key == u"guid" && !TryStringToGUID(Value, Reference.GUID))
            return false;
    }
    if (Reference.DisplayName.empty())
        Reference.DisplayName = ExtractFileNameNoExt(Reference.FilePart);
    return true;
}

std::u16string PluginReferenceDisplayName(const std::u16string& Text)
{
    TPluginReference R;
    // The answer is ignored on purpose: a malformed GUID makes the parse return before it fills in
    // a display name, which is why the fallback to the file name is repeated below.
    ParsePluginReference(Text, R);
    return R.DisplayName.empty() ? ExtractFileNameNoExt(R.FilePart) : R.DisplayName;
}

std::u16string TPluginLocator::LocatePlugin(const std::u16string& Text, bool Is64Bit, int32_t PlugClass)
{
    FScanner.ReloadSearchPathsIfDue();
    TPluginReference R;
    // A malformed ID finds nothing: the slot then takes its missing-plugin path.
    if (!ParsePluginReference(Text, R))
        return {};
    R.Is64Bit = Is64Bit;
    // The caller's class wins; -1 leaves the choice to the extension, with ".vst3" giving 7 and
    // anything else 0.
    R.PlugClass = PlugClass != -1 ? PlugClass : SameText(ExtractFileExt(R.FilePart), u".vst3") ? 7 : 0;
    // Copied once class and bit size are set, because the lookups overwrite fields of R and the
    // later tries need the request as it was made.
    const TPluginReference Saved = R;
    std::u16string FilePart = R.FilePart;
    std::u16string Found = LookupByClass(FilePart, R);
    // May replace FilePart with the name recorded in the description, in which case the last try
    // below searches for that name.
    if (Found.empty())
        Found = InstalledDescriptionLookup(FilePart, Saved);
    if (Found.empty()) {
        FilePart = StripBitSizeSuffix(FilePart);
        R = Saved;
        Found = LookupByClass(FilePart, R);
    }
    // A failed VST or VST3 lookup leaves the class at -1, so Suffixes adds nothing and the answer
    // stays empty.
    return Found + Suffixes(R);
}

std::u16string TPluginLocator::LookupByClass(const std::u16string& FilePart, TPluginReference& R)
{
    switch (R.PlugClass) {
    case 2:
    case 3: return NativeLookup(R);
    case 0:
    case 4: return VSTLookup(FilePart, R);
    case 7:
    case 8: return VST3Lookup(FilePart, R);
    default: return {};
    }
}

std::u16string TPluginLocator::NativeLookup(const TPluginReference& R)
{
    // Only this build's own (64-bit) libraries.
    const TPluginSearchPathList& Paths = FScanner.SearchPaths;
    for (int32_t I = 0; I < Paths.GetCount(); ++I) {
        const TPluginSearchPath P = Paths.GetItems(I);
        // Classes 2 and 3 are kept apart here, whereas SearchPaths compares a normalized class.
        if (P.PlugClass != R.PlugClass)
            continue;
        // The display name serves as both folder and library name: "Foo" is looked for as
        // "Foo/Foo_x64.so", then as the pack library in "Foo/".
        const std::u16string Folder = P.Path + R.DisplayName + u"/";
        for (const std::u16string& Name : {R.DisplayName + u"_x64.so", PackLibraryFileName()})
            if (std::u16string Found = FindFileIgnoringCase(Folder + Name); !Found.empty())
                return Found;
    }
    return {};
}

std::u16string TPluginLocator::VSTLookup(const std::u16string& FilePart, TPluginReference& R)
{
    const bool Is64Bit = R.Is64Bit;
    // Stays -1 when the file is found by name, so that no class or ID is appended; PluginIDsLookup
    // sets the class when it finds the plugin by identity.
    R.PlugClass = -1;
    // Tried only without an ID. A find here needs no Remember, as its folder is the one already
    // remembered.
    if (R.VST2ID == 0)
        if (std::u16string Found = FromLastFolder(FilePart, Is64Bit); !Found.empty())
            return Found;
    if (OnProgress)
        OnProgress(u"Locating: " + LowerCase(FilePart));
    std::u16string Found = SearchPaths(0, FilePart, u".so", Is64Bit);
    if (Found.empty()) {
        // PluginIDsLookup reads the class from R, so the -1 set above must be replaced first.
        // Class 4 needs no try of its own because it shares its identity names with class 0.
        R.PlugClass = 0;
        R.Is64Bit = Is64Bit;
        Found = PluginIDsLookup(R);
    }
    Remember(Found);
    return Found;
}

std::u16string TPluginLocator::VST3Lookup(const std::u16string& FilePart, TPluginReference& R)
{
    const bool Is64Bit = R.Is64Bit;
    R.PlugClass = -1;
    if (IsZeroGUID(R.GUID))
        if (std::u16string Found = FromLastFolder(FilePart, Is64Bit); !Found.empty())
            return Found;
    // Identity comes before name here, the reverse of VSTLookup. When the identity is not found
    // the class is back at -1, so a file then found by name carries no suffix.
    R.PlugClass = 7;
    std::u16string Found = PluginIDsLookup(R);
    if (Found.empty())
        Found = SearchPaths(7, FilePart, u".vst3", Is64Bit);
    Remember(Found);
    return Found;
}

std::u16string TPluginLocator::PluginIDsLookup(TPluginReference& R)
{
    // Kept aside because R's class is reset below and set again only when a file is found.
    const int32_t Class = R.PlugClass;
    const bool Is64Bit = R.Is64Bit;
    // A VST3 plugin that declares itself this VST2 plugin's successor carries the derived ID.
    if (Class == 0 || Class == 4)
        R.GUID = VST2IDToVST3GUID(R.VST2ID, UnicodeToAnsi(R.DisplayName));
    R.PlugClass = -1;
    std::vector<int32_t> Classes{Class};
    // Class 0 tries its own ID and then the derived VST3 one; class 7 tries its GUID and then the
    // VST2 ID, if the reference has one. Identities without a name are skipped in the loop.
    if (Class == 0 || Class == 4 || Class == 7 || Class == 8)
        Classes = {Class, 7, 0};
    std::u16string NFO;
    for (int32_t C : Classes) {
        // A 64-bit request tries the "[64bit]" name and then the plain one. For a 32-bit request
        // both rounds would give the same name, so the loop stops after the first.
        for (const bool Wide : {Is64Bit, false}) {
            const std::u16string Name = PluginIDsFilename(FScanner.PluginIDsPath, C, Wide, R.VST2ID, R.GUID);
            if (!Name.empty() && SafeFileExists(Name)) {
                NFO = Name;
                break;
            }
            if (!Is64Bit)
                break;
        }
        if (!NFO.empty())
            break;
    }
    if (NFO.empty())
        return {};
    TPluginScanResult Stored;
    ReadScanResultFromFile(NFO, Stored, true);
    std::u16string Found;
    int32_t FoundClass = -1;
    // Slots from 3 up hold VST3 files. A usable file in slot 1 or 2 is only kept in hand while the
    // loop goes on, and the first usable VST3 file replaces it and ends the search: with slots 2
    // and 3 both usable, slot 3 is returned.
    for (int32_t Slot = 1; Slot < PluginFileSlotCount; ++Slot) {
        const std::u16string& File = Stored.FPluginFilenames[Slot];
        if (File.empty() || !PluginFileExists(File) || IsExecutable64Bit(File) != Is64Bit)
            continue;
        const bool IsVST3 = Slot >= 3;
        if (IsVST3 || Found.empty()) {
            Found = File;
            // The slot decides the format and the stored class the kind, so a stored class 0 with
            // its file in slot 3 becomes 7.
            FoundClass = IsVST3 ? (IsEffectResultClass(Stored.PlugClass) ? 7 : 8)
                                : (IsEffectResultClass(Stored.PlugClass) ? 0 : 4);
        }
        if (IsVST3)
            break;
    }
    if (Found.empty())
        return {};
    // Written back only on a find. The identity comes from the description, replacing the
    // reference's own and any GUID derived above.
    R.PlugClass = FoundClass;
    R.Is64Bit = Is64Bit;
    R.VST2ID = Stored.Magic;
    R.GUID = Stored.GUID;
    return Found;
}

std::u16string TPluginLocator::InstalledDescriptionLookup(std::u16string& FilePart, const TPluginReference& Saved)
{
    if (FScanner.PresetStoragePath.empty())
        return {};
    // Only a bare file name can be there.
    const std::u16string Stem = FilePart.substr(0, FilePart.size() - ExtractFileExt(FilePart).size());
    std::u16string NFO;
    for (const char16_t* Ext : {u".nfo", u".NFO"})
        if (NFO.empty())
            NFO = FindFileRecursive(Stem + Ext, FScanner.PresetStoragePath, [this] { return CountFolder(); }, 0);
    if (NFO.empty())
        return {};
    TPluginScanResult Stored;
    ReadScanResultFromFile(NFO, Stored, true);
    const std::u16string File = Stored.ReadPluginFilename(Saved.PlugClass, Saved.Is64Bit);
    if (!File.empty() && PluginFileExists(File))
        return File;
    // Reached when the recorded file is missing or none is recorded; an empty stripped name leaves
    // FilePart as it was.
    if (std::u16string Stripped = Stored.ReadStrippedPluginFilename(Saved.PlugClass, Saved.Is64Bit); !Stripped.empty())
        FilePart = Stripped;
    return {};
}

std::u16string TPluginLocator::FromLastFolder(const std::u16string& FilePart, bool Is64Bit) const
{
    const std::u16string& Folder = FScanner.LastLocatedFilePath;
    if (Folder.empty())
        return {};
    const bool IsVST3 = SameText(ExtractFileExt(FilePart), u".vst3");
    // A file of the right name but the wrong bit size does not count, and the next name is tried.
    for (const std::u16string& Name : LookupNames(FilePart, IsVST3 ? u".vst3" : u".so"))
        if (const std::u16string P = Folder + Name; PluginFileExists(P) && IsExecutable64Bit(P) == Is64Bit)
            return P;
    return {};
}

std::u16string TPluginLocator::SearchPaths(int32_t SearchClass, const std::u16string& FilePart,
                                           const char16_t* DefaultExt, bool Is64Bit)
{
    const TPluginSearchPathList& Paths = FScanner.SearchPaths;
    for (int32_t I = 0; I < Paths.GetCount(); ++I) {
        const TPluginSearchPath P = Paths.GetItems(I);
        // The path's class is normalized before the comparison, so SearchClass must be a
        // normalized class itself; the callers pass 0 or 7.
        if (!P.IsEnabled || NormalizedSearchPathClass(P.PlugClass) != SearchClass)
            continue;
        // Names are the inner loop, so a "Foo.so" in an earlier path wins over a "Foo.dll" in a
        // later one.
        for (const std::u16string& Name : LookupNames(FilePart, DefaultExt))
            if (std::u16string Found = FindFileRecursive(Name, P.Path, [this] { return CountFolder(); }, Is64Bit ? 2 : 1); !Found.empty())
                return Found;
    }
    return {};
}

void TPluginLocator::Remember(const std::u16string& Found)
{
    // A failed lookup keeps the earlier folder. The slash is stored too, since FromLastFolder
    // appends names directly: "/vst/a/Foo.so" leaves "/vst/a/".
    if (!Found.empty())
        FScanner.LastLocatedFilePath = Found.substr(0, Found.rfind(u'/') + 1);
}
