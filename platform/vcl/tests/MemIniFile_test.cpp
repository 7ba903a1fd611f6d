/*
 * Checks that the in-memory INI reader ignores letter case, trims blanks, and answers with the
 * caller's default or false for what is not there.
 */
#include "platform/vcl/MemIniFile.h"

#include <fstream>
#include <gtest/gtest.h>

#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

TEST(MemIniFile, SectionsAndKeysIgnoreLetterCase)
{
    const TMemIniFile Ini = TMemIniFile::FromText(u"stray=1\r\n[Attack]\r\n Param = 1,2 \r\n; note\r\nformula=value*2\n"
                                                  u"[release]\nparam=\nnoequals\n");
    EXPECT_EQ(Ini.ReadString(u"ATTACK", u"param", u"-"), u"1,2");
    EXPECT_EQ(Ini.ReadString(u"attack", u"FORMULA", u"-"), u"value*2");
    // A key with nothing after its equals sign reads as empty, while a line without the sign is no
    // key and gives the default.
    EXPECT_EQ(Ini.ReadString(u"Release", u"param", u"-"), u"");
    EXPECT_EQ(Ini.ReadString(u"release", u"noequals", u"-"), u"-");
    EXPECT_EQ(Ini.ReadString(u"", u"stray", u"-"), u"-"); // keys before any section belong to none
    EXPECT_EQ(Ini.ReadString(u"missing", u"param", u"dflt"), u"dflt");
    EXPECT_TRUE(Ini.SectionExists(u"RELEASE"));
}

TEST(MemIniFile, ReadsFilesAndToleratesMissingOnes)
{
    vntest::TTempFolder Temp;
    const std::string Name = Temp.Folder + "/Map.info";
    // The temporary stream closes at the end of this statement, before the file is read. The
    // leading byte order mark must not hide the first section.
    std::ofstream(Name, std::ios::binary) << "\xEF\xBB\xBF[Attack]\r\nparam=4\r\nname=Sch\xC3\xA4rfe\r\n";
    const TMemIniFile Ini(Utf8ToUtf16(Name));
    EXPECT_EQ(Ini.ReadString(u"attack", u"param", u""), u"4");
    EXPECT_EQ(Ini.ReadString(u"attack", u"name", u""), u"Schärfe");
    EXPECT_FALSE(TMemIniFile(Utf8ToUtf16(Temp.Folder + "/none.info")).SectionExists(u"attack"));
}
