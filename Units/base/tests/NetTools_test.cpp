/*
 * Checks text coding and splitting on fixed inputs, and downloading and opening against local
 * substitutes: a small HTTP server, and a script that takes the place of the desktop's opener.
 * Nothing here needs a network connection or a browser.
 */
#include "Units/base/NetTools.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/LocalHttpServer.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "platform/win/CodePage.h"

TEST(NetTools, EncodesUrlsAndXmlTexts)
{
    EXPECT_EQ(URLEncode(u"a b-c/d.e"), u"a+b%2Dc/d.e");
    // The accented letter goes out as the single byte E9, while the euro sign below takes its
    // three UTF-8 bytes.
    EXPECT_EQ(URLEncode(u"x_y\\Z9~é"), u"x%5Fy\\Z9%7E%E9");
    EXPECT_EQ(URLEncode(u"\u20AC"), u"%E2%82%AC");
    EXPECT_EQ(XMLEncodeText("\"\""), "&quot;&quot;");
    EXPECT_EQ(XMLEncodeText("a<b>&'c"), "a&lt;b&gt;&amp;&apos;c");
}

TEST(NetTools, DecodesXmlEntities)
{
    struct TCase {
        const char* In;
        const char* Out;
    };
    // Entity names ignore case, and unsupported entities vanish. A CDATA block is kept as it is
    // only at the start of the text; further in, its content is decoded.
    const TCase Cases[] = {
        {"&lt;&LT;&gt;&quot;&apos;&amp;", "<<>\"'&"},
        {"&#x41;&#66;&#X43;", "ABC"},
        {"a&#8364;b&nbsp;c&;d&#0;e", "abcde"},
        {"&amp;#65;", "A"},
        {"&#233;", "\xC3\xA9"},
        {"tail &amp", "tail &"},
        {"<![CDATA[a&amp;<b>]]>&lt;", "a&amp;<b><"},
        {"x<![CDATA[&lt;]]>", "x<![CDATA[<]]>"},
        {"<![CDATA[open &lt;", "<![CDATA[open <"},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(XMLDecodeText(C.In), C.Out) << C.In;
}

TEST(NetTools, SplitsAndUnquotesTexts)
{
    std::u16string K, V;
    SplitAtSeparator(u" Name = Value\t", K, V, u'=', true);
    EXPECT_EQ(K, u"Name");
    EXPECT_EQ(V, u"Value");
    // Only the first separator splits; the rest stays in the value.
    SplitAtSeparator(u"a=b=c", K, V, u'=', false);
    EXPECT_EQ(K, u"a");
    EXPECT_EQ(V, u"b=c");
    // Without a separator the whole text becomes the key, and the old value is cleared.
    SplitAtSeparator(u" none ", K, V, u'=', false);
    EXPECT_EQ(K, u" none ");
    EXPECT_EQ(V, u"");

    EXPECT_EQ(UnquoteText(u" \"say \"\"hi\"\"\" ", u'"', true), u"say \"hi\"");
    EXPECT_EQ(UnquoteText(u"\"say \"\"hi\"\"\"", u'"', false), u"say \"\"hi\"\"");
    EXPECT_EQ(UnquoteText(u"\"", u'"', true), u"");
    EXPECT_EQ(UnquoteText(u"", u'"', true), u"");
}

TEST(NetTools, DownloadsTextsDecodedFromUtf8)
{
    vntest::TLocalHttpServer Server;
    // A euro sign across the 1024-byte read block border.
    std::string Body(1023, 'a');
    // The sign's first byte ends the first block and the other two open the next, so decoding
    // block by block would break it.
    Body += "\xE2\x82\xAC";
    Server.Answer("/news", {200, "", Body, 0});
    const std::u16string Text = HTTPGetText(Utf8ToUtf16(Server.Url("/news")));
    ASSERT_EQ(Text.size(), 1024u);
    EXPECT_EQ(Text.back(), u'\u20AC');
    EXPECT_NE(Server.LastRequest().find("User-Agent: Velvona\r\n"), std::string::npos);
    EXPECT_EQ(HTTPGetText(Utf8ToUtf16(Server.Url("/gone"))), u"");
}

TEST(NetTools, OpensTargetsAsOneArgumentOfTheOpener)
{
    const vntest::TTempFolder Temp;
    const std::filesystem::path Dir = Temp.Folder;
    const auto Log = Dir / "args";
    {
        std::ofstream Script(Dir / "xdg-open");
        // Logs the argument count and then each argument followed by a bar, so a split target
        // would show. The last command sets the exit status, which is a failure for "fail".
        Script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << Log.string() << "'\n"
               << "[ \"$1\" != fail ] \n";
    }
    chmod((Dir / "xdg-open").c_str(), 0755);
    // The script's folder comes first in the search path, ahead of any real opener.
    const vntest::TScopedEnv Path("PATH", (Dir.string() + ":" + getenv("PATH")).c_str());

    auto Logged = [&] {
        std::ifstream F(Log);
        return std::string(std::istreambuf_iterator<char>(F), {});
    };
    EXPECT_TRUE(ShellOpen(u"https://example.com/a b?x=1;$(touch y)", 1));
    EXPECT_EQ(Logged(), "1|https://example.com/a b?x=1;$(touch y)|");
    EXPECT_FALSE(ShellOpenA("fail", 1));
    // With the log gone, any further start of the script would create it again.
    std::filesystem::remove(Log);
    EXPECT_FALSE(ShellOpenA("--help", 1));
    EXPECT_FALSE(ShellOpenA("", 1));
    EXPECT_FALSE(std::filesystem::exists(Log));
}
