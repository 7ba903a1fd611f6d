#pragma once
// Text conversions at the boundary between the program's UTF-16 strings and 8-bit text.
// The system's ANSI code page here is UTF-8; 8-bit text that is not valid UTF-8 came from a
// Windows machine and is read as Windows-1252.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

std::string Utf16ToUtf8(std::u16string_view Text);
std::u16string Utf8ToUtf16(std::string_view Text); // invalid sequences become U+FFFD
bool IsValidUtf8(std::string_view Text);
// The longest head of Text within MaxBytes that does not end inside a UTF-8 sequence.
std::string_view Utf8Head(std::string_view Text, size_t MaxBytes);
// Appends one code point (a surrogate pair above U+FFFF).
void AppendUtf16(std::u16string& Out, char32_t C);
std::u16string Cp1252ToUtf16(std::string_view Text);

// 8-bit text in the system code page <-> UTF-16.
std::u16string AnsiToUnicode(std::string_view Text);
std::string UnicodeToAnsi(std::u16string_view Text);

// Bytes of a Windows code page to UTF-16. Page 0 is the system code page (AnsiToUnicode), 42 the
// symbol page (0x20..0xFF to U+F020..U+F0FF); bytes the page does not define become U+FFFD.
// A page we cannot convert raises ECodePageError.
class ECodePageError : public std::runtime_error {
public:
    explicit ECodePageError(uint32_t CodePage);
};
std::u16string CodePageToUnicode(uint32_t CodePage, std::string_view Bytes);
