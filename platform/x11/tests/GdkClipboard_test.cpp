/*
 * Tests the clipboard in both directions against xclip, a separate program on the same X display,
 * and then the byte conversions without a display. Since the two programs take turns
 * asynchronously, the tests ask repeatedly until the expected state shows, and only then check the
 * details.
 */
#include <gtest/gtest.h>

#include "platform/win/Clipboard.h"
#include "platform/win/CodePage.h"
#include "platform/x11/GdkClipboard.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"

namespace gdkclipboard_test {

using namespace x11test;

// Builds a CF_UNICODETEXT block: UTF-16 code units, low byte first, with the closing zero. The
// text é gives E9 00 00 00.
std::vector<uint8_t> BlockOf(const std::u16string& Text)
{
    std::vector<uint8_t> Block;
    for (char16_t Unit : Text + u'\0') {
        Block.push_back(uint8_t(Unit));
        Block.push_back(uint8_t(Unit >> 8));
    }
    return Block;
}

TEST(GdkClipboard, OurTextAndOwnFormatReachAnotherProgramByteForByte)
{
    VN_REQUIRE_X11("xclip");
    const UINT Pattern = RegisterClipboardFormat(u"Velvona pattern");
    // The zeros and 0xFF would be lost or changed if the private format were handled as a C string
    // or as UTF-8 text.
    const std::vector<uint8_t> Bytes{0, 1, 2, 0xFF, 0, 'x'};
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, BlockOf(u"Grüße € 🎹"));
    SetClipboardData(Pattern, Bytes);
    CloseClipboard();
    X11->Backend->Settle();

    // Under load the desktop may answer before our claim of the clipboard has reached it.
    std::string Targets;
    PumpUntil([&] {
        Targets = RunOnDisplay("xclip -selection clipboard -o -t TARGETS 2>/dev/null");
        return Targets.find("Velvona pattern") != std::string::npos;
    }, 10000);
    for (const char* Target : {"UTF8_STRING", "text/plain;charset=utf-8", "Velvona pattern"})
        EXPECT_NE(Targets.find(Target), std::string::npos) << Target << " in " << Targets;
    EXPECT_EQ(RunOnDisplay("xclip -selection clipboard -o -t UTF8_STRING"), Utf16ToUtf8(u"Grüße € 🎹"));
    const std::string Pasted = RunOnDisplay("xclip -selection clipboard -o -t 'Velvona pattern'");
    EXPECT_EQ(std::vector<uint8_t>(Pasted.begin(), Pasted.end()), Bytes);
}

TEST(GdkClipboard, AnotherProgramsTextAndFormatsArriveAndUnofferedOnesDoNot)
{
    VN_REQUIRE_X11("xclip");
    RunOnDisplay("printf 'Zwölf Töne' | xclip -selection clipboard -i -t UTF8_STRING >/dev/null 2>&1");
    // xclip takes the clipboard once it has gone to the background; until then the clipboard may
    // still hold an earlier test's text.
    std::vector<uint8_t> Text;
    // The clipboard is closed again on each try, as holding it open would keep others from it
    // between tries.
    EXPECT_TRUE(PumpUntil([&] {
        if (!OpenClipboard(nullptr))
            return false;
        const bool Got = GetClipboardData(CF_UNICODETEXT, Text);
        CloseClipboard();
        return Got && Text == BlockOf(u"Zwölf Töne");
    }));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Registering the name yields a format number but no data, so the format must not count as
    // available while xclip offers text alone.
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat(u"Velvona pattern")));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    CloseClipboard();
}

// The conversions between the core's blocks and the desktop's target bytes.
TEST(GdkClipboard, TextGoesOutAsUtf8WithoutItsClosingZeroAndComesBackWithIt)
{
    EXPECT_EQ(gdkdesk::ToTargetBytes(CF_UNICODETEXT, BlockOf(u"é")), (std::vector<uint8_t>{0xC3, 0xA9}));
    EXPECT_EQ(gdkdesk::FromTargetBytes(CF_UNICODETEXT, {0xC3, 0xA9}), BlockOf(u"é"));
    // CR LF, a lone CR and a lone LF each go out as one LF.
    EXPECT_EQ(gdkdesk::ToTargetBytes(CF_UNICODETEXT, BlockOf(u"a\r\nb\rc\n")), (std::vector<uint8_t>{'a', '\n', 'b', '\n', 'c', '\n'}));
    // On the way in a bare LF becomes CR LF, while an existing CR LF is not doubled.
    EXPECT_EQ(gdkdesk::FromTargetBytes(CF_UNICODETEXT, {'a', '\n', 'b', '\r', '\n'}), BlockOf(u"a\r\nb\r\n"));
    // Sound has no target to be offered under, and a bitmap cut off after its two-letter mark
    // gives no value rather than an empty block.
    EXPECT_TRUE(gdkdesk::TargetsOf(CF_WAVE).empty());
    EXPECT_FALSE(gdkdesk::FromTargetBytes(CF_DIB, {'B', 'M'}).has_value());
}

} // namespace gdkclipboard_test
