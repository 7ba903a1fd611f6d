/*
 * Turns Windows library names into Linux files and loads them with dlopen. LoadSharedDLL asks
 * ResolveSharedDLLPath for a path, which maps the name through LinuxLibraryName and looks in the
 * shared folder, then the engine folder. EngineFolder and SharedDLLFolder read the registry on
 * first use and keep both results in one static TFolders, so ProgramFolder has to be set before
 * that if it is to serve as the fallback.
 */
#include "Units/base/QVLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "Units/base/ProgramPaths.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/FloatState.h"

namespace {

const std::u16string PathsKey = u"Software\\Quorvane\\Shared\\Paths";

bool IsPathDelimiter(char16_t C) { return C == u'/' || C == u'\\'; }

// Paths from the registry may use either delimiter; ours use "/".
std::u16string Normalised(std::u16string Path)
{
    for (auto& C : Path)
        if (C == u'\\') C = u'/';
    return Path;
}

// Keeps the trailing delimiter, which FileNameOf and the path joins rely on: "a/b.dll" gives "a/",
// and a bare "b.dll" gives an empty folder.
std::u16string FolderOf(const std::u16string& Path)
{
    size_t I = Path.size();
    while (I > 0 && !IsPathDelimiter(Path[I - 1]))
        --I;
    return Path.substr(0, I);
}

std::u16string FileNameOf(const std::u16string& Path) { return Path.substr(FolderOf(Path).size()); }

// The first non-empty value under the current user, then under the machine.
std::u16string ReadPathsValue(const std::u16string& Name, REGSAM MachineView)
{
    // MachineView picks the registry view for the machine key only; the user's key is opened with
    // no view flag.
    const struct { HKEY Root; REGSAM View; } Places[] = {{HKEY_CURRENT_USER, 0}, {HKEY_LOCAL_MACHINE, MachineView}};
    for (const auto& P : Places) {
        TRegistry R(KEY_READ | P.View);
        R.SetRootKey(P.Root);
        try {
            if (R.OpenKeyReadOnly(PathsKey)) {
                const std::u16string V = R.ReadString(Name);
                if (!V.empty())
                    return V;
            }
        } catch (const ERegistryException&) {
            // a value of another type counts as missing
        }
    }
    return {};
}

struct TFolders {
    std::u16string Engine, Shared;
};

TFolders& Folders()
{
    static TFolders F;
    return F;
}

std::once_flag FoldersFixed;

void FixFoldersOnce()
{
    // Threads that arrive during the first call wait until both folders are set.
    std::call_once(FoldersFixed, [] { InitSharedDLLFolders(); });
}

bool FileExists(const std::u16string& Path)
{
    std::error_code E;
    // The error_code form returns false instead of throwing when the path cannot be examined.
    return std::filesystem::is_regular_file(std::filesystem::path(Utf16ToUtf8(Path)), E);
}

} // namespace

void AddBackslash(std::u16string& Path)
{
    if (!Path.empty() && !IsPathDelimiter(Path.back()))
        Path += u'/';
}

std::u16string GetEngineDLLPath()
{
    const std::u16string Value = ReadPathsValue(u"Velvona engine", 0);
    if (Value.empty())
        return {};
    // Only the folder of the registry value counts. Its file name is replaced, so "C:\VN\old.dll"
    // becomes "C:/VN/libVNEngine_x64.so".
    return Normalised(FolderOf(Value)) + LinuxLibraryName(u"VNEngine_x64.dll");
}

std::u16string GetEngineFolder()
{
    std::u16string Folder = FolderOf(GetEngineDLLPath());
    // An empty path stays empty here, which InitSharedDLLFolders takes as its cue to fall back.
    AddBackslash(Folder);
    return Folder;
}

std::u16string GetSharedDLLsFolder()
{
    std::u16string Folder = Normalised(ReadPathsValue(u"Shared DLLs", KEY_WOW64_32KEY));
    AddBackslash(Folder);
    return Folder;
}

