/*
 * Finds the user's folders from environment variables and user-dirs.dirs, drives the task-bar
 * progress through an installable backend, and sets environment variables. A folder request goes
 * from the number through FolderOf to a UTF-8 path, which gets its trailing slash and UTF-16 form
 * at the end. The progress calls share one lazily made task-bar list, so a maker has to be
 * installed before they have a visible effect.
 */
#include "Units/base/SpecialFolders.h"

#include <cstdlib>
#include <fstream>

#include "platform/win/CodePage.h"

namespace {

std::string WithSlash(std::string Path)
{
    // Empty stays empty: turning it into "/" would make a missing folder look like the root.
    if (!Path.empty() && Path.back() != '/')
        Path += '/';
    return Path;
}

std::string Home()
{
    const char* H = getenv("HOME");
    return H && *H ? H : "/";
}

// An XDG base folder: the variable when it holds an absolute path, else HOME + Fallback.
std::string BaseFolder(const char* Variable, const char* Fallback)
{
    const char* V = getenv(Variable);
    if (V && V[0] == '/')
        return V;
    return WithSlash(Home()) + Fallback;
}

// A user folder (XDG_DOCUMENTS_DIR and the like): the variable, else the line of
// user-dirs.dirs, else Fallback under HOME ("" for HOME itself).
std::string UserFolder(const std::string& Key, const char* Fallback)
{
    if (const char* V = getenv(Key.c_str()); V && V[0] == '/')
        return V;
    std::ifstream F(WithSlash(BaseFolder("XDG_CONFIG_HOME", ".config")) + "user-dirs.dirs");
    for (std::string Line; std::getline(F, Line);) {
        // The key must start the line and be followed directly by "=", so comment lines and longer
        // names do not match.
        if (Line.compare(0, Key.size() + 1, Key + "=") != 0)
            continue;
        std::string Value = Line.substr(Key.size() + 1);
        if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
            Value = Value.substr(1, Value.size() - 2);
        // With HOME as /home/u, the line XDG_MUSIC_DIR="$HOME/Music" loses its quotes above and
        // becomes /home/u/Music here.
        if (Value.compare(0, 5, "$HOME") == 0)
            Value = Home() + Value.substr(5);
        // A relative or empty value is passed over and the search goes on, so a later line for the
        // same key can still count.
        if (!Value.empty() && Value[0] == '/')
            return Value;
    }
    return WithSlash(Home()) + Fallback;
}

std::string FirstDataDir()
{
    const char* V = getenv("XDG_DATA_DIRS");
    std::string Dirs = V && *V ? V : "/usr/local/share/:/usr/share/";
    // For ":data:/srv/share" the empty entry and the relative "data" are skipped and "/srv/share"
    // is returned. After the last entry Start is one past the size, which ends the loop.
    for (size_t Start = 0; Start <= Dirs.size();) {
        size_t End = Dirs.find(':', Start);
        if (End == std::string::npos)
            End = Dirs.size();
        const std::string Dir = Dirs.substr(Start, End - Start);
        if (!Dir.empty() && Dir[0] == '/')
            return Dir;
        Start = End + 1;
    }
    return "/usr/local/share/";
}

std::string FolderOf(int32_t CSIDL)
{
    switch (CSIDL) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return UserFolder("XDG_DESKTOP_DIR", "Desktop");
    case CSIDL_PERSONAL: return UserFolder("XDG_DOCUMENTS_DIR", "");
    case CSIDL_MYMUSIC: return UserFolder("XDG_MUSIC_DIR", "");
    case CSIDL_TEMPLATES: return UserFolder("XDG_TEMPLATES_DIR", "");
    case CSIDL_COMMON_DOCUMENTS: return UserFolder("XDG_PUBLICSHARE_DIR", "");
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: return BaseFolder("XDG_DATA_HOME", ".local/share");
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU: return WithSlash(BaseFolder("XDG_DATA_HOME", ".local/share")) + "applications";
    case CSIDL_FONTS: return WithSlash(BaseFolder("XDG_DATA_HOME", ".local/share")) + "fonts";
    case CSIDL_COMMON_APPDATA: return FirstDataDir();
    case CSIDL_PROGRAM_FILES:
    case CSIDL_PROGRAM_FILESX86: return "/opt";
    case CSIDL_PROGRAM_FILES_COMMON:
    case CSIDL_PROGRAM_FILES_COMMONX86: return "/usr/local/lib";
    default: return {};
    }
}

