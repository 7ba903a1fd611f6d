#pragma once
// One FreeType face at one set of properties, with its rendered glyphs. Callers hold Lock()
// around every use: layered controls draw text on their own threads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fontcache/FontCache.h"

struct FT_FaceRec_;
struct TFreeType;

// A glyph's coverage mask, 0..255 a pixel, placed against the pen on the baseline.
struct TGlyph {
    float Advance = 0; // pixels
    int32_t Left = 0;  // mask's left edge right of the pen
    int32_t Top = 0;   // mask's top row above the baseline
    int32_t Width = 0, Rows = 0;
    std::vector<uint8_t> Coverage; // Rows x Width
};

// Bytes of rendered glyphs a face keeps between uses; past it the least recently drawn go.
constexpr int64_t GlyphCacheBudget = 4 << 20;

// Out-of-range or non-finite values replaced by the defaults, so none reaches FreeType.
TQuickFontProperties SanitizeProperties(const TQuickFontProperties& Properties);

class TFontFace {
public:
    // nullptr when the file cannot be read as a font.
    static std::unique_ptr<TFontFace> Open(const std::string& File, const TQuickFontProperties& Properties);
    ~TFontFace();

    std::mutex& Lock() { return FLock; }
    const TGlyph& Glyph(char32_t Code)
    {
        TCachedGlyph* Entry = Code < 128 ? FAscii[Code] : nullptr;
        if (!Entry)
            Entry = &LookUp(Code);
        Entry->LastUse = FUse;
        return Entry->Glyph;
    }
    // Starts a use under Lock(): glyph references stay valid until the next start, which drops
    // the least recently used glyphs while the face is over its budget.
    void StartUse();
    const TQuickFontMetrics& Metrics() const { return FMetrics; }
    int64_t BytesUsed() const { return FBytesUsed.load(std::memory_order_relaxed); }

private:
    struct TCachedGlyph {
        TGlyph Glyph;
        uint64_t LastUse = 0;
    };

    TFontFace(std::shared_ptr<TFreeType> Library, FT_FaceRec_* Face, const TQuickFontProperties& Properties);
    TCachedGlyph& LookUp(char32_t Code);
    TGlyph Render(char32_t Code);
    void ReadMetrics();

    std::shared_ptr<TFreeType> FLibrary;
    FT_FaceRec_* FFace;
    TQuickFontProperties FProperties;
    int32_t FLoadFlags = 0;
    uint8_t FGamma[256];
    TQuickFontMetrics FMetrics{};
    std::unordered_map<char32_t, TCachedGlyph> FGlyphs; // elements keep their place on rehash
    TCachedGlyph* FAscii[128] = {}; // the common glyphs without a hash lookup
    uint64_t FUse = 0;
    std::vector<std::pair<uint64_t, char32_t>> FByAge; // kept for the trims
    std::atomic<int64_t> FBytesUsed{0}; // read by the statistics without the lock
    std::mutex FLock;
};
