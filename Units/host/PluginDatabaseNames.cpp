/*
 * Turns scan results and plugin identities into the names the database stores files under, and
 * copies a description to its identity name. Preset names are chosen against the files already in
 * the target folder, while identity names follow from the class, ID and bit size alone. Storing
 * builds on the identity name, so an identity without one is not copied.
 */
#include "Units/host/PluginDatabaseNames.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "Units/host/DatabaseFileCopy.h"
#include "platform/win/CodePage.h"

namespace {

// The slashes would split the name into folders, and the bar separates the fields of a plugin
// reference.
std::u16string PresetNamePart(std::u16string S)
{
    for (char16_t& C : S)
        if (C == u'\\' || C == u'/' || C == u'|')
            C = u'-';
    return S;
}

} // namespace

std::u16string FormatFolder(int32_t PlugClass)
{
    switch (PlugClass) {
    case 0:
    case 4: return u"VST/";
    case 2:
    case 3: return u"Brivo/";
    case 7:
    case 8: return u"VST3/";
    default: return {};
    }
}

std::u16string MakePresetFilename(const TPluginScanResult& Result, const std::u16string& Folder)
{
    std::u16string NamePart = PresetNamePart(Result.Name);
    std::u16string File = Result.ReadPluginFilename(Result.PlugClass, false);
    // The 64-bit file name is read only when the other is empty and the result is flagged as
    // having one.
    if (File.empty() && Result.Has(srf64Bit))
        File = Result.ReadPluginFilename(Result.PlugClass, true);
    std::u16string FilePart = PresetNamePart(ExtractFileNameNoExt(File));
    // Added before the names are tested, so a 64-bit "Foo" asks for "Foo [64bit]" and can sit
    // beside the preset of a 32-bit "Foo".
    if (Result.PlugClass != 2 && Result.PlugClass != 3 && Result.Is64Bit() == fsYes) {
        NamePart += u" [64bit]";
        FilePart += u" [64bit]";
    }
    TStringList Taken;
    ListFilesInFolder(Folder, {u".BST"}, Taken, lfRelativeNames | lfNoExtension | lfIncludeHidden);
    auto Free = [&](const std::u16string& Stem) {
        for (int32_t I = 0; I < Taken.Count(); ++I)
            if (Taken.Strings(I) == Stem)
                return false;
        return true;
    };
    if (Free(NamePart))
        return NamePart + u".bst";
    // Tests the bare stem rather than FilePart, which may consist of the " [64bit]" suffix alone
    // when no file is known.
    if (!ExtractFileNameNoExt(File).empty() && Free(FilePart))
        return FilePart + u".bst";
    return MakeUniqueNameInList(NamePart, Taken) + u".bst";
}

std::u16string PluginIDsFilename(const std::u16string& PluginIDsPath, int32_t PlugClass, bool Is64Bit, int32_t ID,
                                 const TGUID& GUID)
{
    std::u16string Stem;
    // The ID is written as a signed decimal, so one with the top bit set gives a name with a minus
    // sign.
    if ((PlugClass == 0 || PlugClass == 4) && ID != 0)
        Stem = u"VST/" + Utf8ToUtf16(std::to_string(ID));
    else if ((PlugClass == 7 || PlugClass == 8) && !(GUID == TGUID()))
        Stem = u"VST3/" + GUIDToString(GUID);
    else
        return {};
    std::u16string Path = PluginIDsPath;
    AddTrailingBackslash(Path);
    return Path + Stem + (Is64Bit ? u" [64bit]" : u"") + u".NFO";
}

bool StorePluginIDsFile(const std::u16string& NFOFile, const std::u16string& PluginIDsPath, int32_t PlugClass,
                        bool Is64Bit, int32_t ID, const TGUID& GUID)
{
    const std::u16string Target = PluginIDsFilename(PluginIDsPath, PlugClass, Is64Bit, ID, GUID);
    if (Target.empty())
        return false;
    // Resolved without regard to case first, so that making the folders and copying both use the
    // same resolved spelling.
    const std::u16string Native = FindPathIgnoringCase(Target);
    // The copy is not tried when the folders cannot be made.
    return ForceDirs(Native.substr(0, Native.rfind(u'/') + 1)) && CopyFileThroughTemp(NFOFile, Native);
}
