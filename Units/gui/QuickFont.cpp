/*
 * Describes a font by file, shape, spacings and colour, and measures text with glyphs from the
 * font cache. A change of what the cache sees ends in Changed, which marks the font dirty and
 * calls OnChange; the cache is asked again only at the next CachedFont, so a run of changes can
 * cost a single acquire. Metrics and Measure both start from CachedFont, and the height and text
 * size methods build on these two. Colour and spacings are not handed to the cache: the spacings
 * go along with each measurement instead.
 */
#include "Units/gui/QuickFont.h"

#include <algorithm>
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/gui/FontCacheLibrary.h"
#include "Units/gui/QuickFontFolders.h"
#include "Units/gui/QuickFontPresets.h"
#include "platform/win/CodePage.h"

namespace {

constexpr double MeasureExtent = 1048576;

// Measuring: the measure bit unless one is given, no layout bits, the inked extent.
uint32_t MeasureFormat(uint32_t Format)
{
    if (!(Format & (0x100000 | 0x200000)))
        Format |= 0x100000;
    return (Format & ~0x2DFBu) | 0x80000;
}

bool IsShapeProperty(std::string_view Property)
{
    // Properties a preset supplies through AssignCore, so IsStored can leave them out for a font
    // named after one. A name not listed, such as Flags, is written in either case.
    static constexpr std::string_view Shape[] = {"Height",      "Aspect",   "Weight",   "WeightAspect",
                                                 "Italic",      "Sharpness", "Filter",  "Hinting",
                                                 "XSpacing",    "YSpacing", "MaxXSpacing", "YOffset"};
    return std::find(std::begin(Shape), std::end(Shape), Property) != std::end(Shape);
}

} // namespace

TQuickFont::TQuickFont() { Reset(); }

// Neither OnChange nor the glyph set is taken over; the copy starts dirty and acquires its own.
TQuickFont::TQuickFont(const TQuickFont& Source) : TPersistent()
{
    Reset();
    Assign(Source);
}

// The name is cleared after Reset because LoadedImport takes an empty name as the sign to import
// everything. The file name stays, so the font can be used meanwhile.
TQuickFont::TQuickFont(const TPersistent*)
{
    Reset();
    FName.clear();
}

TQuickFont::~TQuickFont()
{
    if (FCachedFont)
        FCachedFont->Release();
}

// Writes the fields directly, so OnChange hears of the whole reset once, from the closing Changed.
void TQuickFont::Reset()
{
    FName = "arial";
    FFileName = FirstFontFolder() + "arial.ttf";
    FProperties.Height = 16;
    FProperties.Aspect = 1;
    FProperties.Weight = 0;
    FProperties.WeightAspect = 0;
    FProperties.Italic = 0;
    FProperties.Sharpness = 1;
    FProperties.Filter = QFF_Default;
    FProperties.Hinting = QFH_Default;
    FXSpacing = 0;
    FYSpacing = 1.0;
    FMaxXSpacing = 8.0;
    FColor = -1;
    Changed();
}

void TQuickFont::Assign(const TPersistent& Source)
{
    const auto* Font = dynamic_cast<const TQuickFont*>(&Source);
    if (!Font) {
        TPersistent::Assign(Source);
        return;
    }
    // Set before AssignCore, whose notification then already shows the new colour.
    FColor = Font->FColor;
    AssignCore(*Font);
}

// Calls Changed even when nothing differs. The old glyph set stays held until AcquireCachedFont
// replaces it.
void TQuickFont::AssignCore(const TQuickFont& Source)
{
    FName = Source.FName;
    FFileName = Source.FFileName;
    FProperties = Source.FProperties;
    FXSpacing = Source.FXSpacing;
    FYSpacing = Source.FYSpacing;
    FMaxXSpacing = Source.FMaxXSpacing;
    FYOffset = Source.FYOffset;
    Changed();
}

