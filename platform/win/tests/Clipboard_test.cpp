/*
 * Exercises the clipboard from several threads and its registry of named formats. One thread
 * opens, empties and fills it, a second is refused while it stays open, and a third reads the
 * bytes after the close.
 */
#include "platform/win/Clipboard.h"

#include <gtest/gtest.h>
#include <thread>

TEST(Clipboard, BelongsToTheThreadThatOpensIt)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardData(CF_TEXT, {'h', 'i', 0}));
    bool OtherOpened = true, OtherWrote = true;
    std::thread Other([&] {
        OtherOpened = OpenClipboard(nullptr);
        OtherWrote = SetClipboardData(CF_TEXT, {'x', 0});
    });
    Other.join();
    EXPECT_FALSE(OtherOpened);
    EXPECT_FALSE(OtherWrote);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());

    // Closed: the data stays, reading needs the clipboard open.
    std::vector<uint8_t> Data;
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(GetClipboardData(CF_TEXT, Data));
    std::thread Reader([&] {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EXPECT_TRUE(GetClipboardData(CF_TEXT, Data));
        CloseClipboard();
    });
    // The thread writes Data by reference, so it must be joined before the bytes are compared.
    Reader.join();
    EXPECT_EQ(Data, (std::vector<uint8_t>{'h', 'i', 0}));
}

TEST(Clipboard, RegisteredFormatsKeepTheirNames)
{
    const UINT A = RegisterClipboardFormat(u"Velvona Audio");
    EXPECT_GE(A, 0xC000u);
    // Lookup ignores case, yet the name keeps the spelling of its first registration.
    EXPECT_EQ(RegisterClipboardFormat(u"VELVONA AUDIO"), A);
    EXPECT_EQ(GetClipboardFormatName(A), u"Velvona Audio");
    EXPECT_EQ(GetClipboardFormatName(CF_UNICODETEXT), u"");
    // An empty name is refused with 0.
    EXPECT_EQ(RegisterClipboardFormat(u""), 0u);
}
