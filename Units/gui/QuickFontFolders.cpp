/*
 * Keeps the list of font folders and turns a font name into a path by probing the disk, the given
 * or first folder before the rest of the list.
 */
#include "Units/gui/QuickFontFolders.h"

#include "Units/base/FileFolderTools.h"
#include "platform/win/CodePage.h"

namespace {

size_t NameStart(const std::string& Path)
{
    const size_t Slash = Path.find_last_of("/\\");
    return Slash == std::string::npos ? 0 : Slash + 1;
}

bool FontFileExists(const std::string& Path) { return SafeFileExists(Utf8ToUtf16(Path)); }

} // namespace

std::vector<std::string>& FontFolders()
{
    static std::vector<std::string> Folders;
    return Folders;
}

std::string FirstFontFolder() { return FontFolders().empty() ? std::string() : FontFolders().front(); }

std::string ResolveFontFileName(const std::string& Value)
{
    if (Value.empty())
        return Value;
    std::string Path = Value;
    const size_t Start = NameStart(Path);
    // Searched from the name's start, so a dot in a folder, as in "a.b/arial", does not count as
    // an extension.
    if (Path.find('.', Start) == std::string::npos)
        Path += ".ttf";
    if (Start == 0)
        Path = FirstFontFolder() + Path;
    if (FontFileExists(Path))
        return Path;
    const std::string Bare = Path.substr(NameStart(Path));
    const auto& Folders = FontFolders();
    // Folder and name are joined directly, which is why each folder must end in its separator.
    for (auto Folder = Folders.rbegin(); Folder != Folders.rend(); ++Folder)
        if (FontFileExists(*Folder + Bare))
            return *Folder + Bare;
    return Path;
}
