/*
 * Checks text-to-integer conversion with a fallback and the trimming of blanks.
 */
#include "platform/vcl/SysUtils.h"

#include <gtest/gtest.h>

TEST(SysUtils, StrToIntDef)
{
    // -9 marks refused text: 2147483648 is one past the signed maximum, yet $FFFFFFFF passes, its
    // 32 bits taken as -1.
    const struct { const char16_t* Text; int32_t Expected; } Cases[] = {
        {u"42", 42}, {u"-17", -17}, {u"+5", 5}, {u"$10", 16}, {u"0x1f", 31}, {u"$FFFFFFFF", -1},
        {u"2147483647", 2147483647}, {u"-2147483648", INT32_MIN}, {u"2147483648", -9}, {u"", -9},
        {u"-", -9}, {u"$", -9}, {u"12a", -9}, {u" 1", -9}, {u"1.5", -9}, {u"$100000000", -9}};
    for (const auto& C : Cases)
        EXPECT_EQ(StrToIntDef(C.Text, -9), C.Expected);
}

TEST(SysUtils, Trim)
{
    EXPECT_EQ(Trim(u" \t a b \r\n"), u"a b");
    EXPECT_EQ(Trim(u"   "), u"");
    EXPECT_EQ(Trim(u""), u"");
}
