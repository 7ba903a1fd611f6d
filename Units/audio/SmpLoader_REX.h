#pragma once
// REX loops: every slice rendered end to end into one sample, a region per slice.
#include <cstdint>
#include <string>

class TWAVSample;

constexpr int32_t REX_LoadError = 5;

// 0 on success, REX_LoadError on any failure (the library missing among them).
int32_t LoadREXFile(const std::u16string& FileName, TWAVSample& Sample);
