/*
 * Builds the look a menu window copies, in two separate halves. SetScale turns one factor into
 * font heights and pixel metrics, and the SetColors overloads turn a few base colours into a full
 * palette. Default loads the fonts, then runs both halves. SetGlassColors and DimColors rework a
 * palette that SetColors has already filled.
 */
#include "Units/gui/QuickPopup_Prop.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/QuickPopup.h"

namespace {

// The colour routines work on the TColor byte order.
TColor Brighten(TColor C, int32_t N) { return TColor(BrightenColor(uint32_t(C), N)); }
TColor Mix(TColor A, TColor B, int32_t Amount) { return TColor(MixColors(uint32_t(A), uint32_t(B), Amount)); }
TColor HueOf(TColor C, TColor Hue) { return TColor(ApplyHueOfColor(uint32_t(C), uint32_t(Hue), 0.3f)); }

int32_t RoundI(double X) { return int32_t(Round(X)); }

// The whole preset, even when the font already carries its name with other values.
void TakePreset(TQuickFont& Font, const char* Name)
{
    if (const TQuickFont* Preset = FindFontPreset(Name))
        Font.AssignCore(*Preset);
}

void SetClampedHeight(TQuickFont& Font, double Height) { Font.SetHeight(float(std::clamp(Height, 1.0, 1000.0))); }

} // namespace

void TQuickMenuProp::Assign(const TQuickMenuProp& Source)
{
    for (size_t I = 0; I < FontT.size(); ++I)
        FontT[I].Assign(Source.FontT[I]);
    // Slices to the value base, so a field added to TQuickMenuPropValues is copied without a
    // change here; one added to TQuickMenuProp needs its own line.
    static_cast<TQuickMenuPropValues&>(*this) = Source;
}

void TQuickMenuProp::Default()
{
    // Light text on screens scaled twice or more, where the plain face looks heavy.
    TakePreset(FontT[0], PopupsDispMetrics && PopupsDispMetrics->PPIScaling >= 2 ? "P_NormalLight" : "P_Normal");
    FontT[1].Assign(FontT[0]);
    FontT[1].SetWeight(0.5f);
    FontT[2].Assign(FontT[0]);
    FontT[2].SetWeight(0.2f);
    // Read back after SetWeight, so the spacing follows the new weight.
    FontT[2].FXSpacing = FontT[2].Weight() + 0.3;
    FontT[3].Assign(FontT[0]);
    FontT[3].SetItalic(0.75f);
    FontT[3].SetAspect(0.97f);
    FontT[3].SetWeight(0.25f);
    TakePreset(FontT[4], "P_QVGlyphs");

    SetColors(0xC7C2B9, 0x756C5E, 1);
    Alpha = MenuAnimLevel > 0 ? 251 : 255;
    AlphaDecay = 40;
    MinWidth = 0;
    HSpacing = 0;
    // Comes last because the row heights are taken from the fonts set up above.
    DefaultScale();
}

void TQuickMenuProp::DefaultScale() { SetScale(PopupsDispMetrics ? PopupsDispMetrics->PPIScaling : 1.0f); }

void TQuickMenuProp::SetScale(float Value)
{
    constexpr float SmallestScale = 0.8181818f;
    FScale = std::max(Value, SmallestScale);
    const double S = FScale;
    // S shrinks with the text, H stops at 1: for Value 0.5, S is 9/11 and item text 9 pixels,
    // while glyphs stay at 16.
    const double H = std::max(FScale, 1.0f);

    SetClampedHeight(FontT[0], 11 * S);
    SetClampedHeight(FontT[1], 11 * S);
    // Needs FontT[0] sized first. Shortcuts match the item text up to 14 pixels, wait there, then
    // follow at 8.8 per unit: scale 1 gives 11, 1.5 gives 14, 2 gives 17.6.
    SetClampedHeight(FontT[3], std::max(8.8 * S, std::min(double(FontT[0].Height()), 14.0)));
    SetClampedHeight(FontT[2], 9 * S);
    SetClampedHeight(FontT[4], 16 * H);

    GutterWidth = SubArrowWidth = RoundI(FontT[4].Height());
    VSpacing = FontT[0].GetNiceHeight(1.25);
    LSepVSpacing = FontT[2].GetNiceHeight(1.25);
    const int32_t R = RoundI(2 * S);
    Border = {R, R, R, R};
    BorderFrameSize = std::max(2, RoundI(1.4 * H));
    ColSepWidth = RoundI(0.6 * H);
    LSepIndent = RoundI(3 * H);
    // At H = 1 the product is 0.45, so without the lower bound the line would vanish.
    SepHeight = std::max(1, RoundI(0.45 * H));
    SepVSpacing = RoundI(3 * H);
    ShortCutSpacing = RoundI(22 * H);
    NoGutterWidth = RoundI(3 * H);
    NoSubArrowWidth = RoundI(8 * H);
    ImageWidth = 0;
    ImageSpacing = RoundI(8 * H);
}

void TQuickMenuProp::SetColors(TColor Back, TColor Sel, TColor Text, TColor SelText, int32_t Style)
{
    BorderColor = Brighten(Back, -168);
    BackColor = Back;
    SelBackColor = Sel;
    TextColor = Text;
    SelTextColor = SelText;
    DefBackColor = Mix(Sel, Back, 32);
    if (Style == 0) {
        DisTextColor = Mix(Text, Back, 58);
        LSepBackColor = clBlack;
        LSepTextColor = Mix(Back, clBlack, 192);
    } else if (Style == 1) {
        DisTextColor = LSepBackColor = Mix(Sel, Back, 110);
        LSepTextColor = Brighten(LSepBackColor, 68);
    }
}

void TQuickMenuProp::SetColors(TColor Back, TColor Sel, int32_t Style)
{
    SetColors(Back, Sel, clBlack, Brighten(Sel, 136), Style);
}

// Both tints are computed from the current fields before the inner call overwrites them. The text
// returns to black.
void TQuickMenuProp::SetColors(TColor Color) { SetColors(HueOf(BackColor, Color), HueOf(SelBackColor, Color), 1); }

void TQuickMenuProp::SetGlassColors(TColor Back, TColor Sel)
{
    const int32_t L = int32_t(ColorLuminance(uint32_t(Back)));
    // The darkening stops at -164: luminance 150 gives -118, 200 gives -164.
    const int32_t D = std::max(32 - L, -164);
    SetColors(Brighten(Back, D), Sel, 1);
    BorderColor = Brighten(Back, 16 - L);
    LSepBackColor = Brighten(Back, D + 20);
    LSepTextColor = Brighten(Back, D + 112);
    TextColor = Brighten(Back, 16);
    SelTextColor = Brighten(SelBackColor, 152);
    DisTextColor = Brighten(Back, D + 24);
    DefBackColor = Brighten(BackColor, 6);
    // SetScale writes Border too, so a later rescale brings the padding back.
    Border = {0, 0, 0, 0};
    Alpha = 236;
}

void TQuickMenuProp::DimColors(int32_t Amount)
{
    // The result is stored in place, so repeated calls add up.
    TextColor = Mix(TextColor, BackColor, Amount);
    DisTextColor = Mix(DisTextColor, BackColor, Amount);
    LSepTextColor = Mix(LSepTextColor, LSepBackColor, Amount);
    SelTextColor = Mix(SelTextColor, SelBackColor, Amount);
}
