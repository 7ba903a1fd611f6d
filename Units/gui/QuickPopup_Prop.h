#pragma once
// The look of one popup menu window: fonts, colours, opacity and metrics, with the plain
// defaults, the scaling rule and the colour schemes. Every window owns a copy.
#include <array>
#include <cstdint>

#include "Units/gui/QuickFont.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/WinTypes.h"

// Everything a window copies besides the fonts.
struct TQuickMenuPropValues {
    TColor BorderColor = 0, BackColor = 0, TextColor = 0, SelBackColor = 0, SelTextColor = 0;
    TColor DisTextColor = 0;                 // disabled text
    TColor LSepBackColor = 0, LSepTextColor = 0; // labelled separators; the back also plain lines
    TColor DefBackColor = 0;
    int32_t Alpha = 255;     // window opacity 0..255
    int32_t AlphaDecay = 0;  // opacity lost per level below the hovered window
    float FScale = 1;
    TRect Border;            // inner spacing between the frame and the items
    // Pixels.
    int32_t MinWidth = 0;
    int32_t VSpacing = 0;        // row height of an ordinary item
    int32_t HSpacing = 0;        // text inset
    int32_t BorderFrameSize = 0; // frame thickness
    int32_t ColSepWidth = 0;     // gap between columns
    int32_t GutterWidth = 0, NoGutterWidth = 0;
    int32_t SubArrowWidth = 0, NoSubArrowWidth = 0;
    int32_t ImageWidth = 0;      // icon column; every layout works it out again
    int32_t ImageSpacing = 0;
    int32_t LSepIndent = 0;      // negative: HSpacing
    int32_t LSepVSpacing = 0;    // row height of a labelled separator
    int32_t SepHeight = 0;       // thickness of a plain line
    int32_t SepVSpacing = 0;     // space above and below it
    int32_t ShortCutSpacing = 0; // between caption and shortcut
};

class TQuickMenuProp : public TObject, public TQuickMenuPropValues {
public:
    // Items, Default items, labelled separators, shortcut texts, glyphs (icons, marks, arrows).
    std::array<TQuickFont, 5> FontT;

    void Assign(const TQuickMenuProp& Source);
    // The look of plain menus, scaled for the popups.
    void Default();
    void DefaultScale();
    float Scale() const { return FScale; }
    // Fonts and metrics for Value; never below 9/11, so that item text keeps 9 pixels.
    void SetScale(float Value);

    // Style 0 and 1 also derive the disabled and separator colours, each its own way.
    void SetColors(TColor Back, TColor Sel, TColor Text, TColor SelText, int32_t Style);
    // Black text, the selected text much lighter than the selection.
    void SetColors(TColor Back, TColor Sel, int32_t Style);
    // Tints the present scheme with the hue of Color.
    void SetColors(TColor Color);
    // Dark and translucent: Back becomes the text colour.
    void SetGlassColors(TColor Back, TColor Sel);
    // Moves every text colour toward its background (256: unchanged).
    void DimColors(int32_t Amount);
};
