/*
 * Turns a tree of keys and values into its text form and back. FormatHive walks the tree depth
 * first through FormatNode, and FormatValue gives each value a readable form only where that form
 * reproduces its bytes, with hex as the fallback. ParseHive reads line by line, remembers the key
 * named by the latest bracketed line and hands value lines to ParseValueLine, which steps through
 * them with a TLineParser. The parser files keys and values under their FoldName, so spellings
 * that differ only in case share one entry, and output follows the order of those folded names.
 */
#include "platform/win/RegistryHive.h"

#include <cstdio>

#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace vnreg {

namespace {

constexpr std::string_view HeaderLine = "Velvona registry 1";
constexpr std::string_view EndLine = "end";

constexpr uint32_t TypeSz = 1, TypeExpandSz = 2, TypeBinary = 3, TypeDword = 4, TypeMultiSz = 7,
                   TypeQword = 11;

const char HexDigits[] = "0123456789abcdef";

// Takes both letter cases, although AppendHexByte writes lower case only. The -1 lets callers test
// both digits of a pair before combining them.
int HexValue(char C)
{
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

// The high half goes first, so 0x2A is appended as "2a".
void AppendHexByte(std::string& Out, uint8_t B)
{
    Out += HexDigits[B >> 4];
    Out += HexDigits[B & 15];
}

// Takes an unsigned char because, where plain char is signed, UTF-8 bytes from 0x80 up would be
// negative and pass as control characters; callers holding a char cast it first.
bool IsControl(unsigned char C) { return C < 0x20 || C == 0x7F; }

// ---- texts and names ----

std::u16string Utf16FromLE(const std::vector<uint8_t>& Data, size_t Begin, size_t End)
{
    std::u16string S;
    S.reserve((End - Begin) / 2);
    // End is exclusive and the test needs a whole pair, so an odd last byte would be dropped;
    // TextOf and ItemsOf refuse odd sizes beforehand.
    for (size_t I = Begin; I + 1 < End; I += 2)
        S += char16_t(GetLE16(&Data[I]));
    return S;
}

// Adds the terminating NUL itself: "a" becomes 61 00 00 00. ParseValueLine relies on this both for
// single texts and for each item of a list.
void AppendLE(std::vector<uint8_t>& Out, std::u16string_view S)
{
    for (char16_t C : S) {
        Out.push_back(uint8_t(C & 0xFF));
        Out.push_back(uint8_t(C >> 8));
    }
    Out.push_back(0);
    Out.push_back(0);
}

// UTF-8 of S, or false when S holds a lone surrogate (UTF-8 could not give it back).
bool ToUtf8Exact(std::u16string_view S, std::string& Out)
{
    Out = Utf16ToUtf8(S);
    return Utf8ToUtf16(Out) == S;
}

// Works on bytes. Those of a multi-byte UTF-8 character are all 0x80 or above, so they match no
// case and pass through unchanged, while 0x1F comes out as \x1f.
void AppendQuoted(std::string& Out, std::string_view Utf8)
{
    Out += '"';
    for (unsigned char C : Utf8) {
        switch (C) {
        case '\\': Out += "\\\\"; break;
        case '"': Out += "\\\""; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        default:
            if (IsControl(C)) {
                Out += "\\x";
                AppendHexByte(Out, C);
            } else {
                Out += char(C);
            }
        }
    }
    Out += '"';
}

// "\\" separates the names of a path, so a name holding one must escape it as the reader allows.
void AppendKeyName(std::string& Out, std::u16string_view Name)
{
    for (unsigned char C : Utf16ToUtf8(Name)) {
        // The percent sign must be escaped too, or a key really named "a%41" would be read back as
        // "aA". A key named "A\B" is written as "A%5cB".
        if (C == '%' || C == '\\' || IsControl(C)) {
            Out += '%';
            AppendHexByte(Out, C);
        } else {
            Out += char(C);
        }
    }
}

// ---- values ----

// The texts of REG_SZ data, when the text form gives the same bytes back.
bool TextOf(const TValue& V, std::string& Utf8)
{
    const auto& D = V.Data;
    // The data must end in a whole NUL unit, because AppendLE will put one back on reading. The
    // bytes 61 00 00 00 give "a", while 61 00 alone fails here and FormatValue writes it as hex.
    if (D.size() < 2 || D.size() % 2 != 0 || D[D.size() - 2] != 0 || D.back() != 0)
        return false;
    const std::u16string S = Utf16FromLE(D, 0, D.size() - 2);
    // ParseValueLine refuses a NUL inside a text, so such data has to take the hex form.
    if (S.find(u'\0') != std::u16string::npos)
        return false;
    return ToUtf8Exact(S, Utf8);
}

// The items of REG_MULTI_SZ data: each item ends in NUL and a further NUL ends the list.
bool ItemsOf(const TValue& V, std::vector<std::string>& Items)
{
    const auto& D = V.Data;
    if (D.size() < 2 || D.size() % 2 != 0)
        return false;
    const std::u16string S = Utf16FromLE(D, 0, D.size());
    // With a NUL known to be last, the find in the loop below cannot miss.
    if (S.back() != 0)
        return false;
    std::vector<uint8_t> Again;
    size_t Start = 0;
    // Stops once Start stands on the last unit, which must be the list's own NUL. For a 0 b 0 0,
    // Start goes 0, 2, 4 and 4 + 1 equals the size 5, so the data qualifies. For a 0 it reaches 2,
    // and 3 is not 2: the final NUL is missing. A single NUL is an empty list and qualifies with
    // no items.
    while (Start + 1 < S.size()) {
        const size_t Nul = S.find(u'\0', Start);
        if (Nul == Start)
            return false; // an empty item would end the list early
        std::string Item;
        if (!ToUtf8Exact(std::u16string_view(S).substr(Start, Nul - Start), Item))
            return false;
        Items.push_back(std::move(Item));
        Start = Nul + 1;
    }
    return Start + 1 == S.size();
}

std::string FormatValue(const TValue& V)
{
    std::string Line;
    if (V.Name.empty()) {
        Line = "@";
    } else {
        AppendQuoted(Line, Utf16ToUtf8(V.Name));
    }
    Line += '=';
    std::string Text;
    std::vector<std::string> Items;
    // The conversions are part of the conditions: when TextOf or ItemsOf refuses the data, control
    // drops to the hex branch and whatever they left in Text or Items is not used.
    if ((V.Type == TypeSz || V.Type == TypeExpandSz) && TextOf(V, Text)) {
        Line += V.Type == TypeSz ? "sz:" : "expand:";
        AppendQuoted(Line, Text);
    } else if (V.Type == TypeMultiSz && ItemsOf(V, Items)) {
        Line += "multi:";
        for (size_t I = 0; I < Items.size(); ++I) {
            if (I) Line += ',';
            AppendQuoted(Line, Items[I]);
        }
    } else if ((V.Type == TypeDword && V.Data.size() == 4) || (V.Type == TypeQword && V.Data.size() == 8)) {
        Line += V.Type == TypeDword ? "dword:" : "qword:";
        // The data is little-endian but is written highest byte first, so 2a 00 00 00 reads as
        // 0000002a. ParseValueLine reverses it again.
        for (size_t I = V.Data.size(); I-- > 0;)
            AppendHexByte(Line, V.Data[I]);
    } else {
        if (V.Type == TypeBinary) {
            Line += "binary:";
        } else {
            // Keeps the type number in decimal beside the raw bytes, so a dword of three bytes
            // becomes hex(4): and six digits, and reads back with the same type and size.
            Line += "hex(" + std::to_string(V.Type) + "):";
        }
        for (uint8_t B : V.Data)
            AppendHexByte(Line, B);
    }
    return Line;
}

// Path is one buffer shared by the whole recursion. It holds the escaped path of Node on entry and
// has to be the same again on return.
void FormatNode(const TNode& Node, std::string& Path, bool IsRoot, std::string& Out)
{
    // A key with subkeys and no values needs no line of its own: its subkeys' paths make it.
    if (!Node.Values.empty() || (!IsRoot && Node.Keys.empty())) {
        // For the root the path is empty and the line is "[]", which ParseHive maps back to the
        // root.
        Out += '[';
        Out += Path;
        Out += "]\n";
    }
    // Values must precede the subkeys, since a value line belongs to the latest bracketed line
    // above it.
    for (const auto& [Folded, V] : Node.Values) {
        Out += FormatValue(V);
        Out += '\n';
    }
    for (const auto& [Folded, Child] : Node.Keys) {
        const size_t Length = Path.size();
        // First-level names get no separator in front, because ParseKeyLine refuses the empty name
        // it would create.
        if (!IsRoot) Path += '\\';
        AppendKeyName(Path, Child.Name);
        FormatNode(Child, Path, false, Out);
        Path.resize(Length);
    }
}

// ---- parsing ----

class TLineParser {
public:
    // Holds only a view, so the line's text must outlive the parser. P never passes the end. Take
    // and TakeWord leave P alone on a mismatch, so alternatives can be tried in turn; Quoted, Hex
    // and Number may have consumed input when they fail.
    explicit TLineParser(std::string_view Line) : L(Line) {}
    bool AtEnd() const { return P == L.size(); }
    bool Take(char C)
    {
        if (P < L.size() && L[P] == C) { ++P; return true; }
        return false;
    }
    bool TakeWord(std::string_view W)
    {
        // Near the end substr returns a shorter piece, which simply compares unequal.
        if (L.substr(P, W.size()) == W) { P += W.size(); return true; }
        return false;
    }
    bool Quoted(std::u16string& Out)
    {
        if (!Take('"'))
            return false;
        // Bytes are gathered first and checked as UTF-8 only when complete, because \x escapes may
        // spell the single bytes of one character, as in \xc3\xa9.
        std::string Bytes;
        while (P < L.size() && L[P] != '"') {
            char C = L[P++];
            if (IsControl(uint8_t(C)))
                return false;
            if (C == '\\') {
                if (P >= L.size())
                    return false;
                switch (L[P++]) {
                case '\\': C = '\\'; break;
                case '"': C = '"'; break;
                case 'n': C = '\n'; break;
                case 'r': C = '\r'; break;
                case 't': C = '\t'; break;
                case 'x': {
                    if (P + 2 > L.size())
                        return false;
                    const int H = HexValue(L[P]), Lo = HexValue(L[P + 1]);
                    if (H < 0 || Lo < 0)
                        return false;
                    C = char(H * 16 + Lo);
                    P += 2;
                    break;
                }
                default:
                    return false;
                }
            }
            Bytes += C;
        }
        // The loop also ends when the line runs out; only a closing quote found here tells the two
        // cases apart.
        if (!Take('"') || !IsValidUtf8(Bytes))
            return false;
        Out = Utf8ToUtf16(Bytes);
        return true;
    }
    // Reads to the end of the line, so it must be the last field. No digits at all is valid and
    // adds nothing; an odd number of digits fails.
    bool Hex(std::vector<uint8_t>& Out)
    {
        while (P < L.size()) {
            if (P + 2 > L.size())
                return false;
            const int H = HexValue(L[P]), Lo = HexValue(L[P + 1]);
            if (H < 0 || Lo < 0)
                return false;
            Out.push_back(uint8_t(H * 16 + Lo));
            P += 2;
        }
        return true;
    }
    bool Number(uint32_t& Out)
    {
        const size_t Start = P;
        uint64_t V = 0;
        // Ten digits fit easily in 64 bits, so the range test below sees the true value:
        // 4294967295 passes, 4294967296 does not. An eleventh digit stays unread and makes the
        // caller's Take(')') fail.
        while (P < L.size() && L[P] >= '0' && L[P] <= '9' && P - Start < 10)
            V = V * 10 + uint64_t(L[P++] - '0');
        if (P == Start || V > 0xFFFFFFFFu)
            return false;
        Out = uint32_t(V);
        return true;
    }

private:
    std::string_view L;
    size_t P = 0;
};

bool ParseValueLine(std::string_view Line, TValue& V)
{
    TLineParser In(Line);
    // "@" leaves the name empty, which is how FormatValue recognises the unnamed value.
    if (!In.Take('@') && !In.Quoted(V.Name))
        return false;
    if (!In.Take('='))
        return false;
    const bool IsSz = In.TakeWord("sz:");
    if (IsSz || In.TakeWord("expand:")) {
        V.Type = IsSz ? TypeSz : TypeExpandSz;
        std::u16string Text;
        if (!In.Quoted(Text) || !In.AtEnd() || Text.find(u'\0') != std::u16string::npos)
            return false;
        AppendLE(V.Data, Text);
        return true;
    }
    if (In.TakeWord("multi:")) {
        V.Type = TypeMultiSz;
        bool First = true;
        // An empty list skips the loop and becomes just 00 00, the form ItemsOf accepts for no
        // items. A comma must be followed by another item, so a trailing one fails.
        while (!In.AtEnd()) {
            std::u16string Item;
            if ((!First && !In.Take(',')) || !In.Quoted(Item) || Item.empty() ||
                Item.find(u'\0') != std::u16string::npos)
                return false;
            AppendLE(V.Data, Item);
            First = false;
        }
        V.Data.push_back(0);
        V.Data.push_back(0);
        return true;
    }
    const bool IsDword = In.TakeWord("dword:");
    if (IsDword || In.TakeWord("qword:")) {
        V.Type = IsDword ? TypeDword : TypeQword;
        std::vector<uint8_t> BigEndian;
        if (!In.Hex(BigEndian) || BigEndian.size() != (IsDword ? 4u : 8u))
            return false;
        V.Data.assign(BigEndian.rbegin(), BigEndian.rend());
        return true;
    }
    if (In.TakeWord("binary:")) {
        V.Type = TypeBinary;
        return In.Hex(V.Data);
    }
    if (In.TakeWord("hex(")) {
        return In.Number(V.Type) && In.Take(')') && In.Take(':') && In.Hex(V.Data);
    }
    return false;
}

// The node of a "[path]" line, made with its parents when missing.
TNode* ParseKeyLine(std::string_view Line, TNode& Root)
{
    // ParseHive has already checked both brackets and handled "[]", so at least one character
    // remains.
    const std::string_view Path = Line.substr(1, Line.size() - 2);
    TNode* Node = &Root;
    size_t Start = 0;
    while (Start < Path.size()) {
        // The split is made on the raw text, before decoding, so a backslash written as %5c stays
        // part of its name.
        size_t End = Path.find('\\', Start);
        if (End == std::string_view::npos) End = Path.size();
        std::string Name;
        for (size_t I = Start; I < End; ++I) {
            const char C = Path[I];
            if (IsControl(uint8_t(C)))
                return nullptr;
            if (C == '%') {
                // Both digits must lie before End; an escape may not reach across a separator.
                if (I + 2 >= End)
                    return nullptr;
                const int H = HexValue(Path[I + 1]), Lo = HexValue(Path[I + 2]);
                if (H < 0 || Lo < 0)
                    return nullptr;
                Name += char(H * 16 + Lo);
                I += 2;
            } else {
                Name += C;
            }
        }
        if (Name.empty() || !IsValidUtf8(Name))
            return nullptr;
        const std::u16string Name16 = Utf8ToUtf16(Name);
        // Makes the node when it is missing. Elements of a std::map keep their address as others
        // are added, so the pointers held here and in ParseHive stay valid.
        TNode& Child = Node->Keys[FoldName(Name16)];
        // The first spelling met is kept; a later path in another case reaches the same node
        // without renaming it.
        if (Child.Name.empty()) Child.Name = Name16;
        Node = &Child;
        Start = End + 1;
        if (End + 1 == Path.size())
            return nullptr; // a trailing backslash
    }
    return Node;
}

}

// Replaces units one for one, so the length stays the same. Examples are 0xE9 to 0xC9 and 0x451 to
// 0x401. The division sign 0xF7 and the final sigma 0x3C2 have no capital at that distance and
// stay, as does everything outside the listed ranges. Map keys depend on this result, so tree
// lookups must fold in the same way.
std::u16string FoldName(std::u16string_view Name)
{
    std::u16string F(Name);
    for (char16_t& C : F) {
        if (C >= u'a' && C <= u'z') C -= 0x20;
        else if (C < 0xE0) continue;
        else if (C <= 0xFE && C != 0xF7) C -= 0x20;           // Latin-1
        else if (C >= 0x3B1 && C <= 0x3C9 && C != 0x3C2) C -= 0x20; // Greek
        else if (C >= 0x430 && C <= 0x44F) C -= 0x20;         // Cyrillic
        else if (C >= 0x450 && C <= 0x45F) C -= 0x50;
    }
    return F;
}

bool ParseHive(std::string_view Text, TNode& Root)
{
    // Old content goes first. After a failure Root keeps whatever was read up to the bad line, so
    // callers must heed the result.
    Root = TNode();
    TNode* Current = nullptr;
    size_t Pos = 0;
    bool SawHeader = false;
    while (Pos < Text.size()) {
        const size_t Nl = Text.find('\n', Pos);
        if (Nl == std::string_view::npos)
            return false; // every line, the last one too, ends in a line feed
        std::string_view Line = Text.substr(Pos, Nl - Pos);
        Pos = Nl + 1;
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        if (!SawHeader) {
            if (Line != HeaderLine)
                return false;
            SawHeader = true;
        } else if (Line == EndLine) {
            // Nothing may follow the end line, not even a blank one.
            return Pos == Text.size();
        } else if (Line.empty() || Line[0] == '#') {
            continue;
        } else if (Line[0] == '[') {
            if (Line.size() < 2 || Line.back() != ']')
                return false;
            Current = Line.size() == 2 ? &Root : ParseKeyLine(Line, Root);
            if (!Current)
                return false;
        } else {
            TValue V;
            // Current is null until the first bracketed line, so a value before any key is
            // refused.
            if (!Current || !ParseValueLine(Line, V))
                return false;
            // A repeated name replaces the earlier value, spelling included.
            Current->Values[FoldName(V.Name)] = std::move(V);
        }
    }
    // Reached when the text ran out without an end line, which includes empty text.
    return false;
}

// An empty tree gives just the header and end lines, which ParseHive accepts.
std::string FormatHive(const TNode& Root)
{
    std::string Out(HeaderLine);
    Out += '\n';
    std::string Path;
    FormatNode(Root, Path, true, Out);
    Out += EndLine;
    Out += '\n';
    return Out;
}

}
