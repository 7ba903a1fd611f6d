#pragma once
// The project backups of the program folder, newest first, as the start-up lists them.
#include <cstdint>
#include <string>

class TStringList;

// The file's last-write time in local time as a packed DOS date-time (two-second steps);
// -1 when it cannot be read or lies outside the DOS range.
int64_t FileDOSDateTime(const std::u16string& FileName);
// -1 when the file at Index1 is newer than the one at Index2, 1 when older, 0 when of the same
// age or when either age cannot be read.
int32_t SortBackupsNewestFirst(const TStringList& List, int32_t Index1, int32_t Index2);
// Every file of Folder (no sub-folders), sorted by SortBackupsNewestFirst.
void ListBackupFiles(const std::u16string& Folder, TStringList& List);
