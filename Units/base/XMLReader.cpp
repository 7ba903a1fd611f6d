/*
 * Turns XML text into a tree of TXMLNode objects by one of two parsers and writes such a tree back
 * as indented lines. The scanner in the unnamed namespace moves string views along the text: Parse
 * takes off the declaration and the root tag, then ParseNode and ReadTagContent cut out one
 * element after another and recurse. The tokenizer variant builds the nodes from callbacks and a
 * stack of ancestors. Files first go through ReadTextFile, which settles encoding and line ends,
 * and LoadXMLFile adds the checks of root name and version.
 */
#include "Units/base/XMLReader.h"
#include "platform/win/FileWrite.h"

#include <cstdio>
#include <fstream>

#include "Units/base/NetTools.h"
#include "Units/base/VersionFunc.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/xml/XmlTokenizer.h"

namespace {

// The scanner works on views of the one text it was given: nothing is copied while it reads.
bool IsSpace(char C)
{
    // Control characters count as blanks too. Without the cast, bytes from 0x80 up would be
    // negative where char is signed and so pass as blanks, which would eat into UTF-8 letters.
    return static_cast<unsigned char>(C) <= 32;
}

std::string_view Trim(std::string_view S)
{
    while (!S.empty() && IsSpace(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && IsSpace(S.back()))
        S.remove_suffix(1);
    return S;
}

// Where LowerNeedle (already lower case) first occurs in Text from From on, ignoring case.
size_t FindNoCase(std::string_view Text, std::string_view LowerNeedle, size_t From)
{
    // The size test also keeps the subtraction for Last from wrapping round, and I <= Last keeps
    // Text[I + K] within the text.
    if (LowerNeedle.empty() || LowerNeedle.size() > Text.size())
        return std::string_view::npos;
    const char First = LowerNeedle[0];
    // For a needle that starts with a letter the two differ and the loop tests each position;
    // otherwise they are equal and mark the case where find can jump ahead.
    const char FirstUpper = First >= 'a' && First <= 'z' ? char(First - 'a' + 'A') : First;
    const size_t Last = Text.size() - LowerNeedle.size();
    for (size_t I = From; I <= Last; ++I) {
        if (First == FirstUpper) {
            // Every needle the scanner looks for starts with '<': the library's search jumps
            // to the candidates.
            I = Text.find(First, I);
            // find gives npos when nothing is left, which is greater than Last as well, so one
            // test covers both a missing and a too late candidate.
            if (I > Last)
                return std::string_view::npos;
        } else if (Text[I] != First && Text[I] != FirstUpper) {
            continue;
        }
        size_t K = 1;
        while (K < LowerNeedle.size() && LowerChar(Text[I + K]) == LowerNeedle[K])
            ++K;
        if (K == LowerNeedle.size())
            return I;
    }
    return std::string_view::npos;
}

// Kept in lower case because FindNoCase lowers the text but not the needle.
constexpr std::string_view CDataStart = "<![cdata[";
constexpr std::string_view CDataEnd = "]]>";

void SkipBlanks(std::string_view& Text)
{
    while (!Text.empty() && IsSpace(Text.front()))
        Text.remove_prefix(1);
}

// Steps over "-->" left at the front, with the blanks around it, so that the next tag is met at
// once. substr on a shorter text simply gives fewer characters, so the end needs no test.
void SkipMarkers(std::string_view& Text)
{
    SkipBlanks(Text);
    while (Text.substr(0, 3) == "-->") {
        Text.remove_prefix(3);
        SkipBlanks(Text);
    }
}

// An empty Name tells the caller that no tag was found. Closed means that no content and no
// closing tag follow. The views are valid as long as the scanned text.
struct TTag {
    std::string_view Name;
    std::string_view Attributes;
    bool Closed = false;
};

// Takes one tag off the front of Text. When something other than '<' comes first, only blanks and
// markers are removed, and a caller that needs them must keep its own copy of the view.
TTag ReadTag(std::string_view& Text)
{
    TTag Tag;
    SkipMarkers(Text);
    if (Text.empty() || Text.front() != '<')
        return Tag;
    size_t Gt = Text.find('>');
    // Without a '>' the whole rest counts as the tag and Text ends up empty.
    std::string_view Inner = Text.substr(1, Gt == std::string_view::npos ? std::string_view::npos : Gt - 1);
    Text.remove_prefix(Gt == std::string_view::npos ? Text.size() : Gt + 1);
    // Both "<br/>" and a declaration such as <?xml version="1.0"?> end as closed tags, with the
    // names "br" and "xml".
    if (!Inner.empty() && Inner.back() == '/') {
        Tag.Closed = true;
        Inner.remove_suffix(1);
    } else if (Inner.size() >= 2 && Inner.front() == '?' && Inner.back() == '?') {
        Tag.Closed = true;
        Inner = Inner.substr(1, Inner.size() - 2);
    }
    size_t Space = 0;
    while (Space < Inner.size() && !IsSpace(Inner[Space]))
        ++Space;
    Tag.Name = Inner.substr(0, Space);
    Tag.Attributes = Trim(Inner.substr(Space));
    return Tag;
}

// One attribute from the front of Attributes; false when none is left.
bool ReadAttribute(std::string_view& Attributes, std::string_view& Name, std::string_view& Value)
{
    if (Attributes.empty())
        return false;
    size_t Space = 0;
    while (Space < Attributes.size() && !IsSpace(Attributes[Space]))
        ++Space;
    // A blank inside quotes must not end the item. In a="x y" b=1 the first blank is at 4 and the
    // quote at 2, so the end moves past the closing quote at 6 to 7, and b=1 is left for the next
    // call. With no quote, npos fails the comparison.
    const size_t Quote = Attributes.find('"');
    if (Quote < Space) {
        const size_t Closing = Attributes.find('"', Quote + 1);
        Space = Closing == std::string_view::npos ? Attributes.size() : Closing + 1;
        while (Space < Attributes.size() && !IsSpace(Attributes[Space]))
            ++Space;
    }
    std::string_view Item = Attributes.substr(0, Space);
    Attributes = Trim(Attributes.substr(Space));
    const size_t Eq = Item.find('=');
    if (Eq == std::string_view::npos) {
        // A bare name is an attribute with an empty value; OpeningTag writes it back as a bare
        // name.
        Name = Item;
        Value = {};
        return true;
    }
    Name = Item.substr(0, Eq);
    Value = Item.substr(Eq + 1);
    if (!Value.empty() && Value.front() == '"')
        Value.remove_prefix(1);
    // The last quote goes only if it is the first one left in the value. For "" the opening quote
    // is already gone, so the remaining one is removed and the value is empty.
    if (!Value.empty() && Value.find('"') == Value.size() - 1)
        Value.remove_suffix(1);
    return true;
}

// An attribute that is absent and one without a value give the same empty view.
std::string_view AttributeValue(std::string_view Attributes, std::string_view Wanted)
{
    std::string_view Name, Value;
    while (ReadAttribute(Attributes, Name, Value))
        if (SameText(Name, Wanted))
            return Value;
    return {};
}

// Values are stored as they stand in the text, without decoding. When a name occurs twice the
// first one stays, as AddParameter refuses the second.
void AddAttributes(TXMLNode& Node, std::string_view Attributes)
{
    std::string_view Name, Value;
    while (ReadAttribute(Attributes, Name, Value))
        Node.AddParameter(std::string(Name), std::string(Value));
}

// Tells elements from plain text: a '<' that opens a CDATA section does not count, and the search
// goes on behind that section. An unterminated section hides the rest, so the answer is false.
bool HasChildTags(std::string_view Content)
{
    size_t I = 0;
    while ((I = Content.find('<', I)) != std::string_view::npos) {
        if (FindNoCase(Content.substr(I, CDataStart.size()), CDataStart, 0) != 0)
            return true;
        const size_t End = Content.find(CDataEnd, I + CDataStart.size());
        if (End == std::string_view::npos)
            return false;
        I = End + CDataEnd.size();
    }
    return false;
}

// The content of the element named Name whose opening tag was just read, up to its closing
// tag; CDATA sections of its own are stepped over whole (and kept in the content), so a closing
// tag inside one does not end the element.
std::string_view ReadTagContent(std::string_view& Text, std::string_view Name)
{
    // Close is lower case for FindNoCase, so <Item> may be ended by </ITEM>.
    std::string Close = "</";
    for (char C : Name)
        Close += LowerChar(C);
    Close += '>';
    size_t CloseAt = FindNoCase(Text, Close, 0);
    if (CloseAt == std::string_view::npos)
        throw EXMLReadError("Malformed XML file: unclosed tag \"" + std::string(Name) + "\"");
    size_t Start = 0;
    for (;;) {
        // Only up to the close tag: a search of the whole rest would make parsing quadratic.
        const size_t Section = FindNoCase(Text.substr(0, CloseAt), CDataStart, Start);
        if (Section == std::string_view::npos)
            break;
        // The section belongs to this element when it is the next '<', or at least comes before
        // the next '>'. Otherwise a child's tag stands before it, and the section is left to that
        // child.
        const size_t NextLt = Text.find('<', Start);
        const size_t NextGt = Text.find('>', Start);
        if (NextLt != Section && !(Section < NextGt))
            break;
        const size_t SectionEnd = Text.find(CDataEnd, Section + CDataStart.size());
        if (SectionEnd == std::string_view::npos)
            break;
        // The close tag found so far may lie inside the section, so it is sought again behind it.
        // For element a with the text <![CDATA[</a>]]></a> the first hit is at 9, the section ends
        // at 16, and the second hit at 16 is taken.
        Start = SectionEnd + CDataEnd.size();
        CloseAt = FindNoCase(Text, Close, Start);
        if (CloseAt == std::string_view::npos) {
            // After a section the close tag may be missing: the rest then becomes the content and
            // nothing is thrown, unlike at the first search.
            const std::string_view Content = Text;
            Text = {};
            return Content;
        }
    }
    const std::string_view Content = Text.substr(0, CloseAt);
    // Leaves Text behind the close tag, where ParseNode goes on with the next sibling.
    Text.remove_prefix(CloseAt + Close.size());
    return Content;
}

void ParseNode(TXMLNode& Node, std::string_view Content, int32_t Depth)
{
    // The root is parsed at depth 1, so depth 256 still passes and 257 throws. The limit bounds
    // the recursion and thereby the stack.
    if (Depth > MaxXMLDepth)
        throw EXMLReadError("Malformed XML file: elements nested deeper than " + std::to_string(MaxXMLDepth) +
                            " levels");
    while (!Trim(Content).empty()) {
        // ReadTag may move Content past blanks and markers before it finds no tag, so the text is
        // decoded from this earlier view.
        std::string_view Before = Content;
        TTag Tag = HasChildTags(Content) ? ReadTag(Content) : TTag();
        // Text ends the loop, as the whole rest is taken as content. For x<b/> no child is made,
        // since the text does not begin with a tag.
        if (Tag.Name.empty()) {
            // Text that does not start with a tag is the node's content.
            Node.Content = XMLDecodeText(Before);
            return;
        }
        TXMLNode* Child = Node.AddNode();
        Child->Name = std::string(Tag.Name);
        AddAttributes(*Child, Tag.Attributes);
        // ReadTagContent moves Content past the child before the recursion starts, so the loop
        // goes on with the next sibling.
        if (!Tag.Closed)
            ParseNode(*Child, ReadTagContent(Content, Tag.Name), Depth + 1);
    }
}

std::string Indent(int32_t Depth)
{
    return std::string(size_t(2 * std::max(Depth, 0)), ' ');
}

// OpeningTag, WriteBody and Write all ask this one question; if their answers differed, tags would
// be left unclosed or closed twice.
bool HasClosingTag(const TXMLNode& Node)
{
    return !Node.Content.empty() || Node.NodeCount() > 0;
}

// Gives <a/> or <a b="1" /> for a node without a body, else just the opening tag. Attribute values
// are written as stored.
std::string OpeningTag(const TXMLNode& Node)
{
    std::string S = "<" + Node.Name;
    for (int32_t I = 0; I < Node.ParameterCount(); ++I) {
        const TXMLParameter* P = Node.GetParameters(I);
        S += ' ';
        S += P->Name();
        if (!P->Value.empty())
            S += "=\"" + P->Value + "\"";
    }
    if (!HasClosingTag(Node))
        S += Node.ParameterCount() > 0 ? " /" : "/";
    return S + ">";
}

// Writes a node's body; Line is its opening tag, pending. True when the node has children.
bool WriteBody(const TXMLNode& Node, int32_t Depth, std::string& Line, std::vector<std::string>& Lines)
{
    // A leaf with content stays in Line, so that the caller can put text and closing tag on one
    // line, as in <a>text</a>. An empty leaf is complete and is written here.
    if (Node.NodeCount() == 0) {
        if (!Node.Content.empty())
            Line += Node.LiteralContent ? "<![CDATA[" + Node.Content + "]]>" : XMLEncodeText(Node.Content);
        else
            Lines.push_back(Indent(Depth - 1) + Line);
        return false;
    }
    // Line is empty for the root, whose opening tag Write has already put out.
    if (!Line.empty())
        Lines.push_back(Indent(Depth - 1) + Line);
    for (int32_t I = 0; I < Node.NodeCount(); ++I) {
        const TXMLNode& Child = *Node.GetNodes(I);
        std::string ChildLine = OpeningTag(Child);
        // The child gets Depth + 1 and indents its opening line by one less, so it lines up with
        // the closing tag written below. Children of the root, at Depth 1, get two blanks.
        const bool HadChildren = WriteBody(Child, Depth + 1, ChildLine, Lines);
        if (HasClosingTag(Child))
            Lines.push_back(Indent(Depth) + (HadChildren ? "" : ChildLine) + "</" + Child.Name + ">");
    }
    return true;
}

// The file's text in the 8-bit code page; line ends become CR LF.
bool ReadTextFile(const std::u16string& FileName, std::string& Text)
{
    std::ifstream F(Utf16ToUtf8(FileName), std::ios::binary);
    if (!F)
        return false;
    std::string Bytes((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
    std::string Decoded;
    auto Utf16 = [&](bool BigEndian) {
        std::u16string W;
        // Starts behind the two-byte mark; an odd byte at the end is dropped. Little-endian bytes
        // 41 00 give 0x0041.
        for (size_t I = 2; I + 1 < Bytes.size(); I += 2) {
            const auto A = static_cast<unsigned char>(Bytes[I]), B = static_cast<unsigned char>(Bytes[I + 1]);
            W += char16_t(BigEndian ? (A << 8 | B) : (B << 8 | A));
        }
        return Utf16ToUtf8(W);
    };
    if (Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        Decoded = Bytes.substr(3);
    else if (Bytes.compare(0, 2, "\xFF\xFE") == 0)
        Decoded = Utf16(false);
    else if (Bytes.compare(0, 2, "\xFE\xFF") == 0)
        Decoded = Utf16(true);
    else
        Decoded = std::move(Bytes);
    Text.clear();
    // The extra 1/32 leaves room for the CRs that a file with bare LF line ends gains.
    Text.reserve(Decoded.size() + Decoded.size() / 32);
    for (size_t I = 0; I < Decoded.size(); ++I) {
        const char C = Decoded[I];
        if (C == '\r' || C == '\n') {
            // A CR LF pair counts as one line end; without this step it would come out as two.
            if (C == '\r' && I + 1 < Decoded.size() && Decoded[I + 1] == '\n')
                ++I;
            Text += "\r\n";
        } else {
            Text += C;
        }
    }
    // A text that is not empty always leaves here with a line end, even if the file had none.
    if (!Text.empty() && Text.back() != '\n')
        Text += "\r\n";
    return true;
}

} // namespace

TXMLNode::~TXMLNode()
{
    // FParameters holds bare pointers, so the attributes must be deleted explicitly; Clear does
    // that.
    Clear();
}

TXMLNode* TXMLNode::GetNodes(int32_t Index) const
{
    return Index >= 0 && Index < NodeCount() ? FNodes[size_t(Index)].get() : nullptr;
}

TXMLParameter* TXMLNode::GetParameters(int32_t Index) const
{
    return Index >= 0 && Index < ParameterCount() ? static_cast<TXMLParameter*>(FParameters.Objects(Index)) : nullptr;
}

TXMLNode* TXMLNode::AddNode()
{
    // Asking the owner lets a class derived from TXMLFile supply its own node type. The node stays
    // owned by this one, and its address does not change as more are added, since the vector holds
    // pointers.
    FNodes.emplace_back(FOwner ? FOwner->CreateNode() : new TXMLNode(nullptr));
    return FNodes.back().get();
}

int32_t TXMLNode::AddParameter(const std::string& aName, const std::string& Value)
{
    auto* P = new TXMLParameter(aName, Value);
    // The index is the sorted place, so adding an attribute can shift the indices of others.
    const int32_t Index = FParameters.AddObjectAbc(AnsiToUnicode(aName), P);
    // A refused attribute is in no list, and nothing else would free it.
    if (Index < 0)
        delete P;
    return Index;
}

TXMLNode* TXMLNode::AddSimpleNode(const std::string& aName, const std::string& aContent, bool UseDefault,
                                  const std::string& DefaultValue)
{
    return AddSimpleNodeEx(aName, aContent, false, UseDefault, DefaultValue);
}

TXMLNode* TXMLNode::AddSimpleNodeEx(const std::string& aName, const std::string& aContent, bool Literal,
                                    bool UseDefault, const std::string& DefaultValue)
{
    if (UseDefault && aContent == DefaultValue)
        return nullptr;
    TXMLNode* N = AddNode();
    N->Name = aName;
    N->Content = aContent;
    N->LiteralContent = Literal;
    return N;
}

void TXMLNode::Clear()
{
    FNodes.clear();
    // The objects must go before the list is cleared, because the list is the one place that knows
    // their addresses.
    for (int32_t I = 0; I < FParameters.Count(); ++I)
        delete static_cast<TXMLParameter*>(FParameters.Objects(I));
    FParameters.Clear();
    Content.clear();
}

int32_t TXMLNode::IndexOfParameter(const std::string& aName) const
{
    return FParameters.IndexOfAbc(AnsiToUnicode(aName));
}

std::string TXMLNode::ValueOfParameter(const std::string& aName) const
{
    const int32_t I = IndexOfParameter(aName);
    // A missing attribute and one with an empty value look the same here; IndexOfParameter tells
    // them apart.
    return I < 0 ? std::string() : GetParameters(I)->Value;
}

// Made directly, not by CreateNode: within this constructor a virtual call would not reach a
// derived class.
TXMLFile::TXMLFile() : FRoot(new TXMLNode(this)) {}

TXMLFile::~TXMLFile() = default;

void TXMLFile::Parse(std::string_view Text)
{
    Clear();
    try {
        Text = Trim(Text);
        TTag First = ReadTag(Text);
        const bool IsDeclaration = SameText(First.Name, "xml");
        // When the declaration is required, a missing one or a version other than 1.0 ends the
        // parse quietly with an empty document. When it is optional, its version does not matter.
        if (IsDeclaration ? AttributeValue(First.Attributes, "version") != "1.0" && XmlTagRequired
                          : XmlTagRequired)
            return;
        // Without a declaration (allowed when it is optional) the first tag is the root.
        TTag RootTag = IsDeclaration ? ReadTag(Text) : First;
        if (RootTag.Name.empty())
            return;
        AddAttributes(*FRoot, RootTag.Attributes);
        // What follows the root's closing tag is not looked at.
        const std::string_view Content = RootTag.Closed ? std::string_view() : ReadTagContent(Text, RootTag.Name);
        FRoot->Name = std::string(RootTag.Name);
        ParseNode(*FRoot, Content, 1);
    } catch (const EXMLReadError&) {
        Clear();
        throw;
    }
}

void TXMLFile::LoadFromFile(const std::u16string& FileName, bool XMLTagIsOptional)
{
    std::string Text;
    ReadTextFile(FileName, Text);
    XmlTagRequired = XMLTagIsOptional;
    try {
        Parse(Text);
    } catch (...) {
        XmlTagRequired = true;
        throw;
    }
    // The setting holds for one load: it goes back to true here and, if Parse throws, in the
    // handler, whatever it was before.
    XmlTagRequired = true;
}

void TXMLFile::Write(std::vector<std::string>& Lines) const
{
    Lines.clear();
    Lines.emplace_back("<?xml version=\"1.0\"?>");
    Lines.push_back(OpeningTag(*FRoot));
    std::string Pending;
    WriteBody(*FRoot, 1, Pending, Lines);
    if (HasClosingTag(*FRoot))
        Lines.push_back("</" + FRoot->Name + ">");
}

bool TXMLFile::SaveToFile(const std::u16string& FileName) const
{
    std::vector<std::string> Lines;
    Write(Lines);
    std::string Text;
    for (const std::string& L : Lines)
        Text += L + "\r\n";
    return SaveFileThroughTemp(Utf16ToUtf8(FileName), Text.data(), Text.size());
}

// Builds the tree from events and does not look at XmlTagRequired. CurrentNode is the open
// element, null outside the root, and NodeStack holds its ancestors.
void TXMLFile_LibXmlParser::Parse(std::string_view Text)
{
    Clear();
    std::vector<TXMLNode*> NodeStack;
    TXMLNode* CurrentNode = nullptr;
    TXmlTokenHandler H;
    H.OnStartTag = [&](const std::string& Name, const std::vector<std::pair<std::string, std::string>>& Attrs) {
        if (CurrentNode) {
            if (int32_t(NodeStack.size()) >= MaxXMLDepth)
                throw EXMLReadError("elements nested deeper than " + std::to_string(MaxXMLDepth) + " levels");
            NodeStack.push_back(CurrentNode);
            CurrentNode = CurrentNode->AddNode();
        } else {
            CurrentNode = &Root();
        }
        CurrentNode->Name = Name;
        for (const auto& [N, V] : Attrs)
            CurrentNode->AddParameter(N, V);
    };
    H.OnEndTag = [&](const std::string&) {
        // An empty stack means that the root itself has just ended.
        if (NodeStack.empty()) {
            CurrentNode = nullptr;
        } else {
            CurrentNode = NodeStack.back();
            NodeStack.pop_back();
        }
    };
    H.OnContent = [&](const std::string& Part, bool CData) {
        // Blank text between elements would otherwise overwrite content already set; a CDATA
        // section counts even when blank. LiteralContent is not set, so such text is later written
        // escaped.
        if (CurrentNode && (CData || !Trim(Part).empty()))
            CurrentNode->Content = Part;
    };
    std::string Error;
    if (!TokenizeXml(Text, H, Error)) {
        Clear();
        throw EXMLReadError("Malformed XML file: " + Error);
    }
}

std::unique_ptr<TXMLFile> LoadXMLFile(const std::u16string& FileName, const std::string& RootName,
                                      int32_t MaxVersion, int32_t& Version, int32_t ParserKind)
{
    Version = 0;
    // LoadFromFile takes a missing file for an empty text, so existence is tested here.
    std::ifstream Probe(Utf16ToUtf8(FileName));
    if (!Probe || RootName.empty())
        return nullptr;
    std::unique_ptr<TXMLFile> Doc;
    if (ParserKind == 0)
        Doc = std::make_unique<TXMLFile>();
    else if (ParserKind == 1)
        Doc = std::make_unique<TXMLFile_LibXmlParser>();
    else
        return nullptr;
    try {
        Doc->LoadFromFile(FileName, false);
    } catch (const EXMLReadError&) {
        return nullptr;
    }
    // Also catches a document that Parse left empty without an error, since the name of a new root
    // is empty and RootName is not.
    if (!SameText(Doc->Root().Name, RootName))
        return nullptr;
    // The major number is in the low 16 bits. Version is set before the test, so a caller that
    // gets nullptr can still see it: with MaxVersion 2, a file of version 3 leaves 3 there.
    Version = int32_t(VersionStrToWords(AnsiToUnicode(Doc->Root().ValueOfParameter("version"))) & 0xFFFF);
    if (Version > MaxVersion)
        return nullptr;
    return Doc;
}
