#pragma once
// The font-cache library's entries, bound by name when the font unit starts. Until then, or
// when the library or one of its entries is missing, every entry is null and text is neither
// measured nor drawn.
#include <cstdint>

#include "platform/fontcache/FontCache.h"

struct TFontCacheEntries {
    TQuickCachedFont* (*AcquireFont)(const char* FileName, const TQuickFontProperties& Properties) = nullptr;
    void (*GetStats)(TFontCacheStats& Stats) = nullptr;
    void (*CleanUp)() = nullptr;
    TSharedThreadBank* (*AcquireSharedThreadBank)(int32_t Kind) = nullptr;
    TSharedAnimTimer* (*AcquireSharedAnimTimer)() = nullptr;
};

// The bound entries; tests put their own in.
TFontCacheEntries& FontCacheEntries();

// Loads the library and binds all five entries, or none (after the error box) when something
// is missing. True when bound.
bool LoadFontCacheLibrary();
void FreeFontCacheLibrary();