void TQuickFont::Import(const TFont& Font)
{
    Reset();
    SetName(Utf16ToUtf8(Font.Name));
    SetHeight(float(Font.Height));
    const bool Bold = Font.Style & fsBold;
    if (Bold)
        SetWeight(1.0f / 3.0f);
    else
        SetAspect(0.96f);
    if (Font.Style & fsItalic)
        SetItalic(0.5f);
    // The weight doubles as extra letter spacing: 1/3 for bold, else 0, unless SetName found a
    // preset with a weight of its own.
    FXSpacing = Weight();

    const float H = Height();
    const bool Tahoma = SameText(Font.Name, u"Tahoma");
    // Bold at 9 must be caught before the test for heights up to 10. A preset found here replaces
    // the height, weight, italic and spacing set above; a Tahoma of height -11 arrives as 11 and
    // asks for P_Normal.
    if (Tahoma && H == 9 && Bold)
        SetName("P_SmallBold");
    else if (Tahoma && H <= 10)
        SetName("P_Small");
    else if ((Tahoma && H <= 12) || SameText(Font.Name, u"MS Sans Serif"))
        SetName("P_Normal");
    else if (SameText(Font.Name, u"Arial") && H <= 12 && Bold)
        SetName("P_NormalBold");
    else {
        if (SameText(Font.Name, u"Segoe UI"))
            SetName("segoeui");
        if (H == 10)
            SetHeight(9);
        else if (H == 12)
            SetHeight(13);
    }
    SetColor(int32_t(Font.Color));
}

void TQuickFont::LoadedImport(const TFont* Font)
{
    if (!Font)
        return;
    // A font that has a name keeps its own settings and takes over only a colour it lacks.
    if (FName.empty())
        Import(*Font);
    else if (FColor == -1)
        SetColor(int32_t(Font->Color));
}

void TQuickFont::SetName(const std::string& Value)
{
    // Setting the current name again leaves properties changed since then alone, even for a
    // preset.
    if (Value == FName)
        return;
    if (const TQuickFont* Preset = FindFontPreset(Value)) {
        AssignCore(*Preset);
        return;
    }
    SetFileName(Value);
    FName = Value;
}

void TQuickFont::SetFileName(const std::string& Value)
{
    const std::string Path = ResolveFontFileName(Value);
    if (Path == FFileName)
        return;
    FFileName = Path;
    Changed();
}

void TQuickFont::SetHeight(float Value)
{
    // A NaN counts as a change but is not passed on: the cache gets heights of 1..1000 only.
    const bool Unknown = std::isnan(Value);
    // The sign is dropped: -13 becomes 13, 0 becomes 1 and 5000 becomes 1000.
    const float Clamped = Unknown ? 1.0f : std::clamp(std::fabs(Value), 1.0f, 1000.0f);
    if (Clamped == FProperties.Height && !Unknown)
        return;
    FProperties.Height = Clamped;
    Changed();
}

// Points to pixels at 96 per inch, 96 / 72 = 4 / 3: size 9 is height 12.
void TQuickFont::SetSize(float Value) { SetHeight(Value * (4.0f / 3.0f)); }
void TQuickFont::SetAspect(float Value) { ChangeProperty(FProperties.Aspect, Value); }
void TQuickFont::SetWeight(float Value) { ChangeProperty(FProperties.Weight, Value); }
// Negative values become 0, and so does a NaN, since it fails the comparison.
void TQuickFont::SetWeightAspect(float Value) { ChangeProperty(FProperties.WeightAspect, Value > 0 ? Value : 0); }
void TQuickFont::SetItalic(float Value) { ChangeProperty(FProperties.Italic, Value); }
void TQuickFont::SetSharpness(float Value) { ChangeProperty(FProperties.Sharpness, Value); }

void TQuickFont::SetFilter(TQFFilter Value) { ChangeProperty(FProperties.Filter, Value); }
void TQuickFont::SetHinting(TQFHinting Value) { ChangeProperty(FProperties.Hinting, Value); }
void TQuickFont::SetFlags(TQFPFlags Value) { ChangeProperty(FProperties.Flags, Value); }

void TQuickFont::SetColor(int32_t Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    if (OnChange)
        OnChange(*this);
}

// Red, 0x000000FF, becomes 0xFFFF0000; the unset colour -1 comes out as opaque white.
uint32_t TQuickFont::GetDrawColor() const { return SwapRB(uint32_t(FColor)) | 0xFF000000; }

bool TQuickFont::IsStored(std::string_view Property) const
{
    if (Property == "Size")
        return false;
    return !IsShapeProperty(Property) || !FindFontPreset(FName);
}

void TQuickFont::Changed()
{
    // Marked before the callback, so a listener that measures at once gets the new glyphs.
    FDirty = true;
    if (OnChange)
        OnChange(*this);
}

// T is deduced from Field alone, so an enum or a literal converts to the type of the field.
template <class T>
void TQuickFont::ChangeProperty(T& Field, std::type_identity_t<T> Value)
{
    if (Field == Value) // NaN never equals, so it always counts as a change
        return;
    Field = Value;
    Changed();
}

