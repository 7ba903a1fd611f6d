// The browser's description files: each key read without regard to case, and every value that
// does not parse or lies outside its range leaving that field at its default.
#include "Units/host/FileNodeInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

namespace {

std::string DescribeInfo(const TFileNodeInfo& I)
{
    return Utf16ToUtf8(I.Tip) + "|" + Utf16ToUtf8(I.Preview) + "|" + Utf16ToUtf8(I.Bitmap) + "|" +
           std::to_string(I.IconIndex) + "|" + std::to_string(I.ColIndex) + "|" + std::to_string(I.Color) + "|" +
           std::to_string(I.HeightOfs) + "|" + std::to_string(I.SortGroup) + "|" + std::to_string(I.SortBy) + "|" +
           (I.Visible ? "1" : "0");
}

struct TKeyCase {
    const char* Text;
    const char* Expected; // Describe's result
};

const TKeyCase KeyCases[] = {
    {"", "|||-1|-1|-1|0|0|0|1"},
    {"Tip=Warm pad\r\nPreview=pad.ogg\r\nBitmap=pad.png", "Warm pad|pad.ogg|pad.png|-1|-1|-1|0|0|0|1"},
    {"TIP=a\nbitMAP=b.png\rPREVIEW=c.wav", "a|c.wav|b.png|-1|-1|-1|0|0|0|1"},
    {"iconindex=48\r\ncolor=$40B6F6\r\ntip=VST / 64 bit", "VST / 64 bit|||48|-1|4241142|0|0|0|1"},
    {"ColIndex=3\nHeightOfs=-12\nSortGroup=2\nSortBy=1\nVisible=0", "|||-1|3|-1|-12|2|1|0"},
    // A tip keeps its blanks and "=" signs; numbers may be padded.
    {"Tip= a = b \nIconIndex= 7 ", " a = b |||7|-1|-1|0|0|0|1"},
    // Missing values, comments and lines without "=" change nothing.
    {"Tip=\nBitmap=\n'Tip=hidden\nTip\n=x\nIconIndex=", "|||-1|-1|-1|0|0|0|1"},
    // Out of range or not numbers: the defaults stay.
    {"IconIndex=-5\nColIndex=65536\nColor=$1000000\nHeightOfs=5000\nSortGroup=99999999999\nSortBy=x\nVisible=2",
     "|||-1|-1|-1|0|0|0|1"},
    {"Color=-1\nIconIndex=1e3\nHeightOfs=$", "|||-1|-1|-1|0|0|0|1"},
    // A later line overrides an earlier one; unknown keys are ignored.
    {"Tip=one\r\nps_name=Synth\r\nTip=two\r\nVisible=1", "two|||-1|-1|-1|0|0|0|1"},
};

} // namespace

TEST(FileNodeInfoKeys, EachCaseReadsAsTheTableSays)
{
    for (const TKeyCase& C : KeyCases) {
        TFileNodeInfo Info;
        ParseFileNodeInfo(Utf8ToUtf16(C.Text), Info);
        EXPECT_EQ(DescribeInfo(Info), C.Expected) << C.Text;
    }
}

TEST(FileNodeInfoFiles, TheDescriptionBesideAFileIsItsNfoInAnyCase)
{
    vntest::TTempFolder T;
    std::ofstream(T.Path("Bass.NFO"), std::ios::binary) << "Bitmap=Bass.png\r\nTip=Deep";
    TFileNodeInfo Info;
    ASSERT_TRUE(ReadFileNodeInfo(T.Path16("Bass.bst"), Info));
    EXPECT_EQ(Info.Bitmap, u"Bass.png");
    ASSERT_TRUE(ReadFileNodeInfo(T.Path16("Bass.nfo"), Info));
    EXPECT_EQ(Info.Tip, u"Deep");
    EXPECT_EQ(FileNodeInfoName(u"/a/Kick.wav"), u"/a/Kick.nfo");
    EXPECT_EQ(FileNodeInfoName(u"/a/Kick.Nfo"), u"/a/Kick.Nfo");
}

TEST(FileNodeInfoFiles, AMissingOrOversizedFileReadsAsDefaults)
{
    vntest::TTempFolder T;
    TFileNodeInfo Info;
    Info.Tip = u"stale";
    EXPECT_FALSE(ReadFileNodeInfo(T.Path16("None.bst"), Info));
    EXPECT_EQ(DescribeInfo(Info), DescribeInfo(TFileNodeInfo()));
    {
        std::ofstream Big(T.Path("Big.nfo"), std::ios::binary);
        Big << "Tip=big\r\n" << std::string((1 << 20), 'x');
    }
    EXPECT_FALSE(ReadFileNodeInfo(T.Path16("Big.bst"), Info));
    EXPECT_EQ(Info.Tip, u"");
    std::filesystem::create_directory(T.Path("Folder.nfo"));
    EXPECT_FALSE(ReadFileNodeInfo(T.Path16("Folder.bst"), Info));
}
