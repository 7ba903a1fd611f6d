/*
 * Maps a stored plugin path to the library to load, looking in the plugin's folder for the pack
 * library first and the plugin's own library second.
 */
#include "Units/host/PlugLibraryName.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/QVLibrary.h"

constexpr char16_t OwnLibrarySuffix[] = u"_x64.so";

std::u16string PackLibraryFileName() { return LinuxLibraryName(u"BrivoPlug_x64.dll"); }

std::u16string NativePlugLibraryFile(const std::u16string& FileName)
{
    std::u16string Path = FileName;
    for (auto& C : Path)
        if (C == u'\\') C = u'/';
    const std::u16string Folder = Path.substr(0, Path.rfind(u'/') + 1); // empty without a folder
    if (std::u16string Pack = FindFileIgnoringCase(Folder + PackLibraryFileName()); !Pack.empty())
        return Pack;
    const std::u16string Own = Folder + ExtractFileNameNoExt(Path) + OwnLibrarySuffix;
    std::u16string Found = FindFileIgnoringCase(Own);
    // With neither file present the own name is still returned, so a non-empty result does not
    // prove that the file exists.
    return Found.empty() ? Own : Found;
}
