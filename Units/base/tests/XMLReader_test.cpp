/*
 * Checks that XML documents are written in a fixed layout and read back by two parsers, the
 * lightweight TXMLFile and TXMLFile_LibXmlParser. Trees are built through the root node, then
 * compared as written lines or saved to a temporary file and loaded again. LoadXMLFile reports its
 * failures as null, while a direct Parse throws EXMLReadError on malformed text and leaves the
 * document empty. Names are compared without regard to case throughout, and node contents are held
 * as UTF-8.
 */
#include "Units/base/XMLReader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/win/CodePage.h"

namespace {

using TLines = std::vector<std::string>;

TLines Written(const TXMLFile& Doc)
{
    TLines L;
    Doc.Write(L);
    return L;
}

std::string Message(const EXMLReadError& E)
{
    return Utf16ToUtf8(E.Message);
}

struct TTempFile {
    // Named by process id only, so two instances alive at once in one process would share a file.
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("vn-xml-" + std::to_string(getpid()) + ".xml");
    explicit TTempFile(const std::string& Bytes = {})
    {
        // With no bytes nothing is created, which leaves the path free for a test that saves to
        // it.
        if (!Bytes.empty())
            std::ofstream(Path, std::ios::binary) << Bytes;
    }
    ~TTempFile() { std::filesystem::remove(Path); }
    std::u16string Name() const { return Utf8ToUtf16(Path.string()); }
};

} // namespace

TEST(XMLReader, WritesIndentedLines)
{
    TXMLFile Doc;
    Doc.Root().Name = "map";
    Doc.Root().AddParameter("version", "1");
    Doc.Root().AddSimpleNode("a", "x", false, "");
    EXPECT_EQ(Written(Doc), (TLines{"<?xml version=\"1.0\"?>", "<map version=\"1\">", "  <a>x</a>", "</map>"}));

    TXMLNode* B = Doc.Root().AddNode();
    B->Name = "b";
    // An empty value is written as the bare name, without an equals sign or quotes.
    B->AddParameter("flag", "");
    TXMLNode* C = B->AddNode();
    C->Name = "c";
    C->AddParameter("k", "v");
    // A node with neither children nor parameters closes as <d/>, while one with parameters gets a
    // space first, as in <c k="v" />.
    B->AddNode()->Name = "d";
    Doc.Root().AddSimpleNode("e", "1<2 & \"q\"", false, "");
    // The first flag asks for a CDATA section, so the text goes out unescaped, unlike that of the
    // node before.
    Doc.Root().AddSimpleNodeEx("f", "1<2 & x", true, false, "");
    // The value equals the default and skipping defaults is on, so no node is made and the result
    // is null. Callers that use the result must allow for that.
    EXPECT_EQ(Doc.Root().AddSimpleNode("g", "0", true, "0"), nullptr);
    EXPECT_EQ(Written(Doc), (TLines{"<?xml version=\"1.0\"?>", "<map version=\"1\">", "  <a>x</a>",
                                    "  <b flag>", "    <c k=\"v\" />", "    <d/>", "  </b>",
                                    "  <e>1&lt;2 &amp; &quot;q&quot;</e>", "  <f><![CDATA[1<2 & x]]></f>",
                                    "</map>"}));
}

TEST(XMLReader, BothParsersReadBackWhatWasWritten)
{
    TXMLFile Doc;
    Doc.Root().Name = "vncontrolmap";
    Doc.Root().AddParameter("version", "1");
    TXMLNode* Ctl = Doc.Root().AddNode();
    Ctl->Name = "control";
    Ctl->AddParameter("name", "Cut off");
    Ctl->AddSimpleNode("text", "a<b & 'c'", false, "");
    Ctl->AddSimpleNodeEx("raw", "1 < 2 & <x>", true, false, "");
    Doc.Root().AddNode()->Name = "empty";
    TTempFile F;
    ASSERT_TRUE(Doc.SaveToFile(F.Name()));

    for (int32_t Kind : {0, 1}) {
        int32_t Version = -1;
        // The number passed is the highest version accepted: the file says 1, so 1 loads it and
        // the 0 tried below is refused. The root name matches in any case.
        auto Back = LoadXMLFile(F.Name(), "VNCONTROLMAP", 1, Version, Kind);
        ASSERT_NE(Back, nullptr) << Kind;
        EXPECT_EQ(Version, 1);
        ASSERT_EQ(Back->Root().NodeCount(), 2);
        EXPECT_EQ(Back->Root().GetNodes(1)->Name, "empty");
        TXMLNode* Read = Back->Root().GetNodes(0);
        EXPECT_EQ(Read->ValueOfParameter("NAME"), "Cut off");
        EXPECT_EQ(Read->GetNodes(0)->Content, "a<b & 'c'");
        EXPECT_EQ(Read->GetNodes(1)->Content, "1 < 2 & <x>");
        // An index past the last node gives null instead of failing.
        EXPECT_EQ(Back->Root().GetNodes(2), nullptr);
        EXPECT_EQ(LoadXMLFile(F.Name(), "vncontrolmap", 0, Version, Kind), nullptr);
        EXPECT_EQ(LoadXMLFile(F.Name(), "other", 1, Version, Kind), nullptr);
    }
    int32_t Version;
    // An unknown parser kind, an empty root name and a missing file all end in null, not in an
    // exception.
    EXPECT_EQ(LoadXMLFile(F.Name(), "vncontrolmap", 1, Version, 2), nullptr);
    EXPECT_EQ(LoadXMLFile(F.Name(), "", 1, Version, 0), nullptr);
    EXPECT_EQ(LoadXMLFile(u"/nonexistent/velvona.xml", "vncontrolmap", 1, Version, 0), nullptr);
}

