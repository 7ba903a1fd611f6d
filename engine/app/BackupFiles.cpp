/*
 * Orders a folder's files by age: each last-write time is packed into one number, so that
 * comparing two numbers compares two dates.
 */
#include "engine/app/BackupFiles.h"

#include <sys/stat.h>

#include <ctime>

#include "Units/base/FileFolderTools.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"

int64_t FileDOSDateTime(const std::u16string& FileName)
{
    struct stat Info {};
    if (stat(Utf16ToUtf8(FileName).c_str(), &Info) != 0)
        return -1;
    std::tm Local{};
    if (!localtime_r(&Info.st_mtime, &Local))
        return -1;
    const int64_t Year = Local.tm_year + 1900 - 1980;
    // Seven bits hold the year: 1980 to 2107.
    if (Year < 0 || Year > 127)
        return -1;
    // 5 March 2024, 14:30:21 packs 44, 3, 5, 14, 30 and 10, the largest unit in the highest bits.
    // From 2044 on the value needs bit 31; 64 bits keep it positive and apart from -1.
    return Year << 25 | int64_t(Local.tm_mon + 1) << 21 | int64_t(Local.tm_mday) << 16 | int64_t(Local.tm_hour) << 11 |
           int64_t(Local.tm_min) << 5 | int64_t(Local.tm_sec / 2);
}

int32_t SortBackupsNewestFirst(const TStringList& List, int32_t Index1, int32_t Index2)
{
    const int64_t Age1 = FileDOSDateTime(List.Strings(Index1));
    const int64_t Age2 = FileDOSDateTime(List.Strings(Index2));
    if (Age1 < 0 || Age2 < 0 || Age1 == Age2)
        return 0;
    return Age1 > Age2 ? -1 : 1;
}

void ListBackupFiles(const std::u16string& Folder, TStringList& List)
{
    ListFilesInFolder(Folder, {}, List, 0);
    // An insertion sort: an unreadable file compares equal to every other, which a sort that
    // relies on a strict order would not survive.
    for (int32_t I = 1; I < List.Count(); ++I)
        for (int32_t J = I; J > 0 && SortBackupsNewestFirst(List, J - 1, J) > 0; --J) {
            // Copied first, because the next call overwrites position J.
            const std::u16string Moved = List.Strings(J);
            List.PutString(J, List.Strings(J - 1));
            List.PutString(J - 1, Moved);
        }
}
