#pragma once
// File and folder helpers. Paths may use either separator.
#include <cstdint>
#include <string>

// The file's size in bytes (64-bit: files over 2 GiB are common for recordings); 0 when it
// cannot be opened or is no file.
int64_t GetFileSizeByName(const std::u16string& Path);
