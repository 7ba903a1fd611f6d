/*
 * Copies a file by reading it whole into memory and handing the bytes to a save that goes through
 * a temporary file, and copies a folder by walking it recursively with that file copy. Paths are
 * matched to existing names whatever their case. The folder copy ignores the result of each file,
 * so one failure does not stop the rest.
 */
#include "Units/host/DatabaseFileCopy.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Units/base/CaseInsensitivePath.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace fs = std::filesystem;

bool CopyFileThroughTemp(const std::u16string& Source, const std::u16string& Target)
{
    std::ifstream In(Utf16ToUtf8(FindPathIgnoringCase(Source)), std::ios::binary);
    if (!In) {
        errno = ENOENT;
        return false;
    }
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (In.bad()) {
        errno = EIO;
        return false;
    }
    return SaveFileThroughTemp(Utf16ToUtf8(FindPathIgnoringCase(Target)), Bytes.data(), Bytes.size());
}

void CopyFolderContents(const std::u16string& Source, const std::u16string& Target)
{
    const fs::path From(Utf16ToUtf8(FindPathIgnoringCase(Source)));
    const fs::path To(Utf16ToUtf8(FindPathIgnoringCase(Target)));
    std::error_code Error;
    fs::create_directories(To, Error);
    // The error_code forms do not throw: a folder that cannot be opened gives no pass of the loop,
    // and a failed increment ends the walk of this folder only.
    for (fs::directory_iterator It(From, Error), End; !Error && It != End; It.increment(Error)) {
        const fs::path Into = To / It->path().filename();
        std::error_code Unreadable; // such an entry is left out
        // is_directory follows links, so without the second test a link to a parent folder would
        // recurse without end.
        if (It->is_directory(Unreadable) && !It->is_symlink(Unreadable))
            CopyFolderContents(Utf8ToUtf16(It->path().string()), Utf8ToUtf16(Into.string()));
        else if (It->is_regular_file(Unreadable))
            CopyFileThroughTemp(Utf8ToUtf16(It->path().string()), Utf8ToUtf16(Into.string()));
    }
}
