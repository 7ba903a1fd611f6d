/*
 * Turns stored file names into paths that exist now, and full paths back into portable names.
 * LocateDataFile expands the name and tries it as it stands, then looks for the bare file name in
 * the project folders, the last folder and finally the extra search folders. PackFilePath goes the
 * other way, replacing a known folder with its variable. Both rely on the shared DataFilePaths, so
 * InitPathAliases has to run before names that use the aliases are packed or expanded.
 */
#include "engine/channels/DataFileLocating.h"

#include <cstdlib>

#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QVLibrary.h"
#include "Units/base/SpecialFolders.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

TDataFilePaths DataFilePaths;

namespace {

bool IsPathDelimiter(char16_t C) { return C == u'/' || C == u'\\'; }

// Index just past the last delimiter, or 0 without one. "Kits\Kick.wav" gives 5, so FolderOf
// returns "Kits\" with its delimiter and NameOf returns "Kick.wav".
size_t FileNameStart(const std::u16string& Path)
{
    size_t I = Path.size();
    while (I > 0 && !IsPathDelimiter(Path[I - 1]))
        --I;
    return I;
}

std::u16string FolderOf(const std::u16string& Path) { return Path.substr(0, FileNameStart(Path)); }
std::u16string NameOf(const std::u16string& Path) { return Path.substr(FileNameStart(Path)); }

// Upper case with one kind of delimiter, for comparing folders.
std::u16string ComparableFolder(std::u16string_view Path)
{
    std::u16string S = UpperCase(Path);
    for (char16_t& C : S)
        if (C == u'\\')
            C = u'/';
    return S;
}

bool HasFolderPrefix(const std::u16string& Name, const std::u16string& Folder)
{
    // This compares characters, not path parts, so Folder should end in a delimiter; otherwise
    // "Data" would also match "Data2". An empty folder matches nothing.
    return !Folder.empty() && Name.size() >= Folder.size() &&
           ComparableFolder(std::u16string_view(Name).substr(0, Folder.size())) == ComparableFolder(Folder);
}

std::u16string EnvVar(const std::u16string& Name)
{
    const char* V = getenv(Utf16ToUtf8(Name).c_str());
    return V ? Utf8ToUtf16(V) : std::u16string();
}

std::u16string WithDelimiter(std::u16string Folder)
{
    AddBackslash(Folder);
    return Folder;
}

// The existing file the name means, in any letter case; empty when there is none.
std::u16string ExistingFile(const std::u16string& Name)
{
    const std::u16string Found = FindPathIgnoringCase(Name);
    return SafeFileExists(Found) ? Found : std::u16string();
}

void Log(const std::u16string& Line)
{
    if (DataFilePaths.Links)
        DataFilePaths.Links->DebugLog(Line);
}

std::u16string ReadSharedDataFolder()
{
    TRegistry R(KEY_READ);
    R.SetRootKey(HKEY_CURRENT_USER);
    try {
        // A missing key or value falls through to the empty string, and InitPathAliases then adds
        // no shared alias.
        if (R.OpenKeyReadOnly(u"Software\\Quorvane\\Shared\\Paths") && R.ValueExists(u"Shared Data"))
            return R.ReadString(u"Shared Data");
    } catch (const ERegistryException&) {
        // a value of another type counts as missing
    }
    return {};
}

} // namespace

void AddPathAlias(const std::u16string& Alias, const std::u16string& Folder)
{
    // The upper-case copy serves only for comparing. The environment variable keeps the folder's
    // own letters, which expansion puts back into names.
    DataFilePaths.Aliases.push_back({Alias, UpperCase(Folder)});
    SetEnvVar(Alias, Folder);
}

void InitPathAliases()
{
    // Clearing first keeps a second call from listing the aliases twice.
    DataFilePaths.Aliases.clear();
    AddPathAlias(u"VelvonaData", ProgramFolder + u"Data/");
    const std::u16string Shared = ReadSharedDataFolder();
    if (!Shared.empty())
        AddPathAlias(u"QVSharedData", WithDelimiter(Shared));
}

std::u16string ExpandEnvVars(const std::u16string& Name)
{
    std::u16string Result;
    size_t I = 0;
    while (I < Name.size()) {
        const size_t Open = Name.find(u'%', I);
        const size_t Close = Open == std::u16string::npos ? Open : Name.find(u'%', Open + 1);
        // Without a closing percent sign there is nothing left to expand, so the rest is copied as
        // it is.
        if (Close == std::u16string::npos) {
            Result.append(Name, I);
            break;
        }
        Result.append(Name, I, Open - I);
        // In "50%off%HOME%/a" the first pair encloses "off". If that is not set, "%off" is copied
        // and the scan resumes at the second percent sign, so HOME is still expanded. Inserted
        // values are not scanned again.
        const std::u16string Var = Name.substr(Open + 1, Close - Open - 1);
        const char* V = Var.empty() ? nullptr : getenv(Utf16ToUtf8(Var).c_str());
        if (V) {
            Result += Utf8ToUtf16(V);
            I = Close + 1;
        } else {
            // Not a variable: the second percent sign may open the next one.
            Result.append(Name, Open, Close - Open);
            I = Close;
        }
    }
    return Result;
}

