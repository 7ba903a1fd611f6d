#pragma once
// Before a project is overwritten, a copy of the old file goes into the program's
// "Data/Backup/" folder under a dated name marked "overwritten"; the 20 newest are kept.
#include <cstdint>
#include <string>

constexpr int32_t BackupHistoryLength = 20;

std::u16string BackupFolder();
// "name (overwritten 2026-12-16 08-30-05).ext" for the file name's stem and extension.
std::u16string BackupFileName(const std::u16string& FileName, const std::string& Date);
// False when no copy could be made; the file itself is never touched.
bool BackupBeforeOverwrite(const std::u16string& FileName);
