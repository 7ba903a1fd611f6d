#pragma once
// The message boxes of the mobile-edition import.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t MobileImportErrorFlags = 16;   // error icon
inline constexpr uint32_t MobileMissingFilesFlags = 52;  // warning icon, Yes and No

std::u16string MobileImportErrorText();
// Lists the first ten names.
std::u16string MobileMissingFilesText(const std::vector<std::u16string>& Names);