TEST(XMLReader, LightweightScannerReadsLooseMarkup)
{
    TXMLFile Doc;
    // The loose parts are unquoted values, a parameter without a value, a stray comment end
    // between nodes, and closing tags whose case differs from the opening ones.
    Doc.Parse("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<rss Version=2.0 title=\"A b\">"
              "<item id=7 done><title>Caf&#233; &amp; more</title><link/></item>-->\r\n"
              "<ITEM><Title>two</title></item></rss>");
    TXMLNode& R = Doc.Root();
    EXPECT_EQ(R.Name, "rss");
    EXPECT_EQ(R.ValueOfParameter("version"), "2.0");
    EXPECT_EQ(R.IndexOfParameter("VERSION"), R.IndexOfParameter("version"));
    EXPECT_EQ(R.ValueOfParameter("title"), "A b");
    ASSERT_EQ(R.NodeCount(), 2);
    TXMLNode* Item = R.GetNodes(0);
    EXPECT_EQ(Item->ValueOfParameter("id"), "7");
    EXPECT_EQ(Item->IndexOfParameter("done") >= 0, true);
    EXPECT_EQ(Item->GetNodes(0)->Content, "Caf\xC3\xA9 & more");
    EXPECT_EQ(Item->GetNodes(1)->Name, "link");
    EXPECT_EQ(R.GetNodes(1)->GetNodes(0)->Content, "two");
    // The name exists already in another case, so the addition is refused with -1.
    EXPECT_EQ(R.AddParameter("TITLE", "again"), -1);

    TXMLFile Newer;
    // A header of another XML version is not an error: nothing is thrown and the document just
    // stays empty.
    Newer.Parse("<?xml version=\"1.1\"?><rss><a>x</a></rss>");
    EXPECT_EQ(Newer.Root().Name, "");
    EXPECT_EQ(Newer.Root().NodeCount(), 0);
    Newer.XmlTagRequired = false;
    Newer.Parse("<rss><a>x</a></rss>");
    EXPECT_EQ(Newer.Root().Name, "rss");
    EXPECT_EQ(Newer.Root().GetNodes(0)->Content, "x");
}

TEST(XMLReader, MalformedTextRaisesAndLeavesTheDocumentCleared)
{
    TXMLFile Light;
    TXMLFile_LibXmlParser Full;
    // Put there so that the zero count after the failed parse proves that old content was cleared
    // too.
    Light.Root().AddNode();
    try {
        Light.Parse("<?xml version=\"1.0\"?><map><a>x</map>");
        ADD_FAILURE();
    } catch (const EXMLReadError& E) {
        EXPECT_EQ(Message(E), "Malformed XML file: unclosed tag \"a\"");
    }
    EXPECT_EQ(Light.Root().NodeCount(), 0);
    EXPECT_EQ(Light.Root().ParameterCount(), 0);

    EXPECT_THROW(Full.Parse("<map><a>x</map>"), EXMLReadError);
    EXPECT_EQ(Full.Root().NodeCount(), 0);
    try {
        Full.Parse("<map>\n<a></b></map>");
        ADD_FAILURE();
    } catch (const EXMLReadError& E) {
        EXPECT_EQ(Message(E).rfind("Malformed XML file: ", 0), 0u);
        EXPECT_NE(Message(E).find("line 2"), std::string::npos);
    }

    std::string Deep = "<?xml version=\"1.0\"?>";
    // Opens MaxXMLDepth + 2 levels. The text is well formed, so only the depth limit can make the
    // parsers throw.
    for (int I = 0; I <= MaxXMLDepth + 1; ++I)
        Deep += "<n>";
    for (int I = 0; I <= MaxXMLDepth + 1; ++I)
        Deep += "</n>";
    EXPECT_THROW(Light.Parse(Deep), EXMLReadError);
    EXPECT_THROW(Full.Parse(Deep), EXMLReadError);
    EXPECT_EQ(Full.Root().NodeCount(), 0);
}

TEST(XMLReader, LoadsFilesByTheirByteOrderMark)
{
    const std::string Body = "<?xml version=\"1.0\"?>\n<m version=\"0.9\"><t>\xC3\xA9</t></m>\n";
    std::string Utf16 = "\xFF\xFE";
    for (char16_t C : Utf8ToUtf16(Body)) {
        // Low byte first, to agree with the FF FE mark: U+00E9 becomes E9 00.
        Utf16 += char(C & 0xFF);
        Utf16 += char(C >> 8);
    }
    for (const std::string& Bytes : {Body, "\xEF\xBB\xBF" + Body, Utf16}) {
        TTempFile F(Bytes);
        int32_t Version = -1;
        auto Doc = LoadXMLFile(F.Name(), "m", 1, Version, 0);
        ASSERT_NE(Doc, nullptr);
        // Only the whole part of "0.9" counts. Starting from -1 shows that the 0 was really
        // stored.
        EXPECT_EQ(Version, 0);
        EXPECT_EQ(Doc->Root().GetNodes(0)->Content, "\xC3\xA9");
    }
    TXMLFile Doc;
    // Loading a missing file must drop this node as well, without throwing.
    Doc.Root().AddNode();
    Doc.LoadFromFile(u"/nonexistent/velvona.xml", true);
    EXPECT_EQ(Doc.Root().NodeCount(), 0);
    EXPECT_TRUE(Doc.XmlTagRequired);
}
