/*
 * Opens a font file through FreeType at cleaned-up properties and renders its characters into
 * coverage masks on demand. A glyph request that misses the cache loads the character, thickens it
 * if asked, rasterises it, and applies the gamma table and the filter; the result is kept until a
 * trim. Trims happen only when a use starts, which is what keeps glyph references valid within a
 * use. The library's lock covers making and freeing faces, while the face's own lock, taken by the
 * callers, covers the rest.
 */
#include "platform/fontcache/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

#include "platform/fontcache/GlyphFilters.h"

// FreeType's library object, shared by the faces and freed after the last of them. Making
// and freeing faces through it is not thread-safe.
struct TFreeType {
    TFreeType()
    {
        if (FT_Init_FreeType(&Library) != 0)
            Library = nullptr;
    }
    ~TFreeType()
    {
        if (Library)
            FT_Done_FreeType(Library);
    }
    std::mutex Lock;
    FT_Library Library = nullptr;
};

static std::shared_ptr<TFreeType> FreeType()
{
    // Each face holds its own share as well, so a face destroyed after this static at exit still
    // finds the library alive.
    static const std::shared_ptr<TFreeType> Instance = std::make_shared<TFreeType>();
    return Instance;
}

namespace {

bool InRange(float Value, float Low, float High)
{
    return std::isfinite(Value) && Value >= Low && Value <= High;
}

int32_t LoadFlagsOf(uint16_t Hinting)
{
    switch (Hinting) {
    case QFH_None: return FT_LOAD_NO_HINTING;
    case QFH_Light: return FT_LOAD_TARGET_LIGHT;
    case QFH_Internal: return FT_LOAD_NO_AUTOHINT;
    // The coverage is blended again into the caller's pixels, so sub-pixel masks would be
    // wrong: LCD hinting renders greyscale.
    case QFH_LCD: return FT_LOAD_TARGET_LCD;
    default: return FT_LOAD_DEFAULT;
    }
}

} // namespace

TQuickFontProperties SanitizeProperties(const TQuickFontProperties& Properties)
{
    const TQuickFontProperties Default;
    TQuickFontProperties P = Properties;
    P.Version = 0;
    if (!InRange(P.Height, 0.5f, 1000))
        P.Height = Default.Height;
    if (!InRange(P.Aspect, 0.05f, 20))
        P.Aspect = Default.Aspect;
    // The bounds depend on Height, so Height must be settled first: at 16 the weight may run from
    // -4 to 4.
    if (!InRange(P.Weight, -P.Height / 4, P.Height / 4))
        P.Weight = Default.Weight;
    if (!InRange(P.WeightAspect, 0, 100))
        P.WeightAspect = Default.WeightAspect;
    if (!InRange(P.Italic, -4, 4))
        P.Italic = Default.Italic;
    if (!InRange(P.Sharpness, 0.1f, 10))
        P.Sharpness = Default.Sharpness;
    if (P.Filter > QFF_OutGlow)
        P.Filter = Default.Filter;
    if (P.Hinting > QFH_LCD)
        P.Hinting = Default.Hinting;
    return P;
}

std::unique_ptr<TFontFace> TFontFace::Open(const std::string& File, const TQuickFontProperties& Properties)
{
    std::shared_ptr<TFreeType> Library = FreeType();
    FT_Face Face = nullptr;
    {
        std::lock_guard<std::mutex> Guard(Library->Lock);
        if (!Library->Library || FT_New_Face(Library->Library, File.c_str(), 0, &Face) != 0)
            return nullptr;
    }
    const TQuickFontProperties P = SanitizeProperties(Properties);
    // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel. Height 16 with Aspect 1.5
    // asks for 1536 across and 1024 up, which is 24 by 16 pixels.
    if (FT_Select_Charmap(Face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Char_Size(Face, FT_F26Dot6(std::lround(P.Height * P.Aspect * 64)), FT_F26Dot6(std::lround(P.Height * 64)),
                         72, 72) != 0) {
        std::lock_guard<std::mutex> Guard(Library->Lock);
        FT_Done_Face(Face);
        return nullptr;
    }
    return std::unique_ptr<TFontFace>(new TFontFace(std::move(Library), Face, P));
}

TFontFace::TFontFace(std::shared_ptr<TFreeType> Library, FT_FaceRec_* Face, const TQuickFontProperties& Properties)
    : FLibrary(std::move(Library)), FFace(Face), FProperties(Properties), FLoadFlags(LoadFlagsOf(Properties.Hinting))
{
    // Maps raw coverage through the Sharpness curve; 0 and 255 stay put. With Sharpness 2, a
    // coverage of 64 becomes 128.
    for (int32_t I = 0; I < 256; ++I)
        FGamma[I] = uint8_t(std::lround(255.0 * std::pow(I / 255.0, 1.0 / FProperties.Sharpness)));
    if (FProperties.Italic != 0) {
        // The matrix is in 16.16 fixed point, so Italic 0.25 becomes 0x4000. FreeType applies it
        // as each glyph is loaded.
        FT_Matrix Shear{0x10000, FT_Fixed(std::lround(FProperties.Italic * 0x10000)), 0, 0x10000};
        FT_Set_Transform(FFace, &Shear, nullptr);
    }
    // Must come last: it may render 'x' and 'H', which need the gamma table and the shear and then
    // stay in the glyph cache.
    ReadMetrics();
}

TFontFace::~TFontFace()
{
    std::lock_guard<std::mutex> Guard(FLibrary->Lock);
    FT_Done_Face(FFace);
}

void TFontFace::ReadMetrics()
{
    const FT_Size_Metrics& S = FFace->size->metrics;
    // y_scale is 16.16 fixed point and yields 64ths of a pixel, hence the two divisions. A font of
    // 1000 units per em at 16 pixels gives 0.016.
    const double YScale = S.y_scale / 65536.0 / 64.0; // font units to pixels
    FMetrics.Baseline = int32_t(std::lround(S.ascender / 64.0));
    FMetrics.Height = int32_t(std::lround((S.ascender - S.descender) / 64.0));
    FMetrics.AdvanceY = float(S.height / 64.0);
    const TT_OS2* OS2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_OS2));
    auto InkHeight = [this](char32_t Code) { return float(Glyph(Code).Top); };
    // The OS/2 table has these heights only from version 2 on; without them the top of the
    // rendered letter stands in.
    FMetrics.XHeight = OS2 && OS2->version >= 2 && OS2->sxHeight > 0 ? float(OS2->sxHeight * YScale) : InkHeight('x');
    FMetrics.CapHeight = OS2 && OS2->version >= 2 && OS2->sCapHeight > 0 ? float(OS2->sCapHeight * YScale)
                                                                         : InkHeight('H');
    // The font's position is negative below the baseline, so subtracting it moves down from the
    // line top.
    FMetrics.UnderlineY = float(FMetrics.Baseline - FFace->underline_position * YScale);
    FMetrics.UnderlineH = float(std::max(1.0, FFace->underline_thickness * YScale));
}

