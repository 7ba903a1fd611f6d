/*
 * Resolves names against the disk, preferring the exact spelling and scanning a folder only for a
 * part that is missing as written. FindFileIgnoringCase builds on the path search and then accepts
 * regular files only.
 */
#include "Units/base/CaseInsensitivePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

bool EntryExists(const std::string& Path)
{
    // lstat does not follow links, so a link with a missing target still counts as an entry.
    struct stat St;
    return lstat(Path.c_str(), &St) == 0;
}

// The entry of Folder whose name equals Name but for letter case; empty when there is none.
std::string FindEntryIgnoringCase(const std::string& Folder, const std::string& Name)
{
    // An empty Folder stands for the current directory, where a relative path begins.
    DIR* D = opendir(Folder.empty() ? "." : Folder.c_str());
    if (!D)
        return {};
    std::string Found;
    while (const dirent* E = readdir(D)) {
        if (SameText(std::string_view(E->d_name), Name)) {
            Found = E->d_name;
            break;
        }
    }
    closedir(D);
    return Found;
}

} // namespace

std::u16string FindPathIgnoringCase(const std::u16string& Path)
{
    std::string Native = Utf16ToUtf8(Path);
    std::replace(Native.begin(), Native.end(), '\\', '/');
    if (Native.empty() || EntryExists(Native))
        return Utf8ToUtf16(Native);

    std::string Resolved = Native[0] == '/' ? "/" : "";
    size_t Start = Resolved.size();
    // Resolved is empty or ends in "/" before each part is added. "Samples\Kick.WAV" can become
    // "samples/" and then "samples/kick.wav"; repeated separators are skipped.
    while (Start <= Native.size()) {
        const size_t End = std::min(Native.find('/', Start), Native.size());
        const std::string Part = Native.substr(Start, End - Start);
        Start = End + 1;
        if (Part.empty())
            continue;
        std::string Next = Resolved + Part;
        if (!EntryExists(Next)) {
            const std::string Match = FindEntryIgnoringCase(Resolved, Part);
            // One part without a match returns the whole name as written, not a half-corrected
            // one.
            if (Match.empty())
                return Utf8ToUtf16(Native);
            Next = Resolved + Match;
        }
        Resolved = End < Native.size() ? Next + "/" : Next;
    }
    return Utf8ToUtf16(Resolved);
}

std::u16string FindFileIgnoringCase(const std::u16string& Path)
{
    std::u16string Found = FindPathIgnoringCase(Path);
    struct stat St;
    return stat(Utf16ToUtf8(Found).c_str(), &St) == 0 && S_ISREG(St.st_mode) ? Found : std::u16string();
}
