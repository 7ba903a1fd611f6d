/*
 * Lists folder contents, either one level deep or as a recursive walk that gathers entries by
 * extension. The walk works on UTF-8 paths with forward slashes, classifies each entry, and then
 * records it, descends into it or passes over it. A false from the callback unwinds all levels of
 * the recursion, and what was collected up to then is still returned.
 */
#include "Units/host/PluginCandidates.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/win/CodePage.h"

namespace {

// Compares the end of the name byte by byte and raises only ASCII letters, so UpperExtension must
// come in upper case with its dot. For ".SO" and "foo.so" the tail starts at offset 3 and matches.
bool HasUpperExtension(const char* Name, const std::string& UpperExtension)
{
    const size_t Length = std::char_traits<char>::length(Name);
    if (Length < UpperExtension.size())
        return false;
    const char* Tail = Name + Length - UpperExtension.size();
    for (size_t I = 0; I < UpperExtension.size(); ++I) {
        char C = Tail[I];
        if (C >= 'a' && C <= 'z')
            C = char(C - 'a' + 'A');
        if (C != UpperExtension[I])
            return false;
    }
    return true;
}

enum class TCandidateEntryKind { Other, File, Folder, LinkToFolder };

// d_type spares a stat per entry where the file system fills it in.
TCandidateEntryKind CandidateEntryKind(const std::string& Path, unsigned char Type)
{
    if (Type == DT_REG)
        return TCandidateEntryKind::File;
    if (Type == DT_DIR)
        return TCandidateEntryKind::Folder;
    struct stat St;
    if (Type == DT_UNKNOWN) {
        // lstat describes the link itself, so a link is told apart from a folder here and goes on
        // to the stat below.
        if (lstat(Path.c_str(), &St) != 0)
            return TCandidateEntryKind::Other;
        if (S_ISREG(St.st_mode))
            return TCandidateEntryKind::File;
        if (S_ISDIR(St.st_mode))
            return TCandidateEntryKind::Folder;
        if (!S_ISLNK(St.st_mode))
            return TCandidateEntryKind::Other;
    } else if (Type != DT_LNK) {
        return TCandidateEntryKind::Other;
    }
    // Only links get here. stat follows them, so a link to a file counts as a file, and a dangling
    // link fails and is passed over.
    if (stat(Path.c_str(), &St) != 0)
        return TCandidateEntryKind::Other;
    if (S_ISREG(St.st_mode))
        return TCandidateEntryKind::File;
    return S_ISDIR(St.st_mode) ? TCandidateEntryKind::LinkToFolder : TCandidateEntryKind::Other;
}

// Holds references to the caller's arguments, so it must not outlive the call that made it.
struct TCandidateWalk {
    const std::string& UpperExtension;
    bool BundlesAreCandidates;
    const std::function<bool(const std::u16string&)>& EnterFolder;
    std::vector<std::u16string> Files;

    // False when EnterFolder ended the walk.
    bool Walk(const std::string& Folder)
    {
        DIR* D = opendir(Folder.c_str());
        if (!D)
            return true; // a folder that vanished lists nothing
        bool Go = true;
        // Go is tested before readdir, so after a refusal no further entry is read, yet closedir
        // still runs.
        while (const dirent* E = Go ? readdir(D) : nullptr) {
            const char* Name = E->d_name;
            if ((Name[0] == '.' && Name[1] == 0) || (Name[0] == '.' && Name[1] == '.' && Name[2] == 0))
                continue;
            const std::string Path = Folder + Name;
            const TCandidateEntryKind Kind = CandidateEntryKind(Path, E->d_type);
            const bool Matches = HasUpperExtension(Name, UpperExtension);
            // The order matters: a folder with the extension is recorded without being entered
            // when bundles count, and is entered like any other when they do not. A link to a
            // folder is never entered, which keeps a link to a parent folder from recursing
            // without end.
            if (Kind == TCandidateEntryKind::File && Matches)
                Files.push_back(Utf8ToUtf16(Path));
            else if ((Kind == TCandidateEntryKind::Folder || Kind == TCandidateEntryKind::LinkToFolder) && Matches && BundlesAreCandidates)
                Files.push_back(Utf8ToUtf16(Path));
            else if (Kind == TCandidateEntryKind::Folder)
                Go = EnterFolder(Utf8ToUtf16(Path + "/")) && Walk(Path + "/");
        }
        closedir(D);
        return Go;
    }
};

} // namespace

std::vector<std::u16string> ListPluginFolderEntries(const std::u16string& Folder)
{
    std::vector<std::u16string> Names;
    DIR* D = opendir(Utf16ToUtf8(Folder).c_str());
    // A folder that cannot be opened gives the same empty list as one without entries.
    if (!D)
        return Names;
    while (const dirent* E = readdir(D)) {
        const std::string_view Name = E->d_name;
        if (Name != "." && Name != "..")
            Names.push_back(Utf8ToUtf16(Name));
    }
    closedir(D);
    return Names;
}

std::vector<std::u16string> CollectPluginCandidates(const std::u16string& Folder, const std::string& UpperExtension,
                                                    bool BundlesAreCandidates,
                                                    const std::function<bool(const std::u16string&)>& EnterFolder)
{
    std::string Root = Utf16ToUtf8(Folder);
    for (char& C : Root)
        if (C == '\\')
            C = '/';
    // Walk appends entry names directly to its folder, so the root has to end in a slash.
    if (Root.empty() || Root.back() != '/')
        Root += '/';
    TCandidateWalk W{UpperExtension, BundlesAreCandidates, EnterFolder, {}};
    W.Walk(Root);
    return std::move(W.Files);
}