static int64_t BytesOf(const TGlyph& Glyph)
{
    return int64_t(sizeof(TGlyph) + Glyph.Coverage.size());
}

TFontFace::TCachedGlyph& TFontFace::LookUp(char32_t Code)
{
    auto Found = FGlyphs.find(Code);
    if (Found != FGlyphs.end())
        return Found->second;
    // A failed render is stored too, as an empty glyph, so it is not tried again on every request.
    // Its record still counts towards the budget.
    TCachedGlyph& Entry = FGlyphs.emplace(Code, TCachedGlyph{Render(Code)}).first->second;
    FBytesUsed += BytesOf(Entry.Glyph);
    if (Code < 128)
        FAscii[Code] = &Entry;
    return Entry;
}

void TFontFace::StartUse()
{
    // Glyphs fetched from now on are stamped with this number, which gives the trim its order.
    ++FUse;
    int64_t Bytes = FBytesUsed.load(std::memory_order_relaxed);
    if (Bytes <= GlyphCacheBudget)
        return;
    FByAge.clear();
    for (const auto& [Code, Entry] : FGlyphs)
        FByAge.emplace_back(Entry.LastUse, Code);
    // Oldest use first; glyphs last drawn in the same use go in order of their code.
    std::sort(FByAge.begin(), FByAge.end());
    // Down to half the budget, so that a working set just over it does not trim every use.
    for (const auto& [LastUse, Code] : FByAge) {
        if (Bytes <= GlyphCacheBudget / 2)
            break;
        auto Found = FGlyphs.find(Code);
        Bytes -= BytesOf(Found->second.Glyph);
        // The shortcut table points into the map, so its entry is cleared before the glyph goes,
        // or the next request would follow a dangling pointer.
        if (Code < 128)
            FAscii[Code] = nullptr;
        FGlyphs.erase(Found);
    }
    FBytesUsed.store(Bytes, std::memory_order_relaxed);
}

TGlyph TFontFace::Render(char32_t Code)
{
    TGlyph Glyph;
    // A character that fails to load has no advance either; the later failures return without a
    // mask but keep the advance, so the pen still moves.
    if (FT_Load_Char(FFace, Code, FLoadFlags) != 0)
        return Glyph;
    FT_GlyphSlot Slot = FFace->glyph;
    // Taken before the outline is thickened, so Weight does not change the spacing. The slot
    // counts in 64ths: 576 is 9 pixels.
    Glyph.Advance = float(Slot->advance.x / 64.0);
    if (FProperties.Weight != 0 && Slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        const FT_Pos X = FT_Pos(std::lround(FProperties.Weight * 64));
        // With Weight 1 and WeightAspect 1 the strokes grow by 64 units across but 32 up, a whole
        // pixel and a half.
        const FT_Pos Y = FT_Pos(std::lround(FProperties.Weight * 64 / (1 + FProperties.WeightAspect)));
        FT_Outline_EmboldenXY(&Slot->outline, X, Y);
        FT_Outline_Translate(&Slot->outline, -X / 2, -Y / 2); // grow about the stroke's middle
    }
    if (FT_Render_Glyph(Slot, FT_RENDER_MODE_NORMAL) != 0)
        return Glyph;
    const FT_Bitmap& B = Slot->bitmap;
    // Bitmap glyphs embedded in the font may come in other pixel formats, which the byte-per-pixel
    // copy below would misread.
    if (B.pixel_mode != FT_PIXEL_MODE_GRAY)
        return Glyph;
    Glyph.Left = Slot->bitmap_left;
    Glyph.Top = Slot->bitmap_top;
    Glyph.Width = int32_t(B.width);
    Glyph.Rows = int32_t(B.rows);
    Glyph.Coverage.resize(size_t(Glyph.Width) * Glyph.Rows);
    for (int32_t Y = 0; Y < Glyph.Rows; ++Y) {
        // Source rows lie pitch bytes apart, padding included, while Coverage is packed. At width
        // 5 and pitch 8, row 2 is read from byte 16 and written at 10.
        const uint8_t* Row = B.buffer + std::ptrdiff_t(Y) * B.pitch;
        for (int32_t X = 0; X < Glyph.Width; ++X)
            Glyph.Coverage[size_t(Y) * Glyph.Width + X] = FGamma[Row[X]];
    }
    // Runs after the gamma, so the filter sees coverage that Sharpness has already shaped.
    ApplyGlyphFilter(Glyph, TQFFilter(FProperties.Filter));
    return Glyph;
}