void InitSharedDLLFolders()
{
    auto& F = Folders();
    F.Engine = GetEngineFolder();
    // Before the set-up has written where the engine lives: the program's own folder.
    if (F.Engine.empty())
        F.Engine = ProgramFolder;
    // Comes after the engine folder is settled, as that is the fallback.
    F.Shared = GetSharedDLLsFolder();
    if (F.Shared.empty())
        F.Shared = F.Engine;
}

const std::u16string& EngineFolder()
{
    FixFoldersOnce();
    return Folders().Engine;
}

const std::u16string& SharedDLLFolder()
{
    FixFoldersOnce();
    return Folders().Shared;
}

std::u16string LinuxLibraryName(const std::u16string& DLLName)
{
    // The maker's codec, stretch and vector libraries are our platform layers, all in one library;
    // WavPack is the system's own library.
    static const struct { const char16_t* Windows; const char16_t* Linux; } Table[] = {
        {u"dsp_ipp", u"libvnplatform.so"},     {u"ornelle", u"libvnplatform.so"},
        {u"elastique", u"libvnplatform.so"},   {u"lameenc", u"libvnplatform.so"},
        {u"oggio", u"libvnplatform.so"},       {u"wavpackdll", u"libwavpack.so.1"},
        {u"vnengine", u"libVNEngine_x64.so"},  {u"brivoplug", u"libBrivoPlug_x64.so"},
        {u"speaker", u"libspeaker_x64.so"},    {u"drappo_sc", u"libDrappo_SC.so"},
    };
    std::u16string Stem = DLLName;
    // Programs have no extension here; the main one is the host program.
    if (LowerCase(Stem).ends_with(u".exe")) {
        Stem.resize(Stem.size() - 4);
        return LowerCase(Stem) == u"vn" ? u"velvona" : Stem;
    }
    if (LowerCase(Stem).ends_with(u".dll"))
        Stem.resize(Stem.size() - 4);
    // Base serves the table lookup only, so case and the "_x64" ending do not matter there. A name
    // not listed keeps both: "Foo_x64.dll" becomes "libFoo_x64.so".
    std::u16string Base = LowerCase(Stem);
    if (Base.ends_with(u"_x64"))
        Base.resize(Base.size() - 4);
    for (const auto& T : Table)
        if (Base == T.Windows)
            return T.Linux;
    return u"lib" + Stem + u".so";
}

// ByName drops any folder from Name and forces the "_x64" form: "sub/ornelle" becomes
// "ornelle_x64.dll". Without it the folder stays and is looked up below the shared and engine
// folders.
std::u16string ResolveSharedDLLPath(const std::u16string& Name, bool ByName)
{
    std::u16string DLLName = Name;
    if (FileNameOf(DLLName).find(u'.') == std::u16string::npos)
        DLLName += u".dll";
    if (ByName) {
        if (!LowerCase(DLLName).ends_with(u"_x64.dll")) {
            // A dot surely exists, since ".dll" was added to names without one; whatever follows
            // the last dot is replaced.
            const size_t Dot = DLLName.rfind(u'.');
            DLLName = DLLName.substr(0, Dot) + u"_x64.dll";
        }
        DLLName = FileNameOf(DLLName);
    }
    const std::u16string File = Normalised(FolderOf(DLLName)) + LinuxLibraryName(FileNameOf(DLLName));
    for (const std::u16string* Folder : {&SharedDLLFolder(), &EngineFolder()})
        if (!Folder->empty() && FileExists(*Folder + File))
            return *Folder + File;
    // dlopen searches the system's library paths only for a name without a slash; with one it
    // takes the text as a path.
    return File;
}

void* LoadSharedDLL(const std::u16string& Name, bool ByName)
{
    const std::string Path = Utf16ToUtf8(ResolveSharedDLLPath(Name, ByName));
    // Declared before dlopen, because the library's initialisers run inside that call and may
    // change the floating-point state.
    const TKeepFloatState Keep;
    // RTLD_NOW makes a library with unresolved functions fail here, not at a later call.
    // RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    return dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void FreeSharedDLL(void* Handle)
{
    if (Handle)
        dlclose(Handle);
}

// Handle must not be null: glibc takes a null handle as RTLD_DEFAULT and searches the program's
// global symbols.
void* FindEntry(void* Handle, const char* Name) { return dlsym(Handle, Name); }
