#pragma once
// The program's backup folder ("Data/Backup/"): copies of overwritten projects and autosaves,
// named after the file, the kind and the time ("song (overwritten at 14h05).vnp"), and the
// list of them the program keeps, newest first, at most 20 long.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class TStringList;

constexpr int32_t BackupHistoryLength = 20;
constexpr char16_t BackupKindOverwritten[] = u"overwritten", BackupKindAutosaved[] = u"autosaved";

std::u16string BackupFolder();
// The local time the names are stamped with; tests set their own.
extern std::function<std::tm()> BackupLocalTime;
// A free name in the backup folder: the stem + " (" + Kind + " at 9h41)" + the extension,
// "_2", "_3" … before the extension when taken.
std::u16string GetBackupFileName(const std::u16string& FileName, const std::u16string& Kind);
// The list AddBackupFile keeps: the program installs its settings' list; without one, a list
// of this process's own.
void InstallBackupList(TStringList* List);
TStringList& BackupList();
// Told the folder of each backup AddBackupFile lists, so that the browser shows the new file;
// the program installs it (nothing happens without).
extern std::function<void(const std::u16string& Folder)> BackupFolderChanged;
// Puts Path at the front, after deleting the oldest files beyond 19 (silently: a file that
// cannot go stays on disk but leaves the list), then tells BackupFolderChanged.
void AddBackupFile(const std::u16string& Path);
// The newest ".vnp" of the list, or empty.
std::u16string GetLastBackupProject();
// Copies the file into the backup folder as "overwritten" and lists the copy. False when no
// copy could be made; the file itself is never touched.
bool BackupBeforeOverwrite(const std::u16string& FileName);
