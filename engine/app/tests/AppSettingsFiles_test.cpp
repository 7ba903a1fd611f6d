// The settings' file helpers: the wallpaper by language, the backups' order, the display
// scaling written for the family's programs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <fstream>

#include "Units/base/QuickRegIniFile.h"
#include "engine/app/BackupFiles.h"
#include "engine/app/DefaultWallpaper.h"
#include "engine/app/DisplayScalingSettings.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace {

// A file of the given local time of day on 1 June 2020.
std::u16string FileAt(const std::string& Folder, const char* Name, int Hour, int Second)
{
    const std::string Path = Folder + "/" + Name;
    std::ofstream(Path) << Name;
    std::tm Local{};
    // tm_year counts from 1900 and tm_mon from 0, so 120 and 5 mean June 2020.
    Local.tm_year = 120;
    Local.tm_mon = 5;
    Local.tm_mday = 1;
    Local.tm_hour = Hour;
    Local.tm_sec = Second;
    // A negative value lets mktime work out whether daylight saving applies, so the hour stays the
    // local one asked for.
    Local.tm_isdst = -1;
    // Access and modification time get the same value; the first mktime normalizes Local in place,
    // which does not change the second result.
    const utimbuf Times{std::mktime(&Local), std::mktime(&Local)};
    utime(Path.c_str(), &Times);
    return Utf8ToUtf16(Path);
}

} // namespace

TEST(DefaultWallpaper, TheMascotForTheLanguagesItWasDrawnFor)
{
    // Each row gives the three variables and the language ID expected. LC_ALL wins over
    // LC_MESSAGES, which wins over LANG, and an empty LC_ALL is passed over: "", "ko_KR", "C"
    // gives 0412. Languages outside the list, such as fr_CA, and no language at all fall back to
    // 0409.
    const struct {
        const char* All;
        const char* Messages;
        const char* Lang;
        const char16_t* ID;
    } Cases[] = {
        {nullptr, nullptr, "zh_HK.UTF-8", u"0C04"}, {nullptr, nullptr, "zh_CN.UTF-8", u"0804"},
        {nullptr, nullptr, "zh_SG", u"1004"},       {nullptr, nullptr, "zh_TW.UTF-8", u"0404"},
        {nullptr, nullptr, "fr_FR.UTF-8", u"040C"}, {nullptr, nullptr, "ja_JP.UTF-8", u"0411"},
        {nullptr, nullptr, "ko_KR.UTF-8", u"0412"}, {nullptr, nullptr, "ms_MY", u"043E"},
        {nullptr, nullptr, "th_TH.UTF-8", u"041E"}, {nullptr, nullptr, "fr_CA.UTF-8", u"0409"},
        {nullptr, nullptr, "C", u"0409"},           {nullptr, nullptr, nullptr, u"0409"},
        {"ja_JP.UTF-8", "de_DE", "C", u"0411"},     {"", "ko_KR", "C", u"0412"},
    };
    for (const auto& C : Cases) {
        vntest::TScopedEnv All("LC_ALL", C.All), Messages("LC_MESSAGES", C.Messages), Lang("LANG", C.Lang);
        EXPECT_EQ(UserLanguageID(), C.ID) << (C.Lang ? C.Lang : "(none)");
    }
    EXPECT_EQ(DefaultWallpaperForLanguage(u"0411"), u"Wallpapers/Mascot.png");
    EXPECT_EQ(DefaultWallpaperForLanguage(u"040C"), u"Wallpapers/Mascot.png");
    EXPECT_EQ(DefaultWallpaperForLanguage(u"0409"), u"Wallpapers/VELVONA dark.png");
}

// One second apart is one DOS step: those compare equal, as does a file that cannot be read.
TEST(BackupFiles, NewestFirstWithEqualAgesAndUnreadableFilesEqual)
{
    vntest::TTempFolder Temp;
    TStringList List;
    List.Add(FileAt(Temp.Folder, "old", 8, 0));
    List.Add(FileAt(Temp.Folder, "new", 20, 0));
    List.Add(FileAt(Temp.Folder, "new2", 20, 1));
    List.Add(Utf8ToUtf16(Temp.Folder) + u"/missing");
    // A negative result puts the first index ahead: 20:00 comes before 08:00.
    EXPECT_EQ(SortBackupsNewestFirst(List, 1, 0), -1);
    EXPECT_EQ(SortBackupsNewestFirst(List, 0, 1), 1);
    // DOS times store seconds halved, so 0 and 1 both become 0.
    EXPECT_EQ(SortBackupsNewestFirst(List, 1, 2), 0);
    EXPECT_EQ(SortBackupsNewestFirst(List, 3, 0), 0);
    EXPECT_EQ(FileDOSDateTime(List.Strings(3)), -1);
    // The packed DOS date: years since 1980 from bit 25 (2020 gives 40), month from bit 21, day
    // from bit 16, hour from bit 11. Minutes and seconds are zero here.
    EXPECT_EQ(FileDOSDateTime(List.Strings(0)), (40LL << 25) | (6 << 21) | (1 << 16) | (8 << 11));

    // With "middle" added and "new2" gone the three ages differ, so just one order is right; "new"
    // and "new2" compare equal and would leave it open.
    FileAt(Temp.Folder, "middle", 12, 0);
    std::remove((Temp.Folder + "/new2").c_str());
    TStringList Backups;
    ListBackupFiles(Utf8ToUtf16(Temp.Folder), Backups);
    const char16_t* const Order[] = {u"/new", u"/middle", u"/old"};
    ASSERT_EQ(Backups.Count(), 3);
    for (int32_t I = 0; I < 3; ++I)
        EXPECT_TRUE(Backups.Strings(I).ends_with(Order[I])) << I;
}

TEST(DisplayScalingSettings, StepIndexesClampedAndTheRoundedValueIn96ths)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TDisplayScalingChoice Choice;
    // Main to Cursors are step indexes, not factors: 5 is written as 192. Steps out of range are
    // pulled in, so -3 gives 0 and 12 ends at 384, as 9 does. Rounded counts whole 96ths, 2 * 96 =
    // 192, and TruePPI is written as it stands.
    Choice.Main = 5;
    Choice.Popups = -3;
    Choice.Toolbars = 12;
    Choice.Cursors = 9;
    Choice.Rounded = 2;
    Choice.TruePPI = 110;
    Choice.ThickPixels = false;
    WriteDisplayScaling(Choice);
    TQuickRegIniFile User;
    const std::u16string Key = u"Software\\Quorvane\\Shared\\General";
    const struct {
        const char16_t* Name;
        int32_t Value;
    } Expected[] = {{u"Main PPI", 192},  {u"Popups PPI", 0},   {u"Toolbars PPI", 384}, {u"Cursors PPI", 384},
                    {u"Rounded PPI", 192}, {u"True PPI", 110}, {u"PPI flags", 0}};
    // The default of -1 tells a value that was not written from the zeros expected for "Popups
    // PPI" and "PPI flags".
    for (const auto& E : Expected)
        EXPECT_EQ(User.ReadInteger(Key, E.Name, -1), E.Value) << Utf16ToUtf8(E.Name);
}
