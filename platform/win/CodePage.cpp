/*
 * Converts text between UTF-16 and UTF-8, Windows-1252 and other Windows code pages. DecodeUtf8
 * makes the validity checks for both Utf8ToUtf16 and IsValidUtf8, and AnsiToUnicode uses that
 * verdict to choose between UTF-8 and Windows-1252. CodePageToUnicode settles four pages with the
 * code here and passes the rest to iconv by name, throwing ECodePageError when there is no
 * converter. Malformed UTF-8, unpaired surrogates and bytes that iconv rejects become U+FFFD, and
 * reading goes on.
 */
#include "platform/win/CodePage.h"

#include <cerrno>
#include <cstdint>

#include <iconv.h>

#include "platform/win/ByteOrder.h"

namespace {

// C must be at most U+10FFFF and no surrogate, which Utf16ToUtf8 sees to. The lead byte's high
// bits tell the length and each later byte carries six bits: U+20AC gives E2 82 AC.
void AppendUtf8(std::string& Out, char32_t C)
{
    if (C < 0x80) {
        Out += char(C);
    } else if (C < 0x800) {
        Out += char(0xC0 | (C >> 6));
        Out += char(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += char(0xE0 | (C >> 12));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    } else {
        Out += char(0xF0 | (C >> 18));
        Out += char(0x80 | ((C >> 12) & 0x3F));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
}

// Decodes one UTF-8 sequence at Text[I]; returns its length, or 0 when it is not valid.
size_t DecodeUtf8(std::string_view Text, size_t I, char32_t& C)
{
    const auto B = [&](size_t K) { return uint8_t(Text[I + K]); };
    const uint8_t Lead = B(0);
    size_t Len;
    // The smallest value that needs Len bytes; a smaller result is an overlong form, such as C0 80
    // for zero.
    char32_t Min;
    if (Lead < 0x80) { C = Lead; return 1; }
    if ((Lead & 0xE0) == 0xC0) { Len = 2; C = Lead & 0x1F; Min = 0x80; }
    else if ((Lead & 0xF0) == 0xE0) { Len = 3; C = Lead & 0x0F; Min = 0x800; }
    else if ((Lead & 0xF8) == 0xF0) { Len = 4; C = Lead & 0x07; Min = 0x10000; }
    else return 0;
    if (I + Len > Text.size())
        return 0;
    for (size_t K = 1; K < Len; ++K) {
        if ((B(K) & 0xC0) != 0x80)
            return 0;
        C = (C << 6) | (B(K) & 0x3F);
    }
    if (C < Min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
        return 0;
    return Len;
}

// Windows-1252 characters 0x80..0x9F; 0 marks the five undefined ones, kept as C1 controls.
const char16_t Cp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

} // namespace

// C may not exceed U+10FFFF, or the high half would leave its range. U+1F600 less 0x10000 is
// 0xF600, which splits into D83D and DE00.
void AppendUtf16(std::u16string& Out, char32_t C)
{
    if (C < 0x10000) {
        Out += char16_t(C);
    } else {
        C -= 0x10000;
        Out += char16_t(0xD800 + (C >> 10));
        Out += char16_t(0xDC00 + (C & 0x3FF));
    }
}

std::string Utf16ToUtf8(std::u16string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        char32_t C = Text[I];
        // A pair needs a high half directly followed by a low half; a half on its own falls to the
        // next branch, since UTF-8 cannot encode surrogates.
        if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF) {
            C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
            ++I;
        } else if (C >= 0xD800 && C <= 0xDFFF) {
            C = 0xFFFD;
        }
        AppendUtf8(Out, C);
    }
    return Out;
}

std::u16string Utf8ToUtf16(std::string_view Text)
{
    std::u16string Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size();) {
        char32_t C;
        const size_t Len = DecodeUtf8(Text, I, C);
        AppendUtf16(Out, Len ? C : 0xFFFD);
        // After a bad sequence only one byte is skipped, so the loop moves on and a good character
        // right behind is kept: E2 82 41 gives U+FFFD, U+FFFD, A.
        I += Len ? Len : 1;
    }
    return Out;
}

bool IsValidUtf8(std::string_view Text)
{
    for (size_t I = 0; I < Text.size();) {
        char32_t C;
        const size_t Len = DecodeUtf8(Text, I, C);
        if (!Len)
            return false;
        I += Len;
    }
    return true;
}

