/*
 * Turns RTF into plain UTF-16 text, keeping characters and line breaks and dropping formatting.
 * ExtractPlainText loops over three readers that share CurrentIndex: control words, braces, then a
 * run of text. ReadToken cuts one control word from the input and Act applies it to the output or
 * to the parser's state, such as code page, font and fallback count. Hex escapes are gathered in
 * RunningEscapeChars and decoded together, because one character may take several bytes.
 * RtfToPlainText runs all this on one shared parser.
 */
#include "engine/files/Rtf.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

#include "platform/win/CodePage.h"

namespace {

constexpr int32_t WesternCodePage = 1252;

// Digits and the minus sign belong to the word because a parameter follows directly, as in u-4051.
// Capitals end a word.
bool IsWordLetter(char C)
{
    return C == '\'' || C == '*' || C == '-' || (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z');
}

bool IsHexDigit(char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }

// Expects a digit IsHexDigit has accepted. Setting bit 0x20 turns a capital into its small letter,
// so F and f both give 15.
int HexValue(char C) { return C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10; }

// The whole string has to be a number: empty text, "12a" and values beyond 32 bits give nullopt,
// and the callers choose their own default.
std::optional<int32_t> ParseNumber(std::string_view S)
{
    int32_t Value = 0;
    const auto [End, Error] = std::from_chars(S.data(), S.data() + S.size(), Value);
    if (S.empty() || Error != std::errc() || End != S.data() + S.size())
        return std::nullopt;
    return Value;
}

std::string_view Trim(std::string_view S)
{
    // The cast keeps bytes from 0x80 up from counting as negative and being trimmed like blanks.
    while (!S.empty() && uint8_t(S.front()) <= ' ')
        S.remove_prefix(1);
    while (!S.empty() && uint8_t(S.back()) <= ' ')
        S.remove_suffix(1);
    return S;
}

struct TSymbolWord {
    std::string_view Word;
    char16_t Char;
};

// Compared with the whole word. The wide spaces become ordinary blanks.
constexpr TSymbolWord SymbolWords[] = {
    {"emdash", u'\u2014'}, {"endash", u'\u2013'}, {"emspace", u' '},       {"enspace", u' '},
    {"qmspace", u' '},     {"lquote", u'\u2018'}, {"rquote", u'\u2019'},   {"ldblquote", u'\u201C'},
    {"rdblquote", u'\u201D'}, {"bullet", u'\u2022'},
};

} // namespace

// Pos must already be past the opening brace. The content comes back without its closing brace,
// and Pos ends up behind it: "a{b}c}d" gives "a{b}c" and leaves Pos at d. An unclosed group runs
// to the end of the text.
std::string TRtfParser::ReadGroup(std::string_view Text, size_t& Pos)
{
    std::string Group;
    int Depth = 0;
    while (Pos < Text.size()) {
        const char C = Text[Pos++];
        // The backslash is kept with its character, so the result can go through ReadToken again,
        // as the font table does.
        if (C == '\\') {
            // An escaped brace opens or closes nothing.
            Group += C;
            if (Pos < Text.size())
                Group += Text[Pos++];
        } else if (C == '}') {
            if (Depth-- == 0)
                break;
            Group += C;
        } else {
            if (C == '{')
                ++Depth;
            Group += C;
        }
    }
    return Group;
}

// Returns an empty token when Pos is not at a backslash, and also after a group it has skipped.
// Once at a backslash it moves past it, whatever follows, so callers that loop make progress.
TRtfToken TRtfParser::ReadToken(std::string_view Text, size_t& Pos)
{
    if (Pos >= Text.size() || Text[Pos] != '\\')
        return {};
    ++Pos;
    if (Pos < Text.size() && (Text[Pos] == '\\' || Text[Pos] == '{' || Text[Pos] == '}'))
        return {rtkSymbol, std::string(1, Text[Pos++])};

    std::string Word;
    bool BlankTaken = false;
    if (Pos < Text.size() && Text[Pos] == '\'') {
        Word = Text[Pos++];
        // The apostrophe and at most two digits. A blank after them is text and stays, unlike the
        // one that ends a control word.
        while (Word.size() < 3 && Pos < Text.size() && IsHexDigit(Text[Pos]))
            Word += Text[Pos++];
    } else {
        while (Pos < Text.size()) {
            const char C = Text[Pos];
            // One blank after a word only ends it and is swallowed; a second one is text.
            if (C == ' ') {
                ++Pos;
                BlankTaken = true;
                break;
            }
            if (!IsWordLetter(C))
                break;
            Word += C;
            ++Pos;
        }
    }
    if (Word.empty())
        return {};

    const std::string_view W = Word;
    const auto Rest = [&](size_t From) { return std::string(W.substr(From)); };
    // Marks a group that readers may ignore. Its brace is already behind Pos, so ReadGroup takes
    // everything up to the matching close.
    if (W[0] == '*') {
        ReadGroup(Text, Pos);
        return {};
    }
    // Has to come before the test for u, which would take these words for Unicode characters.
    if (W.starts_with("uc") || W.starts_with("ul"))
        return {rtkWord, Word};
    if (W[0] == 'u') {
        // Letters after the number are the fallback for readers without Unicode, not part of
        // the word: they go back to the text, and so does the blank that ended the word.
        size_t NumberEnd = W.size();
        while (NumberEnd > 1 && !(W[NumberEnd - 1] >= '0' && W[NumberEnd - 1] <= '9'))
            --NumberEnd;
        // In "u8212a b" the word read is "u8212a" and its blank is gone. NumberEnd is 5 of 6, so
        // Pos goes back by 1 + 1 and stands at the a again.
        if (NumberEnd > 1 && NumberEnd < W.size())
            Pos -= W.size() - NumberEnd + (BlankTaken ? 1 : 0);
        return {rtkUnicode, std::string(W.substr(1, NumberEnd - 1))};
    }
    if (W[0] == '\'')
        return {rtkHexEscape, Rest(1)};
    if (W == "par")
        return {rtkParagraph, Word};
    if (W == "tab")
        return {rtkTab, Word};
    if (W == "line")
        return {rtkLine, Word};
    if (W == "plain")
        return {rtkPlain, Word};
    if (W.starts_with("bin")) {
        const int32_t Count = ParseNumber(W.substr(3)).value_or(0);
        // Raw bytes may contain braces and backslashes, so they are jumped over unread. The jump
        // is limited to the end of the text if the count is too large.
        if (Count > 0)
            Pos = std::min(Text.size(), Pos + size_t(Count));
        return {rtkWord, Word};
    }
    if (W == "fonttbl")
        return {rtkFontTable, ReadGroup(Text, Pos)};
    if (W == "filetbl" || W == "colortbl" || W == "stylesheet" || W == "listtable") {
        ReadGroup(Text, Pos);
        return {};
    }
    // Tested before plain "ansi", which is a prefix of it and would lose the number.
    if (W.starts_with("ansicpg"))
        return {rtkAnsiCodePage, Rest(7)};
    if (W.starts_with("ansi"))
        return {rtkAnsiCodePage, ""};
    if (W == "pca")
        return {rtkPC850CodePage, Word};
    if (W == "pc")
        return {rtkPCCodePage, Word};
    if (W == "mac")
        return {rtkMacCodePage, Word};
    if (W.starts_with("fcharset"))
        return {rtkFontCharSet, Rest(8)};
    // The digit is required so that other words in f, such as fs24, are not taken for a font
    // change.
    if (W[0] == 'f' && W.size() > 1 && W[1] >= '0' && W[1] <= '9')
        return {rtkFontNumber, Rest(1)};
    return {rtkWord, Word};
}

// Maps Windows font character sets to code pages, for example 204 (Cyrillic) to 1251. A set not
// listed, 0 included, takes Fallback, which is the current code page here.
int32_t CharSetToCodePage(int32_t CharSet, int32_t Fallback)
{
    switch (CharSet) {
    case 1: return 0;
    case 2: return 42;
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 83: return 10005;
    case 84: return 10004;
    case 85: return 10006;
    case 86: return 10081;
    case 87: return 10021;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return Fallback;
    }
}

std::u16string TRtfParser::ExtractPlainText(std::string_view Text)
{
    // All state is reset, since the parser may be kept from an earlier document.
    Output.clear();
    CurrentIndex = 0;
    DocumentCodePage = CurrentCodePage = WesternCodePage;
    CurrentFontIndex = -1;
    Fonts.clear();
    RunningEscapeChars.clear();
    UnicodeFallbackCount = 1;

    Data = Trim(Text);
    if (!Data.starts_with("{\\rtf"))
        return {};
    CurrentIndex = 1;
    // Index 1 is just past the opening brace. Whatever stands at CurrentIndex, one of the three
    // readers takes it, so each pass moves on and the loop ends.
    while (CurrentIndex < Data.size()) {
        ReadControls();
        SkipBraces();
        ReadText();
    }
    // Only one final line break is removed; further blank lines at the end stay.
    if (Output.ends_with(u"\r\n"))
        Output.resize(Output.size() - 2);
    return Output;
}

void TRtfParser::ReadControls()
{
    for (;;) {
        const TRtfToken Token = ReadToken(Data, CurrentIndex);
        const bool Hex = Token.Kind == rtkHexEscape;
        // Any token other than a hex escape, the empty one included, ends the run of bytes. They
        // are decoded before Act can change the font or code page, and before later text is added.
        if (!Hex)
            FlushEscapes();
        Act(Token);
        if (!Hex)
            FlushEscapes();
        if (Token.Kind == rtkNone)
            return;
    }
}

void TRtfParser::Act(const TRtfToken& Token)
{
    switch (Token.Kind) {
    case rtkWord:
        if (Token.Text.starts_with("uc")) {
            // Without a number the count is 1, and a negative one becomes 0.
            UnicodeFallbackCount = std::max(0, ParseNumber(std::string_view(Token.Text).substr(2)).value_or(1));
            return;
        }
        for (const TSymbolWord& S : SymbolWords)
            if (Token.Text == S.Word)
                Output += S.Char;
        return;
    case rtkHexEscape:
        RunningEscapeChars += Token.Text;
        return;
    case rtkUnicode: {
        const std::optional<int32_t> N = ParseNumber(Token.Text);
        if (!N) // another word beginning with u
            return;
        // Negative numbers stand for 65536 + N: the low 16 bits either way.
        if (const char16_t C = char16_t(uint32_t(*N)))
            Output += C;
        // Character 0 adds nothing to the output, but its fallback is still skipped.
        SkipUnicodeFallback();
        return;
    }
    case rtkParagraph:
    case rtkLine:
        Output += u"\r\n";
        return;
    case rtkTab:
        Output += u"    ";
        return;
    case rtkSymbol:
        Output += char16_t(Token.Text[0]);
        return;
    case rtkAnsiCodePage:
        DocumentCodePage = CurrentCodePage = ParseNumber(Token.Text).value_or(WesternCodePage);
        return;
    case rtkPCCodePage:
        DocumentCodePage = CurrentCodePage = 437;
        return;
    case rtkPC850CodePage:
        DocumentCodePage = CurrentCodePage = 850;
        return;
    case rtkMacCodePage:
        DocumentCodePage = CurrentCodePage = 10000;
        return;
    case rtkFontTable:
        ReadFontTable(Token.Text);
        return;
    case rtkFontNumber:
        CurrentFontIndex = ParseNumber(Token.Text).value_or(-1);
        return;
    case rtkNone:
    case rtkFontCharSet:
    case rtkPlain:
        return;
    }
}

// Writers put a stand-in for readers without Unicode after each Unicode character: a character
// or a hex escape, as many as the last \uc said.
void TRtfParser::SkipUnicodeFallback()
{
    for (int32_t K = 0; K < UnicodeFallbackCount && CurrentIndex < Data.size(); ++K) {
        const char C = Data[CurrentIndex];
        // A brace or any control other than a hex escape ends the fallback early, so the structure
        // is never eaten. An escape such as \'97 counts as one character although it takes four.
        if (C == '{' || C == '}')
            return;
        if (C == '\\') {
            if (CurrentIndex + 1 >= Data.size() || Data[CurrentIndex + 1] != '\'')
                return;
            CurrentIndex += 2;
            for (int Digit = 0; Digit < 2 && CurrentIndex < Data.size() && IsHexDigit(Data[CurrentIndex]); ++Digit)
                ++CurrentIndex;
        } else {
            ++CurrentIndex;
        }
    }
}

void TRtfParser::FlushEscapes()
{
    if (RunningEscapeChars.empty())
        return;
    int32_t CodePage = CurrentCodePage;
    if (CurrentFontIndex >= 0 && size_t(CurrentFontIndex) < Fonts.size())
        CodePage = CharSetToCodePage(Fonts[size_t(CurrentFontIndex)].CharSet, CurrentCodePage);
    // Two digits make a byte: "e9" gives 14 * 16 + 9 = 233. The whole run is converted in one
    // call, so the two bytes of a Japanese character in code page 932 stay together.
    std::string Bytes;
    for (size_t K = 0; K + 1 < RunningEscapeChars.size(); K += 2)
        Bytes += char(HexValue(RunningEscapeChars[K]) << 4 | HexValue(RunningEscapeChars[K + 1]));
    RunningEscapeChars.clear();
    Output += CodePageToUnicode(uint32_t(CodePage), Bytes);
}

void TRtfParser::ReadFontTable(std::string_view Table)
{
    TRtfFont Entry;
    size_t Pos = 0;
    // An opening brace starts a fresh entry and a closing one stores it. Font names fall through
    // to the default case and are passed over one character at a time.
    while (Pos < Table.size()) {
        switch (Table[Pos]) {
        case '{':
            Entry = {};
            ++Pos;
            break;
        case '}':
            Fonts.push_back(Entry);
            ++Pos;
            break;
        case '\\': {
            const TRtfToken Token = ReadToken(Table, Pos);
            if (Token.Kind == rtkFontNumber)
                Entry.Index = ParseNumber(Token.Text).value_or(-1);
            else if (Token.Kind == rtkFontCharSet)
                Entry.CharSet = ParseNumber(Token.Text).value_or(0);
            break;
        }
        default:
            ++Pos;
        }
    }
}

// A blank after an opening brace is passed over; after a closing one it separates words
// ("{\i word} next").
void TRtfParser::SkipBraces()
{
    char Last = 0;
    // The last brace of a run decides about the blank: after "}{" it is dropped, after "{}" it is
    // kept.
    while (CurrentIndex < Data.size() && (Data[CurrentIndex] == '{' || Data[CurrentIndex] == '}'))
        Last = Data[CurrentIndex++];
    if (Last == '{' && CurrentIndex < Data.size() && Data[CurrentIndex] == ' ')
        ++CurrentIndex;
}

void TRtfParser::ReadText()
{
    std::string Run;
    while (CurrentIndex < Data.size()) {
        const char C = Data[CurrentIndex];
        if (C == '\\' || C == '{' || C == '}')
            break;
        // Line ends in the source only wrap it. Breaks in the output come from par and line.
        if (C != '\r' && C != '\n')
            Run += C;
        ++CurrentIndex;
    }
    Output += AnsiToUnicode(Run);
}

namespace {
std::unique_ptr<TRtfParser> SharedParser; // freed with the library at the latest
}

// All calls use the same parser and its state, so two must not run at once. KeepParser spares the
// next call a new one.
std::u16string RtfToPlainText(std::string_view Rtf, bool KeepParser)
{
    if (!SharedParser)
        SharedParser = std::make_unique<TRtfParser>();
    // The destructor runs after the result has been built, and also when the parser throws, so the
    // text returned does not depend on the parser that is freed.
    struct TRelease {
        bool Keep;
        ~TRelease()
        {
            if (!Keep)
                SharedParser.reset();
        }
    } Release{KeepParser};
    return SharedParser->ExtractPlainText(Rtf);
}
