#include "Units/host/PlugLibraryName.h"

#include <filesystem>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

const char16_t PackLibraryName[] = u"BrivoPlug_x64.so";
const char16_t LibrarySuffix[] = u"_x64.so";

std::u16string WithSlashes(std::u16string Path)
{
    for (auto& C : Path)
        if (C == u'\\') C = u'/';
    return Path;
}

} // namespace

std::u16string FindFileNoCase(const std::u16string& Folder, const std::u16string& Name)
{
    if (SafeFileExists(Folder + Name))
        return Folder + Name;
    const std::u16string Wanted = LowerCase(Name);
    std::error_code Error;
    const std::filesystem::path Dir = Folder.empty() ? std::filesystem::path(".") : std::filesystem::path(Utf16ToUtf8(Folder));
    for (std::filesystem::directory_iterator It(Dir, Error), End; !Error && It != End; It.increment(Error)) {
        const std::u16string Entry = Utf8ToUtf16(It->path().filename().string());
        if (LowerCase(Entry) == Wanted && SafeFileExists(Folder + Entry))
            return Folder + Entry;
    }
    return {};
}

std::u16string NativePlugLibraryFile(const std::u16string& FileName)
{
    const std::u16string Path = WithSlashes(FileName);
    const std::u16string Folder = Path.substr(0, Path.rfind(u'/') + 1); // empty without a folder
    if (std::u16string Pack = FindFileNoCase(Folder, PackLibraryName); !Pack.empty())
        return Pack;
    const std::u16string Own = ExtractFileNameNoExt(Path) + LibrarySuffix;
    std::u16string Found = FindFileNoCase(Folder, Own);
    return Found.empty() ? Folder + Own : Found;
}
