/*
 * Checks text conversion between UTF-8, UTF-16 and numbered code pages. Text goes there and back,
 * then malformed bytes, cut sequences and undefined bytes show which inputs are replaced by
 * U+FFFD, which are kept and which page numbers raise.
 */
#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, Utf8RoundTripsAndCp1252Fallback)
{
    // U+1F3B9 is a surrogate pair in UTF-16 and four bytes in UTF-8, so the round trip also covers
    // pairs.
    const std::u16string Text = u"Звук \u20AC \U0001F3B9 A";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(Text)), Text);
    EXPECT_EQ(AnsiToUnicode(Utf16ToUtf8(Text)), Text);
    // Not valid UTF-8: a Windows file's bytes.
    EXPECT_EQ(AnsiToUnicode("caf\xE9 \x80"), u"café €");
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD"); // lone surrogate
}

TEST(CodePage, AHeadOfUtf8EndsBetweenCharacters)
{
    // Six bytes, the euro sign at offsets 2 to 4: a limit of 5 keeps it whole, while 4 or 3 falls
    // back to 2. The literal is split because "c" would otherwise extend the hex escape.
    const std::string Text = "ab\xE2\x82\xAC" "c"; // "ab€c"
    EXPECT_EQ(Utf8Head(Text, 10), Text);
    EXPECT_EQ(Utf8Head(Text, 6), Text);
    EXPECT_EQ(Utf8Head(Text, 5), "ab\xE2\x82\xAC");
    EXPECT_EQ(Utf8Head(Text, 4), "ab");
    EXPECT_EQ(Utf8Head(Text, 3), "ab");
    EXPECT_EQ(Utf8Head(Text, 0), "");
    EXPECT_EQ(Utf8Head("\xE2\x82\xAC", 2), "");
}

TEST(CodePage, WindowsPagesDecodeThroughTheirTables)
{
    struct Case {
        uint32_t Page;
        std::string Bytes;
        std::u16string Want;
    };
    // Page 42 adds 0xF000 to bytes from 0x20 up, so 0xB7 gives U+F0B7 while 0x1F stays. Pages 0
    // and 65001 both decode UTF-8 here.
    const Case Cases[] = {
        {1251, "\xCF\xF0\xE8", u"При"},
        {1250, "\x8A\xB9", u"Šą"},
        {1253, "\xC1\xAA", u"Α\uFFFD"},  // 0xAA is undefined in Greek
        {1252, "\x80\x81", u"€\u0081"},  // the Windows form keeps undefined bytes
        {437, "\xB0\x82", u"░é"},
        {850, "\x9B", u"ø"},
        {874, "\xA1", u"ก"},
        {932, "\x82\xA0" "a", u"あa"},
        {932, "a\x82", u"a\uFFFD"},      // a lead byte cut off at the end
        {936, "\xC4\xE3", u"你"},
        {949, "\xB0\xA1", u"가"},
        {950, "\xA4\xA4", u"中"},
        {1361, "\x88\x61", u"가"},
        {10000, "\x8E\xA5", u"é•"},
        {10007, "\x80\xDF", u"Ая"},
        {10029, "\x80\x81", u"ÄĀ"},
        {42, "\x1F\x20\xB7\xFF", u"\u001F\uF020\uF0B7\uF0FF"},
        {0, "caf\xC3\xA9", u"café"},
        {65001, "\xD0\x9F\xC3", u"П\uFFFD"},  // a sequence cut off at the end
    };
    for (const Case& C : Cases)
        EXPECT_EQ(CodePageToUnicode(C.Page, C.Bytes), C.Want) << "code page " << C.Page;
    EXPECT_EQ(CodePageToUnicode(1251, ""), u"");
}

TEST(CodePage, PagesWithoutAConversionRaise)
{
    for (uint32_t Page : {10001u, 10002u, 10081u, 12345u})
        EXPECT_THROW(CodePageToUnicode(Page, "A"), ECodePageError) << Page;
}
