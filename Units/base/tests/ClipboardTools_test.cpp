/*
 * Checks how typed values are parsed and how text and private data travel through the clipboard.
 * The clipboard is shared state, so each step first sets the contents it then reads.
 */
#include "Units/base/ClipboardTools.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(ClipboardTools, ParsesNormalizedValues)
{
    struct TCase {
        const char16_t* Text;
        bool Ok;
        double Value;
    };
    // A plain number above 1 is read as a percentage: 1.5 gives 0.015, while 1 stays 1. A fraction
    // whose divisor is zero or unreadable gives its numerator. Nothing is limited to 0..1 here.
    const TCase Cases[] = {
        {u"50%", true, 0.5},  {u"50", true, 0.5},     {u"1", true, 1.0},    {u"0.25", true, 0.25},
        {u"1.5", true, 0.015}, {u"3/4", true, 0.75},  {u"3/0", true, 3.0},  {u"3/x", true, 3.0},
        {u"-20%", true, -0.2}, {u" 7 % ", false, 0}, {u"abc", false, 0},   {u"abc%", false, 0},
        {u"x/2", false, 0},    {u"", false, 0},       {u"%", false, 0},
        // Not finite: no value at all.
        {u"nan", false, 0},    {u"inf%", false, 0},   {u"1e300/1e-300", false, 0}, {u"1e300", true, 1e298},
    };
    for (const TCase& C : Cases) {
        double V = -99;
        EXPECT_EQ(ParseNormalizedValue(C.Text, V), C.Ok) << std::u16string(C.Text).size();
        if (C.Ok) {
            EXPECT_DOUBLE_EQ(V, C.Value);
        }
    }
    double V;
    // 63 characters are the longest text accepted.
    EXPECT_TRUE(ParseNormalizedValue(std::u16string(63, u'0'), V));
    EXPECT_FALSE(ParseNormalizedValue(std::u16string(64, u'0'), V));
}

TEST(ClipboardTools, ValuesGoThroughTheClipboardAsText)
{
    CopyFloatToClipboard(0.1);
    std::u16string Text;
    ASSERT_TRUE(GetClipboardText(Text));
    EXPECT_EQ(Text, u"0.1");
    CopyFloatToClipboard(1.0 / 3.0);
    ASSERT_TRUE(GetClipboardText(Text));
    // The text carries 15 significant digits, so 1/3 does not come back bit for bit.
    EXPECT_EQ(Text, u"0.333333333333333");
    EXPECT_EQ(FloatToClipboardText(1e-5), u"1E-5");
    EXPECT_EQ(FloatToClipboardText(-2.5e20), u"-2.5E20");

    double V;
    SetClipboardText(u"3/0");
    // Pasting limits the parsed 3.0 to 1, and -0.2 below to 0.
    ASSERT_TRUE(PasteNormalizedValue(V));
    EXPECT_EQ(V, 1.0);
    SetClipboardText(u"-20%");
    ASSERT_TRUE(PasteNormalizedValue(V));
    EXPECT_EQ(V, 0.0);
    SetClipboardText(u"Välue");
    EXPECT_FALSE(GetClipboardValue(V));
    ASSERT_TRUE(GetClipboardText(Text));
    EXPECT_EQ(Text, u"Välue");
}

TEST(ClipboardTools, PrivateFormatRoundTripReplacesText)
{
    const UINT Format = RegisterClipboardFormat(u"Velvona test data");
    SetClipboardText(u"old");
    TMemoryStream Out;
    // The zero byte inside shows that the data is not handled as text.
    const char Payload[] = "\x01\x00\x02zz";
    Out.WriteBuffer(Payload, sizeof Payload);
    // The whole stream must be written, wherever its position stands.
    Out.SetPosition(3);
    ASSERT_TRUE(WriteStreamToClipboard(Format, Out));
    // Writing a private format clears the older text.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));

    TMemoryStream In;
    In.WriteBuffer("ab", 2);
    // The data lands behind the two bytes already there, and the position returns to the start.
    ReadClipboardToStream(Format, In);
    EXPECT_EQ(In.GetPosition(), 0);
    ASSERT_EQ(In.GetSize(), int64_t(2 + sizeof Payload));
    EXPECT_EQ(std::memcmp(static_cast<char*>(In.Memory()) + 2, Payload, sizeof Payload), 0);

    TMemoryStream Untouched;
    ReadClipboardToStream(RegisterClipboardFormat(u"Velvona absent"), Untouched);
    EXPECT_EQ(Untouched.GetSize(), 0);
}
