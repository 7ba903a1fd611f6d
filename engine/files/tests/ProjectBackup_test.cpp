// The backup folder's names and the list of backups the program keeps.
#include "engine/files/ProjectBackup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Units/base/ProgramPaths.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"
#include "testing/PermissionOverride.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The returned clock holds its own copies of Hour and Minute, so it stays usable after this
// function has returned. The other fields of the tm are zero.
std::function<std::tm()> BackupTestClock(int Hour, int Minute)
{
    return [=] {
        std::tm Local{};
        Local.tm_hour = Hour;
        Local.tm_min = Minute;
        return Local;
    };
}

// Members are built in declaration order: Temp must come first, since Folder takes its path, and
// both must be in place before the constructor body asks for BackupFolder(). The destructor body
// runs before the members go, so the installed pointer to List is dropped while List still exists.
struct TBackupTestRig {
    TBackupTestRig() { fs::create_directories(Utf16ToUtf8(BackupFolder())); }
    ~TBackupTestRig() { InstallBackupList(nullptr); }
    std::u16string Touch(const std::u16string& Path)
    {
        std::ofstream(Utf16ToUtf8(Path)) << "b";
        return Path;
    }
    vntest::TTempFolder Temp;
    vntest::TScopedOverride<std::u16string> Folder{ProgramFolder, Utf8ToUtf16(Temp.Slashed())};
    vntest::TScopedOverride<std::function<std::tm()>> Clock{BackupLocalTime, BackupTestClock(9, 41)};
    TStringList List;
};

} // namespace

TEST(ProjectBackup, NamesCarryKindAndTimeAndNeverClash)
{
    TBackupTestRig Rig;
    const std::u16string Backup = BackupFolder();
    EXPECT_EQ(GetBackupFileName(u"Untitled.vnp", BackupKindAutosaved), Backup + u"Untitled (autosaved at 9h41).vnp");
    Rig.Touch(Backup + u"Untitled (autosaved at 9h41).vnp");
    EXPECT_EQ(GetBackupFileName(u"/any/where/Untitled.vnp", BackupKindAutosaved),
              Backup + u"Untitled (autosaved at 9h41)_2.vnp");
    // 14 and 5 must come out as 14h05: minutes are padded to two digits, while the hour above
    // stays 9, not 09. The extension follows the source file, here .zip.
    BackupLocalTime = BackupTestClock(14, 5);
    EXPECT_EQ(GetBackupFileName(u"/songs/Дождь.zip", BackupKindOverwritten), Backup + u"Дождь (overwritten at 14h05).zip");
}

TEST(ProjectBackup, ListKeepsTheNewestTwentyAndRevertsToTheNewestProject)
{
    TBackupTestRig Rig;
    InstallBackupList(&Rig.List);
    EXPECT_EQ(GetLastBackupProject(), u"");
    for (int32_t I = 0; I < BackupHistoryLength; ++I)
        Rig.List.Add(Rig.Touch(BackupFolder() + u"old" + Utf8ToUtf16(std::to_string(I)) + u".vnp"));
    // Index 0 is the newest entry, so the last index holds the one to be pushed out. It has to be
    // read before AddBackupFile shifts the list.
    const std::u16string Oldest = Rig.List.Strings(BackupHistoryLength - 1);
    const std::u16string Newest = Rig.Touch(BackupFolder() + u"new.zip");
    AddBackupFile(Newest);
    ASSERT_EQ(Rig.List.Count(), BackupHistoryLength);
    EXPECT_EQ(Rig.List.Strings(0), Newest);
    EXPECT_FALSE(fs::exists(Utf16ToUtf8(Oldest)));
    // new.zip is at index 0 but is passed over, so the answer is the next entry, a .vnp.
    EXPECT_EQ(GetLastBackupProject(), BackupFolder() + u"old0.vnp");

    // A file that will not go stays on disk but leaves the list; one already gone is no error.
    const std::u16string Kept = Rig.List.Strings(BackupHistoryLength - 1);
    fs::remove(Utf16ToUtf8(Rig.List.Strings(BackupHistoryLength - 2)));
    // Without write permission on the folder, no file in it can be deleted. The first add below
    // pushes out Kept, whose deletion fails; the second pushes out the file already removed above.
    fs::permissions(Utf16ToUtf8(BackupFolder()), fs::perms::owner_read | fs::perms::owner_exec);
    WithoutPermissionOverride([&] {
        AddBackupFile(u"a.vnp");
        AddBackupFile(u"b.vnp");
    });
    fs::permissions(Utf16ToUtf8(BackupFolder()), fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(Utf16ToUtf8(Kept)));
    EXPECT_EQ(Rig.List.Count(), BackupHistoryLength);
    for (int32_t I = 0; I < Rig.List.Count(); ++I)
        EXPECT_NE(Rig.List.Strings(I), Kept);
    EXPECT_EQ(GetLastBackupProject(), u"b.vnp");
}

TEST(ProjectBackup, CopiesTheOldFileBeforeItIsOverwritten)
{
    TBackupTestRig Rig;
    InstallBackupList(&Rig.List);
    BackupLocalTime = BackupTestClock(14, 5);
    const std::u16string Song = Rig.Touch(Rig.Temp.Path16("song.vnp"));
    ASSERT_TRUE(BackupBeforeOverwrite(Song));
    ASSERT_EQ(Rig.List.Count(), 1);
    EXPECT_EQ(Rig.List.Strings(0), BackupFolder() + u"song (overwritten at 14h05).vnp");
    EXPECT_TRUE(fs::exists(Utf16ToUtf8(Song)));
    // A source that does not exist gives false and adds no entry.
    EXPECT_FALSE(BackupBeforeOverwrite(Rig.Temp.Path16("gone.vnp")));
    EXPECT_EQ(Rig.List.Count(), 1);
}
