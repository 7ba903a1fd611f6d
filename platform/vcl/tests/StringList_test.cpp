/*
 * Checks a string list's editing, its loading from files and its comma-separated text form. Most
 * tests fill a list, act on it and compare the lines by index. The file tests write raw bytes to a
 * temporary folder and load them back. The comma text tests cover reading and writing apart, then
 * feed the written text to a second list to show that nothing is lost.
 */
#include "platform/vcl/StringList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

TEST(StringList, ObjectsRideWithTheirTexts)
{
    TStringList L;
    int A = 0, B = 0;
    EXPECT_EQ(L.AddObject(u"a", &A), 0);
    L.Add(u"c");
    L.InsertObject(1, u"b", &B);
    // An index equal to the count is allowed and appends; BadIndexesRaise shows that one further
    // raises.
    L.Insert(3, u"d");
    ASSERT_EQ(L.Count(), 4);
    EXPECT_EQ(L.Strings(1), u"b");
    EXPECT_EQ(L.Objects(1), &B);
    EXPECT_EQ(L.Objects(2), nullptr);
    // Later entries move down with their objects, so index 0 is now "b".
    L.Delete(0);
    EXPECT_EQ(L.Strings(0), u"b");
    L.PutString(0, u"x");
    L.PutObject(0, &A);
    EXPECT_EQ(L.Strings(0), u"x");
    EXPECT_EQ(L.Objects(0), &A);
    EXPECT_EQ(L.Duplicates, dupIgnore);
}

TEST(StringList, BadIndexesRaise)
{
    TStringList L;
    L.Add(u"a");
    EXPECT_THROW(L.Strings(1), EStringListError);
    EXPECT_THROW(L.Objects(-1), EStringListError);
    EXPECT_THROW(L.Insert(2, u"x"), EStringListError);
    EXPECT_THROW(L.Delete(1), EStringListError);
    try {
        L.Delete(5);
    } catch (const EStringListError& E) {
        EXPECT_EQ(E.Message, u"List index out of bounds (5)");
    }
    // None of the failed calls may have changed the list.
    EXPECT_EQ(L.Count(), 1);
}

TEST(StringList, AsciiCase)
{
    // Only the letters a to z change case; Ä and ä stay as they are.
    EXPECT_EQ(UpperCase(u"abz-ÄäQ"), u"ABZ-ÄäQ");
    EXPECT_EQ(LowerCase(u"ABZ-ÄäQ"), u"abz-Ääq");
}

TEST(StringList, LoadFromFileReadsEveryEncodingAndLineBreak)
{
    struct TCase {
        const char* Name;
        // The UTF-16 rows pass a length, because their zero bytes would otherwise end the string
        // early.
        std::string Bytes;
        std::vector<std::u16string> Lines;
    };
    const TCase Cases[] = {
        {"utf8", "gr\xC3\xBC\xC3\x9F\nzwei", {u"grüß", u"zwei"}},
        {"utf8 bom", "\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F\r\n", {u"grüß"}},
        {"utf16 le", std::string("\xFF\xFE\xFC\x00\r\x00\n\x00x\x00", 10), {u"ü", u"x"}},
        {"utf16 be", std::string("\xFE\xFF\x26\x05\x00\r\x00y", 8), {u"★", u"y"}},
        {"crlf and lone cr", "a\r\nb\rc\n\nd", {u"a", u"b", u"c", u"", u"d"}},
        {"windows-1252", "caf\xE9 \x80", {u"café €"}},
        {"empty", "", {}},
    };
    vntest::TTempFolder Folder;
    for (const TCase& C : Cases) {
        const std::string Path = Folder.Path("text");
        // Binary mode keeps the line breaks as written, and the unnamed stream closes at the end
        // of the statement, so the file is complete before it is loaded.
        std::ofstream(Path, std::ios::binary) << C.Bytes;
        TStringList L;
        // Loading must replace this line, even when the file is empty.
        L.Add(u"old");
        L.LoadFromFile(Utf8ToUtf16(Path));
        std::vector<std::u16string> Lines;
        for (int32_t i = 0; i < L.Count(); ++i)
            Lines.push_back(L.Strings(i));
        EXPECT_EQ(Lines, C.Lines) << C.Name;
    }
}

TEST(StringList, LoadFromFileOfAMissingFileRaisesAndKeepsTheLines)
{
    vntest::TTempFolder Folder;
    TStringList L;
    L.Add(u"kept");
    // A file that cannot be opened must raise before the old lines are dropped.
    EXPECT_THROW(L.LoadFromFile(Folder.Path16("missing")), EFOpenError);
    ASSERT_EQ(L.Count(), 1);
    EXPECT_EQ(L.Strings(0), u"kept");
}

TEST(StringList, CommaTextSplitsAtCommasAndBlanksOutsideQuotes)
{
    struct TCase {
        std::u16string Text;
        std::vector<std::u16string> Lines;
    };
    // A comma always parts two fields, even empty ones, so "," gives two. Blanks around a comma
    // add none. Inside quotes a doubled quote stands for one, and an unclosed quote runs to the
    // end.
    const TCase Cases[] = {
        {u",a", {u"", u"a"}},
        {u",", {u"", u""}},
        {u"a b,c", {u"a", u"b", u"c"}},
        {u"\"a b\",\"say \"\"hi\"\"\"", {u"a b", u"say \"hi\""}},
        {u"\" \",x", {u" ", u"x"}},
        {u"  a ,  b", {u"a", u"b"}},
        {u"\"open", {u"open"}},
        {u"", {}},
    };
    for (const TCase& C : Cases) {
        TStringList L;
        L.SetCommaText(C.Text);
        std::vector<std::u16string> Lines;
        for (int32_t I = 0; I < L.Count(); ++I)
            Lines.push_back(L.Strings(I));
        EXPECT_EQ(Lines, C.Lines) << Utf16ToUtf8(C.Text);
    }
}

TEST(StringList, CommaTextQuotesWhatWouldSplitAndReadsBack)
{
    TStringList L;
    for (const char16_t* S : {u"", u"/home/me/Samples", u"My samples", u" ", u"a,b", u"q\"q"})
        L.Add(S);
    // Blanks, commas and quotes call for quoting, slashes do not. An empty string among others is
    // written as nothing.
    EXPECT_EQ(L.CommaText(), u",/home/me/Samples,\"My samples\",\" \",\"a,b\",\"q\"\"q\"");
    TStringList Back;
    Back.SetCommaText(L.CommaText());
    ASSERT_EQ(Back.Count(), L.Count());
    for (int32_t I = 0; I < L.Count(); ++I)
        EXPECT_EQ(Back.Strings(I), L.Strings(I));

    TStringList One;
    One.Add(u"");
    // A lone empty string needs its quotes, because empty text reads back as no lines at all.
    EXPECT_EQ(One.CommaText(), u"\"\"");
}
