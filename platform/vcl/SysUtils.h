#pragma once
// The exception base of the program: a message in UTF-16, readable as UTF-8 through what().
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

class Exception : public std::exception {
public:
    explicit Exception(std::u16string AMessage);
    explicit Exception(const std::string& Utf8Message);
    const char* what() const noexcept override { return FUtf8.c_str(); }
    std::u16string Message;
private:
    std::string FUtf8;
};

// A call that the object's state does not allow.
class EInvalidOperation : public Exception { using Exception::Exception; };

// Letter case of the ASCII letters only, as file names and keys compare; other characters,
// UTF-8 bytes among them, stay as they are.
template <typename Char> constexpr Char UpperChar(Char C) { return C >= 'a' && C <= 'z' ? Char(C - ('a' - 'A')) : C; }
template <typename Char> constexpr Char LowerChar(Char C) { return C >= 'A' && C <= 'Z' ? Char(C + ('a' - 'A')) : C; }
std::u16string UpperCase(std::u16string_view S);
std::u16string LowerCase(std::u16string_view S);
std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);
// Equal but for the case of ASCII letters.
bool SameText(std::u16string_view A, std::u16string_view B);
bool SameText(std::string_view A, std::string_view B);
// The extension of a file name with its dot ("Kick.WAV" -> ".WAV"); empty when the name after
// the last path delimiter ("/" or "\") has no dot.
std::u16string ExtractFileExt(std::u16string_view FileName);
// FileName with its extension replaced by Extension (which brings its dot), or Extension added.
std::u16string ChangeFileExt(std::u16string_view FileName, std::u16string_view Extension);
// Without the control characters and spaces at both ends.
std::u16string Trim(std::u16string_view S);
// A decimal number with an optional sign, or hexadecimal after "$" or "0x"; Default for any
// other text and for values outside 32 bits.
int32_t StrToIntDef(std::u16string_view S, int32_t Default);