std::u16string ExpandDataFileName(const std::u16string& FileName)
{
    std::u16string Name = FileName;
    // "\Kits\a.wav" becomes the program folder plus "Data/Kits\a.wav"; a double backslash marks a
    // server path and is left alone.
    if (Name.size() >= 1 && Name[0] == u'\\' && !(Name.size() >= 2 && Name[1] == u'\\'))
        Name = ProgramFolder + u"Data/" + Name.substr(1);
    return ExpandEnvVars(Name);
}

std::u16string PackFilePath(const std::u16string& FileName)
{
    // The first matching alias wins, in the order added. An alias folder added by InitPathAliases
    // ends in a delimiter, so none follows the closing percent sign, as in
    // "%VelvonaData%Kits/a.wav".
    for (const TPathAlias& A : DataFilePaths.Aliases)
        if (HasFolderPrefix(FileName, A.Folder))
            return u"%" + A.Alias + u"%" + FileName.substr(A.Folder.size());
    // The known folder of the user's own files.
    const std::u16string Home = WithDelimiter(EnvVar(u"HOME"));
    // A home folder that is only a delimiter would match every absolute path, so it is not used.
    if (Home.size() > 1 && HasFolderPrefix(FileName, Home))
        return u"%HOME%/" + FileName.substr(Home.size());
    return FileName;
}

bool IsBrowserSearchAborted()
{
    return DataFilePaths.Links && DataFilePaths.Links->SearchStopRequested();
}

bool LocateSearchStep()
{
    // The display advances before the stop request is read, so each step of a long search also
    // refreshes it.
    if (DataFilePaths.Links)
        DataFilePaths.Links->StepSearchProgress();
    if (!IsBrowserSearchAborted())
        return false;
    Log(u"Browser search aborted by user.");
    return true;
}

std::u16string LocateDataFile(const std::u16string& FileName)
{
    if (FileName.empty())
        return {};
    const std::u16string Expanded = ExpandDataFileName(FileName);
    // A direct hit returns before any progress is shown and leaves LastFolder unchanged.
    if (std::u16string Found = ExistingFile(Expanded); !Found.empty())
        return Found;

    TDataFilePaths& P = DataFilePaths;
    const std::u16string Name = NameOf(Expanded);
    if (P.Links)
        P.Links->ShowSearchProgress(u"Locating: " + LowerCase(Name));
    // Ends the progress display and remembers the result's folder for the next lookup. An empty
    // result therefore clears LastFolder too.
    auto Finish = [&](const std::u16string& Result) {
        P.LastFolder = FolderOf(Result);
        if (P.Links)
            P.Links->EndSearchProgress();
        return Result;
    };

    // The project's own folders come before the last folder, so a copy kept with the project is
    // preferred.
    for (const std::u16string* Folder : {&P.ProjectFolder, &P.ProjectDataFolder}) {
        if (Folder->empty())
            continue;
        if (std::u16string Found = ExistingFile(WithDelimiter(*Folder) + Name); !Found.empty())
            return Finish(Found);
    }
    const std::u16string LastCandidate = P.LastFolder.empty() ? Name : WithDelimiter(P.LastFolder) + Name;
    if (!P.LastFolder.empty()) {
        if (std::u16string Found = ExistingFile(LastCandidate); !Found.empty()) {
            if (P.Links)
                P.Links->EndSearchProgress();
            return Found;
        }
    }

    Log(u"File " + Name + u" could not be found in base folders, now starting a search in all extra folders");
    if (P.ExtraSearchFolders.empty())
        return Finish(LastCandidate);
    bool Aborted = false;
    // Once set, Aborted stays set and the links are not asked again. A key press reported only
    // once thus ends the whole search, not just the current folder.
    auto Stop = [&] { return Aborted = Aborted || LocateSearchStep(); };
    std::u16string Found;
    // Folders are searched in list order and the first hit ends the search, so the order decides
    // between files of the same name.
    for (const std::u16string& Folder : P.ExtraSearchFolders) {
        Found = FindFileRecursive(Name, Folder, Stop, 0);
        if (!Found.empty() || Aborted)
            break;
    }
    return Finish(Found);
}

std::u16string GetSystemDataPath(const std::u16string& Name)
{
    return ProgramFolder + u"Data/System/" + Name;
}
