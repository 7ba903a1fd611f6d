#pragma once
// A small, tolerant RTF reader for the comments of older projects: keeps the text, paragraph and
// line breaks, tabs, a few typographic symbols and Unicode characters, decodes hex-escaped bytes
// through the code page of the document or of the current font, and drops everything else.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TRtfFont {
    int32_t Index = 0;
    int32_t CharSet = 0;
};

enum TRtfTokenKind : int32_t {
    rtkNone = 0, // no control here, or a skipped group
    rtkWord = 1,
    rtkHexEscape = 2,
    rtkUnicode = 3,
    rtkParagraph = 4,
    rtkTab = 5,
    rtkLine = 6,
    rtkSymbol = 7,
    rtkAnsiCodePage = 8,
    rtkPCCodePage = 9,
    rtkPC850CodePage = 10,
    rtkMacCodePage = 11,
    rtkFontTable = 12,
    rtkFontNumber = 13,
    rtkFontCharSet = 14,
    rtkPlain = 15,
};

struct TRtfToken {
    TRtfTokenKind Kind = rtkNone;
    std::string Text; // the word, its number, the hex digits, the symbol or the font table
};

class TRtfParser {
public:
    // Empty when the text is not RTF. A code page without a conversion raises ECodePageError.
    std::u16string ExtractPlainText(std::string_view Text);

    std::string Data;    // the trimmed input
    std::u16string Output;
    size_t CurrentIndex = 0; // into Data
    int32_t DocumentCodePage = 1252;
    int32_t CurrentCodePage = 1252;
    int32_t CurrentFontIndex = -1;
    std::vector<TRtfFont> Fonts;
    std::string RunningEscapeChars; // pending hex digits, two a byte
    // How many fallback characters follow a Unicode character.
    int32_t UnicodeFallbackCount = 1;

    // Reads one control at Pos of Text (nothing when Text[Pos] is not a backslash).
    static TRtfToken ReadToken(std::string_view Text, size_t& Pos);
    // The rest of the current group up to its closing brace (consumed, not copied).
    static std::string ReadGroup(std::string_view Text, size_t& Pos);

private:
    void ReadControls();
    void Act(const TRtfToken& Token);
    void SkipUnicodeFallback();
    void FlushEscapes();
    void ReadFontTable(std::string_view Table);
    void SkipBraces();
    void ReadText();
};

// The code page of a font charset; Fallback for charsets without one.
int32_t CharSetToCodePage(int32_t CharSet, int32_t Fallback);

// Through one parser for the process (GUI thread only), freed after the call unless kept.
std::u16string RtfToPlainText(std::string_view Rtf, bool KeepParser = false);