void TQuickFont::AcquireCachedFont()
{
    const auto Acquire = FontCacheEntries().AcquireFont;
    if (!Acquire)
        return; // stays dirty: nothing to acquire from yet
    // Released only once a replacement can be requested; until then CachedFont goes on returning
    // the old set. Pointers handed out earlier must not be used past this point.
    if (FCachedFont)
        FCachedFont->Release();
    FCachedFont = Acquire(FFileName.c_str(), FProperties);
    // Cleared even when the cache returned nullptr, so a failed request is not repeated before the
    // next change.
    FDirty = false;
}

TQuickCachedFont* TQuickFont::CachedFont()
{
    if (FDirty)
        AcquireCachedFont();
    return FCachedFont;
}

TQuickFontMetrics TQuickFont::Metrics()
{
    TQuickFontMetrics M{};
    if (TQuickCachedFont* Font = CachedFont())
        Font->GetMetrics(M);
    return M;
}

float TQuickFont::GetXHeight() { return Metrics().XHeight; }
float TQuickFont::GetCapHeight() { return Metrics().CapHeight; }
int32_t TQuickFont::GetFullHeight() { return Metrics().Height; }

int32_t TQuickFont::GetRealHeight()
{
    // A baseline of 12 and an x-height of 7 give 24 - 7 - 1 = 16; without a glyph set the result
    // is -1.
    const TQuickFontMetrics M = Metrics();
    return int32_t(2 * int64_t(M.Baseline) - Round(M.XHeight) - 1);
}

int32_t TQuickFont::GetAdvanceY() { return int32_t(Round(Metrics().AdvanceY * FYSpacing)); }
float TQuickFont::GetAdvanceY_Unscaled() { return Metrics().AdvanceY; }

int32_t TQuickFont::GetNiceHeight(double Scale)
{
    const float XHeight = Metrics().XHeight;
    const int64_t X = Round(XHeight);
    // The lowest bit makes the added part odd: an x-height of 8 at scale 1 gives 20 - 8 = 12,
    // raised to 13, and so 21.
    return int32_t(X + ((Round(XHeight * 2.5 * Scale) - X) | 1));
}

float TQuickFont::GetItalicShift()
{
    // An upright font returns before the cache is asked.
    if (FProperties.Italic == 0)
        return 0;
    return float(GetCapHeight() * std::tan(FProperties.Italic) * -0.15915494309189535);
}

void TQuickFont::Measure(const std::u16string& s, uint32_t Format, TRectA<double>& R, TQFCharPos* CharPos)
{
    TQuickCachedFont* Font = CachedFont();
    if (!Font) {
        // Without glyphs the rectangle collapses onto its top left corner, so callers get a width
        // and height of 0.
        R.Right = R.Left;
        R.Bottom = R.Top;
        return;
    }
    TQFTextParams P;
    P.Left = R.Left, P.Top = R.Top, P.Right = R.Right, P.Bottom = R.Bottom;
    P.s = s.c_str();
    P.Format = Format;
    P.XSpacing = FXSpacing, P.YSpacing = FYSpacing, P.MaxXSpacing = FMaxXSpacing;
    P.CharPos = CharPos;
    Font->DrawText(P);
    R = {P.Left, P.Top, P.Right, P.Bottom};
}

void TQuickFont::GetTextWH(const std::u16string& s, double& W, double& H, uint32_t Format, TGetTextWHFlags GFlags)
{
    TRectA<double> R{0, 0, MeasureExtent, MeasureExtent};
    Measure(s, MeasureFormat(Format), R, nullptr);
    // Ink from 2 to 30 is 28 wide, or 30 with GTWH_Right, which counts the gap on the left.
    W = (GFlags & GTWH_Right) ? R.Right : R.Right - R.Left;
    H = R.Bottom - R.Top;
}

void TQuickFont::GetTextMinWH(const std::u16string& s, int32_t& W, int32_t& H, uint32_t Format)
{
    TRectA<double> R{0, 0, MeasureExtent, MeasureExtent};
    Measure(s, MeasureFormat(Format), R, nullptr);
    // A fractional width goes up so that the last column fits, 30.2 giving 31; the height goes to
    // the nearest pixel. Both count from 0, not from the start of the ink.
    W = int32_t(Round(R.Right + 0.49999999999999994));
    H = int32_t(Round(R.Bottom));
}

void TQuickFont::GetTextCharPos(const std::u16string& s, std::vector<TQFCharPos>& Pos, TRectA<double>& R,
                                uint32_t Format)
{
    // Sized before measuring, because the glyph set gets only a raw pointer to the entries; they
    // stay zero without one. Unlike the methods above, the layout bits of Format and the caller's
    // rectangle are kept.
    Pos.assign(s.size() + 1, TQFCharPos{0, 0, 0});
    Measure(s, Format | 0x8080000, R, Pos.data());
}
