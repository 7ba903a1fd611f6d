#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/win/CodePage.h"

namespace vntest {

class TTempFolder {
public:
    TTempFolder()
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "velvona-test-XXXXXX").string();
        if (!mkdtemp(Pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        Folder = Pattern;
        std::error_code Ignored;
        FStartDir = std::filesystem::current_path(Ignored);
    }
    // Opening a plugin makes the program folder current: a test that made this folder the
    // program's must not leave the process in a folder that is gone.
    ~TTempFolder()
    {
        std::error_code Ignored;
        const std::string Current = std::filesystem::current_path(Ignored).string();
        if (Current == Folder || Current.starts_with(Slashed()))
            std::filesystem::current_path(FStartDir, Ignored);
        std::filesystem::remove_all(Folder, Ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string Path(const std::string& Name) const { return Folder + "/" + Name; }
    std::u16string Path16(const std::string& Name) const { return Utf8ToUtf16(Path(Name)); }
    // The folder with a trailing "/", as the program's folder names end.
    std::string Slashed() const { return Folder + "/"; }

    std::string Folder; // no trailing "/"

private:
    std::filesystem::path FStartDir;
};

} // namespace vntest
