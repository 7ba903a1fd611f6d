/*
 * Checks how version texts are split into numbers, shortened and looked up in files. The file test
 * builds a small file with a marked version block and reads it back by key; the last checks ask
 * for the version of the running program.
 */
#include "Units/base/VersionFunc.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/win/CodePage.h"

TEST(VersionFunc, NumbersAndShortTexts)
{
    // Each number takes 16 bits, the first one lowest: 12 | 1 << 16 | 3 << 32.
    const uint64_t W = VersionStrToWords(u"12.1.3");
    EXPECT_EQ(W & 0xFFFF, 12u);
    EXPECT_EQ((W >> 16) & 0xFFFF, 1u);
    EXPECT_EQ((W >> 32) & 0xFFFF, 3u);
    EXPECT_EQ(W >> 48, 0u);
    EXPECT_EQ(VersionStrToWords(u"1.x.3.4"), 1u | 3ull << 32 | 4ull << 48); // a non-number is 0
    EXPECT_EQ(VersionStrToWords(u""), 0u);

    const struct { std::u16string In, Short, Three; int32_t Build; } Cases[] = {
        {u"12.1.3", u"12.1.3", u"12.1.3", 0},
        {u"12.1", u"12.1", u"12.1.0", 0},
        {u"12.1.0.7", u"12.1.0.7", u"12.1.0", 7},
        {u"12.1.0.0", u"12.1", u"12.1.0", 0},
        {u"3", u"3.0", u"3.0.0", 0},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(VersionToShortStr(C.In), C.Short) << Utf16ToUtf8(C.In);
        // Starts at -1 to show that a missing build number is written as 0.
        int32_t Build = -1;
        EXPECT_EQ(VersionToStr3(C.In, Build), C.Three);
        EXPECT_EQ(Build, C.Build);
    }
    EXPECT_EQ(GetMajorVersion(u"12.5"), 12);
}

TEST(VersionFunc, VersionTextsOfFiles)
{
    const auto File = std::filesystem::temp_directory_path() / ("version-" + std::to_string(getpid()));
    // A marker with no texts after it comes first, as a file may hold one by chance.
    const char Block[] = "\x7f" "ELF junk VNVERSIONINFO\x01\0\0"
                         "VNVERSIONINFO\x01" "CompanyName\0Quorvane\0FileVersion\0" "12, 1, 3, 0\0";
    // The length is given because the block holds null bytes, at which a plain conversion would
    // stop. The literal is split so that letters and digits after an escape are not taken into it.
    const std::string Bytes(Block, sizeof Block);
    std::ofstream(File, std::ios::binary) << Bytes;
    const std::u16string Name = AnsiToUnicode(File.string());
    EXPECT_EQ(GetFileVersionString(Name, vkCompanyName), u"Quorvane");
    EXPECT_EQ(GetFileVersion(Name, 0), u"12, 1, 3, 0");
    EXPECT_EQ(GetFileVersion(Name, gfvShort | gfvNormalise), u"12.1.3");
    // A text the block lacks, key number 11 and a missing file all give an empty text.
    EXPECT_EQ(GetFileVersionString(Name, vkComments), u"");
    EXPECT_EQ(GetFileVersionString(Name, 11), u"");
    EXPECT_EQ(GetFileVersionString(u"/nonexistent", vkFileVersion), u"");
    std::filesystem::remove(File);

    EXPECT_EQ(GetModuleVersion(0), u"12.0.0.0"); // this program carries our own version texts
    EXPECT_EQ(GetModuleVersion(gfvShort), u"12.0");
}
