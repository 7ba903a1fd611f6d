/*
 * Copies a project into the backup folder before it is overwritten and keeps a bounded list of
 * such copies. BackupBeforeOverwrite picks a name, writes the copy and hands it to AddBackupFile,
 * which drops the oldest entries and puts the new one first. The functions here reach the list
 * through BackupList, so an installed list takes the place of the private one for all of them.
 */
#include "engine/files/ProjectBackup.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace fs = std::filesystem;

namespace {

std::tm SystemLocalTime()
{
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    return Local;
}

TStringList OwnBackupList;
// Not null: InstallBackupList(nullptr) brings the private list back. An installed list is not
// owned here and must outlive its use.
TStringList* InstalledBackupList = &OwnBackupList;

} // namespace

std::function<std::tm()> BackupLocalTime = SystemLocalTime;
std::function<void(const std::u16string&)> BackupFolderChanged = [](const std::u16string&) {};

std::u16string BackupFolder() { return ProgramFolder + u"Data/Backup/"; }

std::u16string GetBackupFileName(const std::u16string& FileName, const std::u16string& Kind)
{
    const std::tm Local = BackupLocalTime();
    char Stamp[16];
    std::snprintf(Stamp, sizeof Stamp, "%dh%02d", Local.tm_hour, Local.tm_min);
    return MakeUniqueFileName(BackupFolder() + ExtractFileNameNoExt(FileName) + u" (" + Kind + u" at " + Utf8ToUtf16(Stamp) + u")" + ExtractFileExt(FileName));
}

void InstallBackupList(TStringList* List) { InstalledBackupList = List ? List : &OwnBackupList; }

TStringList& BackupList() { return *InstalledBackupList; }

void AddBackupFile(const std::u16string& Path)
{
    TStringList& List = BackupList();
    // Room is made before the insert: with 20 entries the last one goes, and the insert brings 19
    // back to 20.
    while (List.Count() >= BackupHistoryLength) {
        const fs::path Oldest = Utf16ToUtf8(List.Strings(List.Count() - 1));
        std::error_code Ignored;
        // remove also returns false for a file already gone, so only one still on disk gets write
        // permission and a second try.
        if (!fs::remove(Oldest, Ignored) && fs::exists(Oldest, Ignored)) {
            fs::permissions(Oldest, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, Ignored);
            fs::remove(Oldest, Ignored);
        }
        List.Delete(List.Count() - 1);
    }
    List.Insert(0, Path);
    BackupFolderChanged(ExtractFilePath(Path));
}

std::u16string GetLastBackupProject()
{
    const TStringList& List = BackupList();
    for (int32_t I = 0; I < List.Count(); ++I)
        if (UpperCase(ExtractFileExt(List.Strings(I))) == u".VNP")
            return List.Strings(I);
    return {};
}

bool BackupBeforeOverwrite(const std::u16string& FileName)
{
    // Without a program folder the backup path would be relative to the current directory.
    if (ProgramFolder.empty())
        return false;
    std::ifstream In(Utf16ToUtf8(FileName), std::ios::binary);
    if (!In)
        return false;
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (In.bad())
        return false;
    std::error_code Error;
    fs::create_directories(Utf16ToUtf8(BackupFolder()), Error);
    const std::u16string Copy = GetBackupFileName(FileName, BackupKindOverwritten);
    if (Error || !SaveFileThroughTemp(Utf16ToUtf8(Copy), Bytes.data(), Bytes.size()))
        return false;
    // Listed only after the save has succeeded, because listing can delete an older backup.
    AddBackupFile(Copy);
    return true;
}
