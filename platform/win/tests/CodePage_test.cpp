#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, Utf8RoundTripsAndCp1252Fallback)
{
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
