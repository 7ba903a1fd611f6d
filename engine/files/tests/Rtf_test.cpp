/*
 * Turns RTF text into plain UTF-16 with RtfToPlainText and checks the result in four ways: against
 * expected strings, for the error raised by code pages that have no conversion, on each prefix of
 * the fixture files, and against the words that unrtf finds. ReadFixture supplies the bytes of a
 * fixture to three of the tests. Where results are compared with another text they mostly go
 * through Utf16ToUtf8 first, and the comparison with unrtf is narrowed further to words of ASCII
 * letters and digits.
 */
#include "engine/files/Rtf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"

namespace {

const std::string RtfData = std::string(VN_TEST_DATA) + "/rtf/";

// Binary mode keeps the bytes as stored, which matters because \bin counts bytes. A file that
// can't be opened fails the expectation with its name and gives an empty string, so the calling
// test still runs on.
std::string ReadFixture(const std::string& Name)
{
    std::ifstream F(RtfData + Name, std::ios::binary);
    EXPECT_TRUE(F) << Name;
    std::stringstream S;
    S << F.rdbuf();
    return S.str();
}

// The prefix test and the unrtf test walk this list. A fixture added here still needs its own row
// in PlainTextOfEachCase to have its exact text checked.
const char* const Fixtures[] = {"cyrillic.rtf", "accents.rtf",     "ansicpg1251.rtf", "fcharset204.rtf",
                                "nested-groups.rtf", "symbol-font.rtf", "bin.rtf"};

// Words of ASCII letters and digits: what survives every tool's handling of other characters.
std::vector<std::string> AsciiWords(const std::string& Utf8)
{
    // The list starts with one empty word so that back() is valid from the first character. A
    // separator opens a new word only after a non-empty one, so "a, b" gives "a" and "b" with
    // nothing between them.
    std::vector<std::string> Words(1);
    for (char C : Utf8) {
        if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))
            Words.back() += C;
        else if (!Words.back().empty())
            Words.emplace_back();
    }
    // Empty input, or text ending in a separator, leaves an empty last word, which would make two
    // otherwise equal lists differ.
    if (Words.back().empty())
        Words.pop_back();
    return Words;
}

// A command that can't be started gives an empty string and its exit status is not looked at, so
// the caller has to recognise a failure by the output.
std::string RunTool(const std::string& Command)
{
    std::string Out;
    if (FILE* P = popen(Command.c_str(), "r")) {
        std::array<char, 4096> Buffer;
        while (size_t N = fread(Buffer.data(), 1, Buffer.size(), P))
            Out.append(Buffer.data(), N);
        pclose(P);
    }
    return Out;
}

} // namespace

