/*
 * Finds, names, lists, deletes and trashes files, and writes desktop shortcuts and registry file
 * associations. UTF-16 paths with either separator become UTF-8 with "/" for the system calls, and
 * results are turned back. The folder walks rest on ReadFolder, which looks at the entries
 * themselves, so links to folders are not entered. They build paths by plain appending, so a
 * folder has to end in "/" or be empty, which FolderWithSlash sees to. Many functions report
 * failure as false, 0 or an empty string.
 */
#include "Units/base/FileFolderTools.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Units/base/AllTools_Text.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/QVLibrary.h"
#include "Units/base/SpecialFolders.h"
#include "Units/base/mt19937.h"
#include "Units/base/x32x64.h"
#include "platform/vcl/Registry.h"
#include "platform/win/Registry.h"
#include "platform/win/CodePage.h"
#include "platform/win/TempPath.h"

namespace {

bool IsDelimiter(char16_t C)
{
    return C == u'/' || C == u'\\';
}

// The path for the system: either separator becomes "/".
std::string Native(const std::u16string& Path)
{
    std::string S = Utf16ToUtf8(Path);
    std::replace(S.begin(), S.end(), '\\', '/');
    return S;
}

std::u16string Unicode(const std::string& Path)
{
    return Utf8ToUtf16(Path);
}

bool LStat(const std::string& Path, struct stat& St)
{
    // lstat describes a link itself, where stat, used by IsFolder, describes what the link points
    // to.
    return lstat(Path.c_str(), &St) == 0;
}

bool IsFolder(const std::string& Path)
{
    struct stat St;
    return stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// A folder's entries other than "." and "..", in the order the system gives them; Link tells
// a symbolic link (never followed into).
struct TEntry {
    std::string Name;
    // Comes from lstat, so a link to a folder has Folder false and Link true.
    bool Folder;
    bool Link;
};

std::vector<TEntry> ReadFolder(const std::string& Folder)
{
    std::vector<TEntry> Entries;
    // Folder must be empty, meaning the current folder, or end in "/", because names are appended
    // to it directly below. A folder that cannot be opened looks the same as an empty one.
    DIR* D = opendir(Folder.empty() ? "." : Folder.c_str());
    if (!D)
        return Entries;
    while (dirent* E = readdir(D)) {
        const std::string Name = E->d_name;
        if (Name == "." || Name == "..")
            continue;
        struct stat St;
        // An entry deleted between readdir and this call is left out.
        if (!LStat(Folder + Name, St))
            continue;
        Entries.push_back({Name, S_ISDIR(St.st_mode), S_ISLNK(St.st_mode)});
    }
    closedir(D);
    return Entries;
}

std::string FolderWithSlash(const std::u16string& Folder)
{
    std::string F = Native(Folder);
    // An empty folder stays empty: a "/" here would turn the current folder into the root.
    if (!F.empty() && F.back() != '/')
        F += '/';
    return F;
}

std::string UpperAscii(std::string S)
{
    // Bytes of 0x80 and above are left alone, so UTF-8 sequences stay intact and non-ASCII letters
    // keep their case.
    for (char& C : S)
        if (C >= 'a' && C <= 'z')
            C = char(C - 'a' + 'A');
    return S;
}

// "Take_7" -> ("Take", 7); "Take_" -> ("Take", 0); "Take" -> ("Take", 1).
void SplitNumberSuffix(const std::u16string& Name, std::u16string& Base, int64_t& N)
{
    // At most 18 digits are read as a number, which fits int64_t; a longer run counts as part of
    // the name. No digits at all pass the test too, since all_of is true for an empty range, and
    // this is how "Take_" gets 0.
    const size_t Bar = Name.rfind(u'_');
    if (Bar != std::u16string::npos && Name.size() - Bar - 1 <= 18 &&
        std::all_of(Name.begin() + std::ptrdiff_t(Bar) + 1, Name.end(), [](char16_t C) { return C >= u'0' && C <= u'9'; })) {
        Base = Name.substr(0, Bar);
        N = 0;
        for (size_t I = Bar + 1; I < Name.size(); ++I)
            N = N * 10 + (Name[I] - u'0');
        return;
    }
    Base = Name;
    N = 1;
}

std::u16string Number(int64_t N)
{
    return Unicode(std::to_string(N));
}

std::u16string MakeUniquePath(const std::u16string& Path, bool (*Exists)(const std::u16string&))
{
    if (!Exists(Path))
        return Path;
    // For "a/Take_7.wav" the name starts at 2 and the dot is at 8, so Base is "a/Take", N is 7,
    // Ext is ".wav" and the first candidate is "a/Take_8.wav". A plain "Take.wav" starts from 1
    // and first tries "Take_2.wav".
    size_t NameStart = Path.find_last_of(u"/\\");
    NameStart = NameStart == std::u16string::npos ? 0 : NameStart + 1;
    // A dot in a folder name is no extension: in "v1.2/Take" the dot is at 2, before the name at
    // 5, so the number goes to the end of the path.
    size_t Dot = Path.rfind(u'.');
    if (Dot == std::u16string::npos || Dot < NameStart)
        Dot = Path.size();
    std::u16string Base;
    int64_t N;
    SplitNumberSuffix(Path.substr(0, Dot), Base, N);
    const std::u16string Ext = Path.substr(Dot);
    std::u16string Candidate;
    do
        Candidate = Base + u"_" + Number(++N) + Ext;
    while (Exists(Candidate));
    return Candidate;
}

bool DirExistsNoLink(const std::u16string& Path)
{
    return DirExists(Path);
}

// Percent-encoding of a path for the trash's info file.
std::string PercentEncodePath(const std::string& Path)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string Out;
    // unsigned char keeps C >> 4 within 0 to 15 for bytes of 0x80 and above. A space (0x20)
    // becomes "%20", and "é", two bytes in UTF-8, becomes "%C3%A9".
    for (unsigned char C : Path) {
        if (isalnum(C) || C == '/' || C == '-' || C == '_' || C == '.' || C == '~')
            Out += char(C);
        else {
            Out += '%';
            Out += Hex[C >> 4];
            Out += Hex[C & 15];
        }
    }
    return Out;
}

std::string AbsolutePath(const std::string& Path)
{
    // Parts such as ".." are kept as they are, and when the current folder cannot be read the
    // relative path comes back unchanged.
    if (!Path.empty() && Path[0] == '/')
        return Path;
    char Cwd[4096];
    return getcwd(Cwd, sizeof Cwd) ? std::string(Cwd) + "/" + Path : Path;
}

bool HasAllowedExtension(const std::string& Name, const std::vector<std::string>& Upper)
{
    // Upper holds extensions in upper case with their dot, as in ".WAV", and an empty list accepts
    // each name. The last dot counts, so "a.tar.gz" is tested as ".GZ".
    if (Upper.empty())
        return true;
    const size_t Dot = Name.rfind('.');
    if (Dot == std::string::npos)
        return false;
    const std::string Ext = UpperAscii(Name.substr(Dot));
    return std::find(Upper.begin(), Upper.end(), Ext) != Upper.end();
}

// Returns true when a file matched; with lfTestOnly it stops at the first.
bool ListInto(const std::string& Folder, const std::string& Relative, const std::vector<std::string>& Exts,
              TStringList& List, uint32_t Options)
{
    bool Found = false;
    for (const TEntry& E : ReadFolder(Folder)) {
        if (E.Folder) {
            // The call stands left of ||, so a sub-folder is still listed after an earlier match
            // has set Found.
            if ((Options & lfRecursive) && !E.Link)
                Found = ListInto(Folder + E.Name + "/", Relative + E.Name + "/", Exts, List, Options) || Found;
            continue;
        }
        // The hidden-file rule applies to files; a recursive listing still enters folders whose
        // names start with a dot.
        if ((E.Name[0] == '.' && !(Options & lfIncludeHidden)) || !HasAllowedExtension(E.Name, Exts))
            continue;
        struct stat St;
        // stat follows links, so a link to a regular file is listed, while a link to a folder,
        // which gets this far because its Folder is false, is dropped.
        if (stat((Folder + E.Name).c_str(), &St) != 0 || !S_ISREG(St.st_mode))
            continue;
        Found = true;
        if (Options & lfTestOnly)
            return true;
        std::string Name = E.Name;
        // A name without a dot stays whole, because rfind then gives npos and substr takes
        // everything.
        if (Options & lfNoExtension)
            Name = Name.substr(0, Name.rfind('.'));
        List.Add(Unicode((Options & lfRelativeNames) ? Relative + Name : Folder + Name));
    }
    return Found;
}

void DeleteContents(const std::string& Folder, bool Recursive)
{
    // ReadFolder has finished and closed the folder before the first deletion, so removing entries
    // cannot disturb the reading.
    for (const TEntry& E : ReadFolder(Folder)) {
        const std::string Path = Folder + E.Name;
        if (E.Folder && !E.Link) {
            if (Recursive) {
                DeleteContents(Path + "/", true);
                // By now the sub-folder should be empty; if something in it could not be deleted,
                // rmdir fails and the folder stays.
                rmdir(Path.c_str());
            }
            continue;
        }
        // A link (also one to a folder) goes, never what it points to.
        if (unlink(Path.c_str()) != 0) {
            chmod(Path.c_str(), 0644);
            unlink(Path.c_str());
        }
    }
}

std::u16string FindRecursive(const std::u16string& FileName, const std::string& Folder,
                             const std::function<bool()>& Stop, int32_t Bitness, bool& Stopped)
{
    // Stop is asked once per folder entered. The flag is shared by reference through the recursion
    // and, once set, stays set, so the outer levels stop as well.
    Stopped = (Stop && Stop()) || Stopped;
    const std::u16string Candidate = Unicode(Folder) + FileName;
    // Bitness 0 takes either kind, 2 wants IsExecutable64Bit to be true, and another value wants
    // it to be false.
    auto Accepts = [&](const std::u16string& P) { return Bitness == 0 || IsExecutable64Bit(P) == (Bitness == 2); };
    // A plugin bundle is a folder that counts as one file.
    const bool Exists = SafeFileExists(Candidate) || !VST3BundleLibrary(Candidate).empty();
    if (Exists && Accepts(Candidate))
        return Candidate;
    // The folder's own candidate was tried first, so a match near the top wins over one deeper
    // down in the same branch.
    for (const TEntry& E : ReadFolder(Folder)) {
        if (!E.Folder || E.Link)
            continue;
        // A stop request still lets the current folder's candidate be tested above, but no further
        // sub-folder is entered.
        if (Stopped)
            break;
        std::u16string Found = FindRecursive(FileName, Folder + E.Name + "/", Stop, Bitness, Stopped);
        if (!Found.empty())
            return Accepts(Found) ? Found : std::u16string();
    }
    return {};
}

const char16_t* const ReservedNames[] = {u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2", u"COM3", u"COM4",
                                         u"COM5", u"COM6", u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3",
                                         u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9"};

const std::u16string ClassesKey = u"\\Software\\Classes\\";

void WriteDefaultValue(HKEY Root, const std::u16string& Key, const std::u16string& Value)
{
    TRegistry R;
    R.SetRootKey(Root);
    // The empty value name stands for the key's default value. The key is made when missing; if it
    // cannot be opened, nothing is written and the caller is not told.
    if (R.OpenKey(Key, true))
        R.WriteString(u"", Value);
}

std::u16string ReadDefaultValue(const std::u16string& Key)
{
    TRegistry R(KEY_READ);
    R.SetRootKey(HKEY_CURRENT_USER);
    // A missing key, a missing value and a failed read all give an empty string, so callers cannot
    // tell them from a value that is empty.
    if (!R.OpenKeyReadOnly(Key) || !R.ValueExists(u""))
        return {};
    try {
        return R.ReadString(u"");
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

std::string DesktopExecQuote(const std::string& S)
{
    // In a desktop entry's Exec line "%" starts a field code, so a literal one is doubled, while
    // the quoting characters get a backslash. For example a$b 50% becomes "a\$b 50%%", quotes
    // included.
    std::string Out = "\"";
    for (char C : S) {
        if (C == '"' || C == '`' || C == '$' || C == '\\')
            Out += '\\';
        if (C == '%')
            Out += '%';
        Out += C;
    }
    return Out + "\"";
}

int64_t GetFileSizeByName(const std::u16string& Path)
{
    // The file is opened for reading, so one that this process may not read gives 0, just like a
    // missing or an empty one.
    const int Fd = ::open(Native(Path).c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return 0;
    struct stat St;
    const bool Ok = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
    ::close(Fd);
    return Ok ? int64_t(St.st_size) : 0;
}

bool SafeFileExists(const std::u16string& Path)
{
    struct stat St;
    // What is not a folder counts as a file, devices included. Links are followed, so a link whose
    // target is gone does not exist here.
    return !Path.empty() && stat(Native(Path).c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

bool IsRealDirName(const std::u16string& Name)
{
    return Name != u"." && Name != u"..";
}

bool RecycleFile(const std::u16string& Path)
{
    std::string Source = Native(Path);
    // With a trailing "/" lstat would follow a link to its target, and the name taken after the
    // last "/" would be empty. A lone "/" is kept.
    while (Source.size() > 1 && Source.back() == '/')
        Source.pop_back();
    struct stat St;
    if (Source.empty() || !LStat(Source, St))
        return false;
    Source = AbsolutePath(Source);
    const std::u16string DataHome = GetSpecialFolderPath(CSIDL_LOCAL_APPDATA);
    // The data folder must come back with its trailing separator, since "Trash/" is appended
    // directly.
    const std::string Trash = Native(DataHome) + "Trash/";
    if (!ForceDirs(Unicode(Trash + "files")) || !ForceDirs(Unicode(Trash + "info")))
        return false;
    const std::string Name = Source.substr(Source.rfind('/') + 1);
    // The info file is claimed first (O_EXCL), so two deletions never take the same name.
    std::string TrashName, InfoPath;
    int Fd = -1;
    for (int N = 1; Fd < 0 && N < 10000; ++N) {
        // If "a.wav" is taken in the trash, the next tries are "a.wav.2", "a.wav.3" and so on, up
        // to 9999.
        TrashName = N == 1 ? Name : Name + "." + std::to_string(N);
        InfoPath = Trash + "info/" + TrashName + ".trashinfo";
        Fd = open(InfoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Another name helps only when this one exists; for other errors, such as a full disk,
        // further tries would fail too.
        if (Fd < 0 && errno != EEXIST)
            return false;
    }
    if (Fd < 0)
        return false;
    char When[32];
    const time_t Now = time(nullptr);
    tm Local;
    localtime_r(&Now, &Local);
    strftime(When, sizeof When, "%Y-%m-%dT%H:%M:%S", &Local);
    const std::string Info = "[Trash Info]\nPath=" + PercentEncodePath(Source) + "\nDeletionDate=" + When + "\n";
    const bool Written = write(Fd, Info.data(), Info.size()) == ssize_t(Info.size());
    close(Fd);
    // rename cannot cross file systems, so a file on another volume ends here: it stays in place,
    // and its info file is removed so that no entry without a file is left.
    if (!Written || rename(Source.c_str(), (Trash + "files/" + TrashName).c_str()) != 0) {
        unlink(InfoPath.c_str());
        return false;
    }
    return true;
}

std::u16string FindFileRecursive(const std::u16string& FileName, const std::u16string& Folder,
                                 const std::function<bool()>& Stop, int32_t Bitness)
{
    bool Stopped = false;
    return FindRecursive(FileName, FolderWithSlash(Folder), Stop, Bitness, Stopped);
}

std::u16string MakeUniqueNameInList(const std::u16string& Name, const TStringList& List)
{
    // Compares exactly, including case, unlike a lookup by file name extension in this unit.
    auto Holds = [&](const std::u16string& S) {
        for (int32_t I = 0; I < List.Count(); ++I)
            if (List.Strings(I) == S)
                return true;
        return false;
    };
    if (!Holds(Name))
        return Name;
    std::u16string Base;
    int64_t N;
    // The whole name is numbered, with no regard to an extension. With "Mix" and "Mix_2" in the
    // list, "Mix" gives N = 1, "Mix_2" is refused and "Mix_3" is returned.
    SplitNumberSuffix(Name, Base, N);
    std::u16string Candidate;
    do
        Candidate = Base + u"_" + Number(++N);
    while (Holds(Candidate));
    return Candidate;
}

std::u16string MakeUniqueFileName(const std::u16string& Path)
{
    return MakeUniquePath(Path, SafeFileExists);
}

std::u16string MakeUniqueDirName(const std::u16string& Path)
{
    return MakeUniquePath(Path, DirExistsNoLink);
}

std::u16string SanitizeFileName(const std::u16string& Name)
{
    std::u16string S = Name.substr(0, 259);
    // Control characters and the separators, wildcards and quotes that file names may not hold
    // become "_", so "a/b?. " turns into "a_b_. " and, after the trimming below, "a_b_".
    for (char16_t& C : S)
        if (C < u' ' || std::u16string_view(u"\\/:*?\"<>|").find(C) != std::u16string_view::npos)
            C = u'_';
    // Trailing dots and blanks make names the file systems of other desktops refuse.
    while (!S.empty() && (S.back() == u'.' || S.back() == u' '))
        S.pop_back();
    // A name made up of dots and blanks, such as "...", has nothing left by now.
    if (S.empty())
        S = u"_";
    const std::u16string Upper = UpperCase(S);
    // The whole name is compared without regard to case, so "aux" is replaced while "auxiliary"
    // passes.
    for (const char16_t* Reserved : ReservedNames)
        if (Upper == Reserved)
            return u"Forbidden filename";
    return S.substr(0, 130);
}

void AddTrailingBackslashA(std::string& Path)
{
    // An empty path stays empty, as adding "/" would make it the root folder.
    if (!Path.empty() && Path.back() != '/' && Path.back() != '\\')
        Path += '/';
}

void AddTrailingBackslash(std::u16string& Path)
{
    AddBackslash(Path);
}

void RemoveTrailingBackslash(std::u16string& Path)
{
    // Takes off a single separator, so "a//" becomes "a/" and "/" becomes empty.
    if (!Path.empty() && IsDelimiter(Path.back()))
        Path.pop_back();
}

bool MakeDirs(const std::u16string& Path)
{
    return ForceDirs(Path);
}

std::u16string NewGUIDString()
{
    uint8_t B[16];
    size_t Got = 0;
    // getrandom may be interrupted or deliver fewer bytes than asked, so the loop goes on from
    // Got. On another error the shared generator fills all 16 bytes anew.
    while (Got < sizeof B) {
        const ssize_t N = getrandom(B + Got, sizeof B - Got, 0);
        if (N > 0) {
            Got += size_t(N);
        } else if (errno != EINTR) {
            for (uint8_t& X : B)
                X = uint8_t(GlobalRandom().val32());
            break;
        }
    }
    // Marks the bytes as a random (version 4) GUID of the standard variant: a B[6] of 0xAB becomes
    // 0x4B, and a B[8] of 0xFF becomes 0xBF.
    B[6] = uint8_t((B[6] & 0x0F) | 0x40);
    B[8] = uint8_t((B[8] & 0x3F) | 0x80);
    char S[40];
    snprintf(S, sizeof S, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", B[0], B[1], B[2],
             B[3], B[4], B[5], B[6], B[7], B[8], B[9], B[10], B[11], B[12], B[13], B[14], B[15]);
    return Unicode(S);
}

std::u16string GUIDToString(const TGUID& G)
{
    // The text takes 38 characters and the closing zero, so 40 bytes are enough.
    char S[40];
    snprintf(S, sizeof S, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(G.D1), unsigned(G.D2),
             unsigned(G.D3), G.D4[0], G.D4[1], G.D4[2], G.D4[3], G.D4[4], G.D4[5], G.D4[6], G.D4[7]);
    return Unicode(S);
}

bool TryStringToGUID(std::u16string_view Text, TGUID& G)
{
    // Digits of the 16 bytes in text order, by position in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    if (Text.size() != 38 || Text[0] != u'{' || Text[37] != u'}')
        return false;
    // The bytes are gathered here first, so G is untouched when the text turns out to be
    // malformed.
    uint8_t B[16];
    size_t Pos = 1;
    for (int I = 0; I < 16; ++I) {
        // The hyphens fall between bytes, so the check before each pair is enough. 32 digits and 4
        // hyphens starting at 1 end at 36, just before the closing brace at 37.
        if (Pos == 9 || Pos == 14 || Pos == 19 || Pos == 24) {
            if (Text[Pos] != u'-')
                return false;
            ++Pos;
        }
        int V = 0;
        for (int K = 0; K < 2; ++K) {
            const char16_t C = Text[Pos++];
            const int D = C >= u'0' && C <= u'9' ? C - u'0'
                        : C >= u'a' && C <= u'f' ? C - u'a' + 10
                        : C >= u'A' && C <= u'F' ? C - u'A' + 10 : -1;
            if (D < 0)
                return false;
            V = V * 16 + D;
        }
        B[I] = uint8_t(V);
    }
    // Put together by shifts, so the result does not depend on the machine's byte order:
    // "12345678" gives D1 = 0x12345678, which GUIDToString prints the same way.
    G.D1 = uint32_t(B[0]) << 24 | uint32_t(B[1]) << 16 | uint32_t(B[2]) << 8 | B[3];
    G.D2 = uint16_t(B[4] << 8 | B[5]);
    G.D3 = uint16_t(B[6] << 8 | B[7]);
    std::copy(B + 8, B + 16, G.D4);
    return true;
}

void ShowCreateFileError(const std::u16string& Path)
{
    const size_t Slash = Path.find_last_of(u"/\\");
    const std::u16string Name = Slash == std::u16string::npos ? Path : Path.substr(Slash + 1);
    HintMessageBox(u"Error|Couldn't create the " + Name + u" file.\rPlease check that no other application is currently using it.",
                   MB_ICONERROR);
}

bool ListFilesInFolder(const std::u16string& Folder, const std::vector<std::u16string>& Extensions,
                       TStringList& List, uint32_t Options)
{
    std::vector<std::string> Exts;
    // HasAllowedExtension raises the case of the file's extension alone, so the wanted ones must
    // be in upper case already.
    for (const std::u16string& E : Extensions)
        Exts.push_back(UpperAscii(Utf16ToUtf8(E)));
    // Matches are added to what List already holds; it is not cleared.
    return ListInto(FolderWithSlash(Folder), "", Exts, List, Options);
}

std::u16string PickFileInFolder(const std::u16string& Folder, const std::vector<std::u16string>& Extensions,
                                uint32_t Options, double Position)
{
    TStringList List;
    // lfTestOnly is masked out because it would return at a match without adding it, leaving
    // nothing to pick from.
    ListFilesInFolder(Folder, Extensions, List, Options & ~lfTestOnly);
    const int32_t Count = List.Count();
    if (Count == 0)
        return {};
    // With 4 files, 0.5 gives index 2, and 1.0 gives 4, which is brought down to 3. The inner min
    // works on doubles, so a huge Position is cut before the conversion to int32_t could overflow.
    // A negative Position picks at random.
    const int32_t Index = Position >= 0 ? std::min(int32_t(std::min(Position * Count, double(Count))), Count - 1)
                                        : GlobalRandom().Random(Count);
    return List.Strings(Index);
}

std::u16string FindFirstMatchingFile(const std::u16string& Pattern)
{
    const std::string P = Native(Pattern);
    const size_t Slash = P.rfind('/');
    const std::string Folder = Slash == std::string::npos ? "" : P.substr(0, Slash + 1);
    const std::string Mask = P.substr(Slash == std::string::npos ? 0 : Slash + 1);
    // The first match in the system's own order is returned, which need not be alphabetical.
    // Wildcards work in the name part alone, ignoring case, and hidden files are skipped.
    for (const TEntry& E : ReadFolder(Folder)) {
        struct stat St;
        if (!E.Folder && E.Name[0] != '.' && stat((Folder + E.Name).c_str(), &St) == 0 && S_ISREG(St.st_mode) &&
            fnmatch(Mask.c_str(), E.Name.c_str(), FNM_CASEFOLD) == 0)
            return Unicode(Folder + E.Name);
    }
    return {};
}

void DeleteDirContents(const std::u16string& Folder, bool Recursive)
{
    if (Folder.empty())
        return;
    // A share root (\\server\share\) and the root folder are never emptied.
    std::u16string F = Folder;
    // The share test below relies on a closing separator, so a share root written without one is
    // recognised too.
    AddTrailingBackslash(F);
    // In "\\srv\music\" the separator after the server is at 5 and the one after the share at 11,
    // the last character, so this is the share itself and nothing is deleted. "\\srv\" has no
    // share part and is refused as well.
    if (F.size() >= 2 && IsDelimiter(F[0]) && IsDelimiter(F[1])) {
        const size_t Server = F.find_first_of(u"/\\", 2);
        const size_t Share = Server == std::u16string::npos ? Server : F.find_first_of(u"/\\", Server + 1);
        if (Share == std::u16string::npos || Share == F.size() - 1)
            return;
    }
    const std::string Path = FolderWithSlash(F);
    // A path of nothing but slashes is the root folder.
    if (Path.find_first_not_of('/') == std::string::npos || !IsFolder(Path))
        return;
    DeleteContents(Path, Recursive);
}

void DeleteDirTree(const std::u16string& Folder)
{
    // Without its trailing slashes a link to a folder is seen as the link; with one, lstat would
    // look at the target.
    std::string Path = Native(Folder);
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    struct stat St;
    // A link to a folder goes, never what it points to.
    if (LStat(Path, St) && S_ISLNK(St.st_mode)) {
        unlink(Path.c_str());
        return;
    }
    DeleteDirContents(Folder, true);
    // rmdir removes only an empty folder, so one that DeleteDirContents refused to empty, or could
    // not empty fully, stays.
    if (LStat(Path, St) && S_ISDIR(St.st_mode))
        rmdir(Path.c_str());
}

std::u16string GetTempFolder()
{
    return Unicode(GetTempPath());
}

std::u16string GetShellFolderPath(int32_t CSIDL)
{
    const std::u16string Folder = GetSpecialFolderPath(CSIDL);
    return Folder.empty() ? GetTempFolder() : Folder;
}

std::u16string GetShellFolderFromRegistry(const std::u16string& Name)
{
    {
        // The user's registry entry goes first. When it is missing or cannot be read as a string,
        // the table below decides, and a name in neither gives an empty string, which the callers
        // here take as a reason to do nothing.
        TRegistry R(KEY_READ);
        R.SetRootKey(HKEY_CURRENT_USER);
        if (R.OpenKeyReadOnly(u"\\Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders") &&
            R.ValueExists(Name)) {
            try {
                return R.ReadString(Name);
            } catch (const std::exception&) {
            }
        }
    }
    struct TKnown {
        const char16_t* Name;
        int32_t CSIDL;
    };
    static const TKnown Known[] = {{u"DESKTOP", CSIDL_DESKTOPDIRECTORY}, {u"PERSONAL", CSIDL_PERSONAL},
                                   {u"APPDATA", CSIDL_APPDATA},          {u"PROGRAMS", CSIDL_PROGRAMS},
                                   {u"START MENU", CSIDL_STARTMENU},     {u"MY MUSIC", CSIDL_MYMUSIC}};
    const std::u16string Upper = UpperCase(Name);
    for (const TKnown& K : Known)
        if (Upper == K.Name) {
            std::u16string F = GetSpecialFolderPath(K.CSIDL);
            // Here the separator is taken off; CreateShortcut and ClearShellSubFolder put one on
            // before appending a sub-folder.
            RemoveTrailingBackslash(F);
            return F;
        }
    return {};
}

void CreateShortcut(const std::u16string& Target, const std::u16string& LinkName, const std::u16string& Arguments,
                    const std::u16string& ShellFolderName, const std::u16string& SubFolder)
{
    std::u16string Folder = GetShellFolderFromRegistry(ShellFolderName);
    if (Folder.empty())
        return;
    AddTrailingBackslash(Folder);
    Folder += SubFolder;
    if (!ForceDirs(Folder))
        return;
    AddTrailingBackslash(Folder);
    std::u16string Link = LinkName;
    // The extension of LinkName is replaced, so "Manual.txt" shows as "Manual" and is stored as
    // "Manual.desktop".
    const size_t Dot = Link.rfind(u'.');
    const std::u16string Shown = Dot == std::u16string::npos ? Link : Link.substr(0, Dot);
    const std::string TargetPath = Native(Target);
    // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so WorkDir is empty and FileName
    // below is the whole path.
    const std::string WorkDir = TargetPath.substr(0, TargetPath.rfind('/') + 1);
    // A document (help, notes, a web link: a file with an extension that is no program) opens
    // in the desktop's program for it.
    const std::string FileName = TargetPath.substr(TargetPath.rfind('/') + 1);
    const bool Document = FileName.find('.') != std::string::npos && access(TargetPath.c_str(), X_OK) != 0;
    std::string Exec = (Document ? "xdg-open " : "") + DesktopExecQuote(TargetPath);
    // Arguments go in unquoted, so that several of them stay separate; a caller has to quote one
    // that holds blanks.
    if (!Arguments.empty())
        Exec += " " + Utf16ToUtf8(Arguments);
    std::ofstream F(Native(Folder + Shown + u".desktop"), std::ios::trunc);
    F << "[Desktop Entry]\nType=Application\nName=" << Utf16ToUtf8(Shown) << "\nExec=" << Exec
      << "\nPath=" << WorkDir << "\n";
}

void CreateShortcutForFile(const std::u16string& Target, const std::u16string& Arguments,
                           const std::u16string& ShellFolderName, const std::u16string& SubFolder)
{
    const size_t Slash = Target.find_last_of(u"/\\");
    CreateShortcut(Target, Slash == std::u16string::npos ? Target : Target.substr(Slash + 1), Arguments,
                   ShellFolderName, SubFolder);
}

void ClearShellSubFolder(const std::u16string& ShellFolderName, const std::u16string& SubFolder)
{
    // An empty sub-folder would make the path below the shell folder itself, and its whole
    // contents would be deleted.
    if (SubFolder.empty())
        return;
    std::u16string Folder = GetShellFolderFromRegistry(ShellFolderName);
    if (Folder.empty())
        return;
    AddTrailingBackslash(Folder);
    DeleteDirContents(Folder + SubFolder + u"/", true);
}

bool ShowFileProperties(void*, const std::u16string&)
{
    return false;
}

void RegisterFileAssociation(const std::u16string& Extension, const std::u16string& ProgramPath,
                             const std::u16string& TypeName, const std::u16string& Description, bool Quote)
{
    // The extension's key names a type, and the type's key holds the description and the open
    // command. GetAssociationCommand follows the same two steps back.
    WriteDefaultValue(HKEY_CURRENT_USER, ClassesKey + Extension, TypeName);
    WriteDefaultValue(HKEY_CURRENT_USER, ClassesKey + TypeName, Description);
    // IsAssociatedWith compares with the quoted form, so an association made with Quote false is
    // not recognised for the same unquoted ProgramPath.
    const std::u16string Command = Quote ? u"\"" + ProgramPath + u"\"" : ProgramPath;
    WriteDefaultValue(HKEY_CURRENT_USER, ClassesKey + TypeName + u"\\shell\\open\\command", Command + u" \"%1\"");
}

std::u16string GetAssociationCommand(const std::u16string& Extension)
{
    const std::u16string TypeName = ReadDefaultValue(ClassesKey + Extension);
    return TypeName.empty() ? std::u16string() : ReadDefaultValue(ClassesKey + TypeName + u"\\shell\\open\\command");
}

void UnregisterFileAssociation(const std::u16string& Extension)
{
    TRegistry R;
    R.SetRootKey(HKEY_CURRENT_USER);
    // The key is not created when missing. Only the link from the extension to its type is
    // removed; the type's description and command stay.
    if (R.OpenKey(ClassesKey + Extension, false))
        R.DeleteValue(u"");
}

bool IsAssociatedWith(const std::u16string& Extension, const std::u16string& ProgramPath)
{
    return UpperCase(GetAssociationCommand(Extension)) == UpperCase(u"\"" + ProgramPath + u"\" \"%1\"");
}

void RegisterShellVerb(const std::u16string& Name, const std::u16string& Verb, const std::u16string& Caption,
                       const std::u16string& Command)
{
    // An extension is turned into a type key, so ".mid" becomes "mid_auto_file"; a name without
    // the leading dot is used as it is.
    const std::u16string Key = !Name.empty() && Name[0] == u'.' ? Name.substr(1) + u"_auto_file" : Name;
    // With no verb given, the caption serves both as the key name and as the text shown.
    const std::u16string V = Verb.empty() ? Caption : Verb;
    WriteDefaultValue(HKEY_CLASSES_ROOT, u"\\" + Key + u"\\shell\\" + V, Caption);
    WriteDefaultValue(HKEY_CLASSES_ROOT, u"\\" + Key + u"\\shell\\" + V + u"\\command\\", Command);
}
