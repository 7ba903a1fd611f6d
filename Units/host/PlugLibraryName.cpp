#include "Units/host/PlugLibraryName.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/QVLibrary.h"

namespace {

const char16_t OwnLibrarySuffix[] = u"_x64.so";

// The file whatever the case of its name; empty when there is none (a dangling link is none).
std::u16string ExistingFile(const std::u16string& Path)
{
    std::u16string Found = FindPathIgnoringCase(Path);
    return SafeFileExists(Found) ? Found : std::u16string();
}

} // namespace

std::u16string PackLibraryFileName() { return LinuxLibraryName(u"BrivoPlug_x64.dll"); }

std::u16string NativePlugLibraryFile(const std::u16string& FileName)
{
    std::u16string Path = FileName;
    for (auto& C : Path)
        if (C == u'\\') C = u'/';
    const std::u16string Folder = Path.substr(0, Path.rfind(u'/') + 1); // empty without a folder
    if (std::u16string Pack = ExistingFile(Folder + PackLibraryFileName()); !Pack.empty())
        return Pack;
    const std::u16string Own = Folder + ExtractFileNameNoExt(Path) + OwnLibrarySuffix;
    std::u16string Found = ExistingFile(Own);
    return Found.empty() ? Own : Found;
}
