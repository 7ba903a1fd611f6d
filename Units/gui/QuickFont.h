#pragma once
// The font of every text the GUI draws: a font file with its size, shape and rendering
// properties, spacings and colour. The glyphs come from the font cache, acquired on the first
// use after a change of what the cache sees; drawing goes through TDIB::DrawText.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "platform/fontcache/FontCache.h"
#include "platform/vcl/Font.h"

using TQFPFlags = uint32_t;
constexpr uint32_t GTWH_Right = 1;
using TGetTextWHFlags = uint32_t;

class TQuickFont : public TPersistent {
public:
    TQuickFont();
    // CreateFrom: a copy made with Assign.
    explicit TQuickFont(const TQuickFont& Source);
    // Made for an owner (not kept): the defaults with an empty Name, waiting to be imported.
    explicit TQuickFont(const TPersistent* SetOwner);
    ~TQuickFont() override;
    TQuickFont& operator=(const TQuickFont&) = delete;

    void Reset();
    // Color, then AssignCore; a source that is not a TQuickFont raises EConvertError.
    void Assign(const TPersistent& Source) override;
    // Everything the cache sees and the spacings; not Color or OnChange.
    void AssignCore(const TQuickFont& Source);
    void Import(const TFont& Font);
    void LoadedImport(const TFont* Font);

    const std::string& Name() const { return FName; }
    // A preset name (any case) copies the preset; any other name is resolved as a font file.
    void SetName(const std::string& Value);
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value);
    float Height() const { return FProperties.Height; }
    void SetHeight(float Value);
    float Size() const { return FProperties.Height / (4.0f / 3.0f); }
    void SetSize(float Value);
    float Aspect() const { return FProperties.Aspect; }
    void SetAspect(float Value);
    float Weight() const { return FProperties.Weight; }
    void SetWeight(float Value);
    float WeightAspect() const { return FProperties.WeightAspect; }
    void SetWeightAspect(float Value);
    float Italic() const { return FProperties.Italic; }
    void SetItalic(float Value);
    float Sharpness() const { return FProperties.Sharpness; }
    void SetSharpness(float Value);
    TQFFilter Filter() const { return TQFFilter(FProperties.Filter); }
    void SetFilter(TQFFilter Value);
    TQFHinting Hinting() const { return TQFHinting(FProperties.Hinting); }
    void SetHinting(TQFHinting Value);
    TQFPFlags Flags() const { return FProperties.Flags; }
    void SetFlags(TQFPFlags Value);
    // 0x00BBGGRR, -1 for none; a change tells OnChange but needs no new glyphs.
    int32_t Color() const { return FColor; }
    void SetColor(int32_t Value);
    uint32_t GetDrawColor() const; // as an opaque pixel 0xFFRRGGBB
    const TQuickFontProperties& Properties() const { return FProperties; }
    bool Dirty() const { return FDirty; }

    // Whether a form that stores this font writes the property: Size never, Height to YOffset
    // only when Name is no preset.
    bool IsStored(std::string_view Property) const;

    // The glyph set for the current properties, acquired when dirty; nullptr when the cache
    // has none.
    TQuickCachedFont* CachedFont();
    TQuickFontMetrics Metrics(); // zeros without a glyph set
    float GetXHeight();
    float GetCapHeight();
    int32_t GetFullHeight();
    int32_t GetRealHeight();
    int32_t GetAdvanceY();
    float GetAdvanceY_Unscaled();
    // The x-height plus an odd number of pixels near 1.5 x-heights at that scale.
    int32_t GetNiceHeight(double Scale);
    float GetItalicShift();

    void GetTextWH(const std::u16string& s, double& W, double& H, uint32_t Format, TGetTextWHFlags GFlags);
    void GetTextMinWH(const std::u16string& s, int32_t& W, int32_t& H, uint32_t Format);
    // Pos gets one entry a UTF-16 unit and the closing one; R comes back as measured.
    void GetTextCharPos(const std::u16string& s, std::vector<TQFCharPos>& Pos, TRectA<double>& R, uint32_t Format);

    // Plain fields: read at each call, they never make the font dirty.
    double FXSpacing = 0, FYSpacing = 1, FMaxXSpacing = 8, FYOffset = 0;
    std::function<void(TQuickFont& Sender)> OnChange;

private:
    friend void RegisterFontPreset(TQuickFont* Preset, const std::string& PresetName);
    void Changed();
    // Defined and used in QuickFont.cpp only.
    template <class T>
    void ChangeProperty(T& Field, std::type_identity_t<T> Value);
    void AcquireCachedFont();
    // Measures through the glyph set with the rectangle (0, 0, 2^20, 2^20) unless R is given.
    void Measure(const std::u16string& s, uint32_t Format, TRectA<double>& R, TQFCharPos* CharPos);

    TQuickCachedFont* FCachedFont = nullptr;
    bool FDirty = true;
    std::string FName;
    std::string FFileName;
    TQuickFontProperties FProperties;
    int32_t FColor = -1;
};
