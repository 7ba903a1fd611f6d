#pragma once
// Version numbers and the version texts of files. A version is four 16-bit parts (major, minor,
// release, build) packed into 64 bits, the major part lowest. Our own libraries carry their
// version texts, fixed at build time, in a block that GetFileVersionString reads from the file.
#include <cstdint>
#include <string>
#include <string_view>

// Keys 1 to 10 of the version texts.
enum : int32_t {
    vkCompanyName = 1, vkFileDescription, vkFileVersion, vkInternalName, vkLegalCopyright,
    vkLegalTradeMarks, vkOriginalFilename, vkProductName, vkProductVersion, vkComments,
};

// GetFileVersion flags.
constexpr int32_t gfvShort = 1;     // shortened with VersionToShortStr
constexpr int32_t gfvNormalise = 2; // "," becomes ".", spaces are dropped

uint64_t VersionStrToWords(std::u16string_view Text);
std::u16string VersionToShortStr(std::u16string_view Text);      // 1.2, 1.2.3, 1.2.0.4
std::u16string VersionToStr3(std::u16string_view Text, int32_t& Build); // major.minor.release
int32_t GetMajorVersion(std::u16string_view Text);

// Empty when the file has no version texts, the key is unknown or the text is empty.
std::u16string GetFileVersionString(const std::u16string& FileName, int32_t KeyIndex);
std::u16string GetFileVersion(const std::u16string& FileName, int32_t Flags);
// The version of the library (or program) that holds this code.
std::u16string GetModuleVersion(int32_t Flags);

// The text of Key in the version block within Bytes (the contents of a file); false when none.
bool FindVersionText(std::string_view Bytes, std::string_view Key, std::string& Text);
