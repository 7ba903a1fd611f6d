#pragma once
// The font-cache library: fonts rasterised by FreeType and found by fontconfig, text laid out
// and blended straight into the caller's 32-bit pixels, the process's animation clock and the
// hand-out of the shared worker banks. Callers bind these entries at start-up; the records
// keep their packed layouts, as the callers fill them field by field.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TQuickFontProperties {
    int32_t Version = 0;
    float Height = 16;      // pixels of the em square
    float Aspect = 1;       // horizontal scale of the glyphs
    float Weight = 0;       // pixels the strokes grow (negative thins them)
    float WeightAspect = 0; // the vertical growth is Weight / (1 + WeightAspect)
    float Italic = 0;       // horizontal shear: x grows by Italic x height above the baseline
    float Sharpness = 1;    // coverage gamma: above 1 darkens the edges, below 1 lightens them
    uint16_t Filter = 1;    // TQFFilter
    uint16_t Hinting = 1;   // TQFHinting
    uint32_t Flags = 0;
};

struct TQFCharPos {
    float x1, x2, y;
};

struct TQFTextParams {
    int32_t Version = 0;
    uint8_t* Buffer = nullptr; // first BGRA pixel
    int32_t Stride = 0;        // bytes a row
    int32_t Width = 0, Height = 0;
    double Left = 0, Top = 0, Right = 0, Bottom = 0; // R
    const char16_t* s = nullptr; // nul-ended
    uint32_t Color = 0;          // 0xAARRGGBB
    int32_t Alpha = 256;         // 0..256; up to 272 strengthens partial coverage
    uint32_t Format = 0;
    double XSpacing = 0, YSpacing = 1, MaxXSpacing = 8;
    TQFCharPos* CharPos = nullptr;
};

struct TQuickFontMetrics {
    int32_t Height;   // ascender to descender, pixels
    int32_t Baseline; // from the line top
    float AdvanceY, XHeight, CapHeight, UnderlineY, UnderlineH;
};

struct TFontCacheStats {
    int32_t Version;
    int32_t Fonts;
    int32_t ReleasedFonts;
    int32_t BytesUsed;
};
#pragma pack(pop)

static_assert(sizeof(TQuickFontProperties) == 36);
static_assert(offsetof(TQuickFontProperties, Filter) == 28 && offsetof(TQuickFontProperties, Flags) == 32);
static_assert(sizeof(TQFCharPos) == 12);
static_assert(sizeof(TQFTextParams) == 108);
static_assert(offsetof(TQFTextParams, Stride) == 12 && offsetof(TQFTextParams, Left) == 24);
static_assert(offsetof(TQFTextParams, s) == 56 && offsetof(TQFTextParams, Color) == 64);
static_assert(offsetof(TQFTextParams, Format) == 72 && offsetof(TQFTextParams, XSpacing) == 76);
static_assert(offsetof(TQFTextParams, MaxXSpacing) == 92 && offsetof(TQFTextParams, CharPos) == 100);
static_assert(sizeof(TQuickFontMetrics) == 28);
static_assert(offsetof(TFontCacheStats, Fonts) == 4 && offsetof(TFontCacheStats, BytesUsed) == 12);

enum TQFFilter : uint16_t {
    QFF_None, QFF_Default, QFF_Sharper, QFF_Smoother, QFF_Greyscale,
    QFF_Blur, QFF_LightShadow, QFF_StrongShadow, QFF_Glow, QFF_OutGlow
};
enum TQFHinting : uint16_t { QFH_None, QFH_Default, QFH_Light, QFH_Internal, QFH_LCD };

class TQuickCachedFont {
public:
    virtual void Release() = 0;
    virtual void DestroyObject() = 0;
    virtual void CacheCommonChars() = 0;
    virtual void DrawText(TQFTextParams& Params) = 0;
    virtual void GetMetrics(TQuickFontMetrics& Metrics) = 0;
    virtual void RemoveFromCache() = 0;

protected:
    virtual ~TQuickCachedFont() = default;
};

// A parameterless method: the routine and the object it is called on.
struct TObjProc {
    void (*Code)(void* Object) = nullptr;
    void* Object = nullptr;
    bool operator==(const TObjProc&) const = default;
};

class TSharedAnimTimer {
public:
    virtual int32_t OverflowCount() = 0;
    virtual int32_t Step_Frames() = 0;
    virtual int32_t Step_MS() = 0;
    virtual int32_t Interval() = 0;
    virtual void SetInterval(int32_t Milliseconds) = 0;
    virtual void Release() = 0;
    virtual void Restart() = 0;
    virtual void ResetOverflow() = 0;
    virtual int32_t Connect(TObjProc Proc) = 0;
    virtual bool Disconnect(TObjProc Proc) = 0;
    virtual bool Disconnect_ByObj(void* Object) = 0;
    virtual int32_t SyncConnect(TObjProc Proc) = 0;
    virtual bool SyncDisconnect(TObjProc Proc) = 0;
    virtual bool SyncDisconnect_ByObj(void* Object) = 0;

protected:
    virtual ~TSharedAnimTimer() = default;
};

class TSharedThreadBank;
using TThreadBankSource = TSharedThreadBank* (*)(int32_t Kind);

// The five entries that the GUI binds by name at start-up keep unmangled names.
extern "C" {
// The font of the file (a missing file is looked up by its name) with these properties, shared
// by every caller asking for the same; nullptr when no font file can be read.
TQuickCachedFont* FontCache_AcquireFont(const char* FileName, const TQuickFontProperties& Properties);
void FontCache_GetStats(TFontCacheStats& Stats);
// Frees the released fonts that nobody holds.
void FontCache_CleanUp();
// Kind 0 the mixer's bank, 1 the GUI's; nullptr when no source was handed in.
TSharedThreadBank* FontCache_AcquireSharedThreadBank(int32_t Kind);
// The clock is made on the first call, on the thread that will run its callbacks; each hold is
// given back with Release on that thread.
TSharedAnimTimer* AcquireSharedAnimTimer();
}
void FontCache_SetThreadBankSource(TThreadBankSource Source);