std::string_view Utf8Head(std::string_view Text, size_t MaxBytes)
{
    if (Text.size() <= MaxBytes)
        return Text;
    size_t End = MaxBytes;
    // Text[End] is the first byte left out; while it is a continuation byte the cut lies inside a
    // character. For 61 E2 82 AC and MaxBytes 3, End falls from 3 to 1.
    while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
        --End;
    return Text.substr(0, End);
}

std::u16string Cp1252ToUtf16(std::string_view Text)
{
    std::u16string Out;
    Out.reserve(Text.size());
    for (unsigned char Ch : Text) {
        // 0x93 becomes U+201C; 0x81, a zero in the table, keeps its number as U+0081.
        if (Ch >= 0x80 && Ch < 0xA0 && Cp1252High[Ch - 0x80])
            Out += Cp1252High[Ch - 0x80];
        else
            Out += char16_t(Ch);
    }
    return Out;
}

std::u16string AnsiToUnicode(std::string_view Text)
{
    // One verdict for the whole text: a single invalid byte makes all of it Windows-1252, even
    // where other parts are good UTF-8.
    return IsValidUtf8(Text) ? Utf8ToUtf16(Text) : Cp1252ToUtf16(Text);
}

std::string UnicodeToAnsi(std::u16string_view Text) { return Utf16ToUtf8(Text); }

// ---------------------------------------------------------------- Windows code pages

namespace {

constexpr uint32_t SystemCodePage = 0;
constexpr uint32_t SymbolCodePage = 42;
constexpr uint32_t WesternCodePage = 1252;
constexpr uint32_t Utf8CodePage = 65001;  // documents saved by newer editors

// The iconv name of a Windows code page; null for one that glibc lacks.
const char* IconvName(uint32_t CodePage)
{
    switch (CodePage) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "CP1361";
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    default: return nullptr;
    }
}

std::u16string SymbolToUnicode(std::string_view Bytes)
{
    std::u16string Out;
    Out.reserve(Bytes.size());
    for (unsigned char Ch : Bytes)
        Out += Ch >= 0x20 ? char16_t(0xF000 + Ch) : char16_t(Ch);
    return Out;
}

std::u16string IconvToUnicode(uint32_t CodePage, const char* Name, std::string_view Bytes)
{
    // Naming the byte order keeps iconv from writing a byte order mark, and fits the GetLE16
    // below.
    const iconv_t Cd = iconv_open("UTF-16LE", Name);
    if (Cd == iconv_t(-1))
        throw ECodePageError(CodePage);
    std::u16string Out;
    char* In = const_cast<char*>(Bytes.data());
    size_t InLeft = Bytes.size();
    char16_t Buffer[256];
    while (InLeft > 0) {
        char* OutPtr = reinterpret_cast<char*>(Buffer);
        size_t OutLeft = sizeof(Buffer);
        const size_t R = iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft);
        const size_t Got = (sizeof(Buffer) - OutLeft) / 2;
        for (size_t K = 0; K < Got; ++K) {
            Out += char16_t(GetLE16(reinterpret_cast<const uint8_t*>(Buffer + K)));
        }
        // E2BIG only means that Buffer is full, and the next round goes on from In. Other errors
        // leave In at the offending byte, which must be stepped over or the loop would not end.
        if (R == size_t(-1) && errno != E2BIG) {
            // An undefined byte, or a lead byte with nothing after it.
            Out += u'\uFFFD';
            ++In;
            --InLeft;
        }
    }
    iconv_close(Cd);
    return Out;
}

} // namespace

ECodePageError::ECodePageError(uint32_t CodePage)
    : std::runtime_error("No conversion for code page " + std::to_string(CodePage))
{
}

std::u16string CodePageToUnicode(uint32_t CodePage, std::string_view Bytes)
{
    // The pages tested here must be settled before the lookup: IconvName does not list them and
    // would lead to an exception.
    if (CodePage == SystemCodePage)
        return AnsiToUnicode(Bytes);
    if (CodePage == SymbolCodePage)
        return SymbolToUnicode(Bytes);
    // The Windows form keeps its five undefined bytes, which glibc refuses.
    if (CodePage == WesternCodePage)
        return Cp1252ToUtf16(Bytes);
    if (CodePage == Utf8CodePage)
        return Utf8ToUtf16(Bytes);
    const char* Name = IconvName(CodePage);
    if (!Name)
        throw ECodePageError(CodePage);
    return IconvToUnicode(CodePage, Name, Bytes);
}