// Tried is kept apart from List so that a failed attempt, which leaves List null, is remembered as
// well.
struct TTaskbar {
    std::function<std::unique_ptr<TTaskbarList>()> Maker;
    std::unique_ptr<TTaskbarList> List;
    bool Tried = false;
};

TTaskbar& Taskbar()
{
    static TTaskbar T;
    return T;
}

// Strips spaces and every code unit below them, such as tabs and line ends, from both ends; text
// made of nothing else becomes empty.
std::u16string TrimmedText(const std::u16string& S)
{
    size_t B = 0, E = S.size();
    while (B < E && S[B] <= u' ')
        ++B;
    while (E > B && S[E - 1] <= u' ')
        --E;
    return S.substr(B, E - B);
}

} // namespace

std::u16string GetSpecialFolderPath(int32_t CSIDL)
{
    const std::string Folder = FolderOf(CSIDL);
    return Folder.empty() ? std::u16string() : Utf8ToUtf16(WithSlash(Folder));
}

std::u16string GetMyDocumentsFolder()
{
    return GetSpecialFolderPath(CSIDL_PERSONAL);
}

std::u16string GetAppDataFolder()
{
    return GetSpecialFolderPath(CSIDL_APPDATA);
}

std::u16string GetCommonAppDataFolder()
{
    return GetSpecialFolderPath(CSIDL_COMMON_APPDATA);
}

void SetTaskbarListMaker(std::function<std::unique_ptr<TTaskbarList>()> Maker)
{
    // The old maker's list goes first, and clearing Tried lets the new maker have its own attempt.
    DoneTaskbarList();
    Taskbar().Maker = std::move(Maker);
}

bool InitTaskbarList()
{
    TTaskbar& T = Taskbar();
    // True is returned just by the call that makes the list; false can therefore also mean that it
    // already exists.
    if (T.Tried || T.List)
        return false;
    // Set before the maker runs, so a maker that yields nothing is not called again on each
    // progress update.
    T.Tried = true;
    if (!T.Maker)
        return false;
    T.List = T.Maker();
    if (T.List && !T.List->Init())
        T.List.reset();
    return T.List != nullptr;
}

void DoneTaskbarList()
{
    Taskbar().List.reset();
    Taskbar().Tried = false;
}

void SetTaskbarProgressState(HWND Window, uint32_t Flags)
{
    // The result is ignored because it is false for an existing list too; the pointer below
    // decides.
    InitTaskbarList();
    if (TTaskbarList* L = Taskbar().List.get(); L && L->HasProgress())
        L->SetProgressState(Window, Flags);
}

void SetTaskbarProgressValue(HWND Window, int64_t Completed, int64_t Total)
{
    InitTaskbarList();
    // The range test comes before the casts, as a negative count would turn into a huge unsigned
    // one.
    if (TTaskbarList* L = Taskbar().List.get(); L && L->HasProgress() && Completed >= 0 && Completed <= Total)
        L->SetProgressValue(Window, uint64_t(Completed), uint64_t(Total));
}

bool SetEnvVar(const std::u16string& Name, const std::u16string& Value)
{
    const std::u16string N = TrimmedText(Name);
    if (N.empty())
        return false;
    // The 1 lets setenv replace an existing value. An empty Value leaves the variable set to empty
    // text instead of removing it.
    return setenv(Utf16ToUtf8(N).c_str(), Utf16ToUtf8(TrimmedText(Value)).c_str(), 1) == 0;
}
