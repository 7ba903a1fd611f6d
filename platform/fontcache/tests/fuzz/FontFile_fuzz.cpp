// Font files from outside (skins bring their own): the bytes as a font file, loaded by the font
// cache, measured and their common glyphs rendered, then freed. A file FreeType refuses gives no
// font. Seeds: our own glyph fonts as the build makes them from fonts/ (one TrueType, one CFF).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/fontcache/FontCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const std::string Path = "/tmp/velvona-font-fuzz-" + std::to_string(getpid()) + ".ttf";
    FILE* F = std::fopen(Path.c_str(), "wb");
    if (!F)
        return 0;
    std::fwrite(Data, 1, Size, F);
    std::fclose(F);
    TQuickFontProperties Properties;
    Properties.Height = 12;
    if (TQuickCachedFont* Font = FontCache_AcquireFont(Path.c_str(), Properties)) {
        TQuickFontMetrics Metrics;
        Font->GetMetrics(Metrics);
        Font->CacheCommonChars();
        Font->Release();
    }
    // The cache knows fonts by file name: the next input must not find this one.
    FontCache_CleanUp();
    unlink(Path.c_str());
    return 0;
}