TEST(Rtf, PlainTextOfEachCase)
{
    struct Case {
        const char* Name;
        std::string Rtf;
        std::u16string Want;
    };
    const Case Cases[] = {
        {"paragraph", R"({\rtf1\ansi Hello\par World})", u"Hello\r\nWorld"},
        {"document code page", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", u"При"},
        {"font charset", R"({\rtf1\ansi{\fonttbl{\f0\fcharset204 Arial;}}\f0\'e0})", u"а"},
        {"negative unicode", R"({\rtf1 \u-3913?})", u"\uF0B7"},
        {"unicode", R"({\rtf1 caf\u233?s})", u"cafés"},
        {"generator group and tab", R"({\rtf1{\*\generator Riched20;}a\tab b})", u"a    b"},
        {"final paragraph", R"({\rtf1 Hello\par})", u"Hello"},
        {"two fallbacks, hex ones", R"({\rtf1\uc2\u1055\'cf\'cfx\uc0\u1088 y})", u"Пxрy"},
        {"fallback taken into the word", R"({\rtf1 a\u8212- b})", u"a\u2014 b"},
        {"blank after a closing brace", R"({\rtf1 {\i one} two{ three}})", u"one twothree"},
        {"escaped symbols and words", R"({\rtf1 \\\{\}\emdash\endash\bullet\emspace\lquote\rquote\ldblquote\rdblquote\line x})",
         u"\\{}\u2014\u2013\u2022 \u2018\u2019\u201C\u201D\r\nx"},
        {"code page words", R"({\rtf1\pc\'b0\pca\'9b\mac\'8e\ansi\'e9})", u"░øéé"},
        {"UTF-8 code page", R"({\rtf1\ansi\ansicpg65001 \'d0\'9f\'d1\'80\'d0\'b8 caf\'c3\'a9})", u"При café"},
        {"uppercase hex", R"({\rtf1\ansicpg1251\'CF\'F0})", u"Пр"},
        {"\\bin past the end", R"({\rtf1 a\bin99 xyz)", u"a"},
        {"group never closed", R"({\rtf1 a{\*\x b)", u"a"},
        {"one hex digit at the end", R"({\rtf1\ansicpg1251 a\'c)", u"a"},
        {"not rtf", "Hello", u""},
        {"empty", "  \r\n", u""},
        {"leading blanks", "\r\n {\\rtf1 x}", u"x"},
        {"cyrillic.rtf", ReadFixture("cyrillic.rtf"),
         u"Заметки к треку\r\nБас звучит слишком громко в припеве; café, naïve, Ærø.\r\n"
         u"•    Первый куплет: убрать реверберацию\r\n•    Второй: добавить хлопки"},
        {"accents.rtf", ReadFixture("accents.rtf"),
         u"Mix notes for “Summer” — bridge at 1:32.\r\nÉlan, façade, Ångström, Straße, Dvořák, Łódź.\r\n"
         u"Tabs between words and a long paragraph that pandoc wraps across several lines of its output so that "
         u"the reader meets line breaks inside the text."},
        {"ansicpg1251.rtf", ReadFixture("ansicpg1251.rtf"), u"Привет, мир! Mix v2\r\nБас – громче"},
        {"fcharset204.rtf", ReadFixture("fcharset204.rtf"), u"абв abc é\r\nŠárka АБ"},
        {"nested-groups.rtf", ReadFixture("nested-groups.rtf"), u"Text kept here    end after\r\n—‘q’ “dq” • \\ { }"},
        {"symbol-font.rtf", ReadFixture("symbol-font.rtf"), u"\uF0B7    first item\r\n\uF0A5    infinity \uF0B7  and • bullets"},
        {"bin.rtf", ReadFixture("bin.rtf"), u"Beforeafter\r\nDone"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Utf16ToUtf8(RtfToPlainText(C.Rtf)), Utf16ToUtf8(C.Want)) << C.Name;
}

TEST(Rtf, CodePageWithoutAConversionRaises)
{
    EXPECT_THROW(RtfToPlainText(R"({\rtf1\ansicpg10001 \'41})"), ECodePageError);
    EXPECT_THROW(RtfToPlainText(R"({\rtf1{\fonttbl{\f0\fcharset86 X;}}\f0\'41})"), ECodePageError);
    // Only escaped bytes go through the code page.
    EXPECT_EQ(RtfToPlainText(R"({\rtf1\ansicpg10001 A})"), u"A");
    // A kept parser reads the next text afresh.
    EXPECT_EQ(RtfToPlainText(R"({\rtf1\ansicpg1251 \'e0})", true), u"а");
    // The text before this one set code page 1251 on the kept parser. This one names no code page,
    // so the same byte has to come out as à; а would mean that the earlier setting was still in
    // force.
    EXPECT_EQ(RtfToPlainText(R"({\rtf1 \'e0})", true), u"à");
}

TEST(Rtf, EveryPrefixOfTheFixturesEndsInsideTheText)
{
    for (const char* Name : Fixtures) {
        const std::string Rtf = ReadFixture(Name);
        // The bound is inclusive, so both the empty text and the whole file are tried.
        for (size_t Length = 0; Length <= Rtf.size(); ++Length) {
            // The copy ends where the prefix does, so that reading past it is caught.
            const std::vector<char> Prefix(Rtf.begin(), Rtf.begin() + Length);
            EXPECT_NO_THROW(RtfToPlainText(std::string_view(Prefix.data(), Prefix.size()))) << Name << " " << Length;
        }
    }
}

TEST(Rtf, SameWordsAsUnrtf)
{
    VN_REQUIRE_TOOLS("unrtf");
    // unrtf ignores font charsets, so fcharset204.rtf has no second opinion here.
    for (const char* Name : Fixtures) {
        if (std::string(Name) == "fcharset204.rtf")
            continue;
        std::string Theirs = RunTool("unrtf --text '" + RtfData + Name + "' 2>/dev/null");
        // Drop its comment lines and the rule above the body.
        const size_t Body = Theirs.find("-----------------\n");
        // Stops the test when unrtf gave no usable output. Without it npos + 18 would wrap to 17
        // and the erase would cut an arbitrary piece; 18 is the 17 dashes of the marker and its
        // line break.
        ASSERT_NE(Body, std::string::npos) << Name;
        Theirs.erase(0, Body + 18);
        EXPECT_EQ(AsciiWords(Utf16ToUtf8(RtfToPlainText(ReadFixture(Name)))), AsciiWords(Theirs)) << Name;
    }
}
