#pragma once
// The exception base of the program: a message in UTF-16, readable as UTF-8 through what().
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

// Letter case of the ASCII letters only, as file names and keys compare.
std::u16string UpperCase(std::u16string_view S);
std::u16string LowerCase(std::u16string_view S);
