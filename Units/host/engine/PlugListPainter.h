#pragma once
// Paints the picker's window: the darkened gradient behind, a large faint search glyph that
// drifts with the mouse, the swaying figure, the tiles at their animated places
// and opacities (the hovered one on top, enlarged while it pulses, a soft glow under it), the
// motion blur while the window opens or closes, the search text, and the tip panel under a
// hovered item tile. Tile pictures are only blended, or stretched while they pulse.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"
#include "Units/host/engine/PlugList.h"
#include "Units/host/engine/PlugListBlur.h"
#include "Units/host/engine/PlugListDecoration.h"

struct TPlugListFrame {
    float Opacity = 1;   // the list's: the open curve, falling again while closing
    int32_t AnimationLevel = 2;
    TPoint Mouse{0, 0};  // client coordinates
    float GlowPos = 0.5; // the pointer across the hovered tile, 0.45..0.55
    float TimeMS = 0;    // since opening
};

class TPlugListPainter {
public:
    // Scaling: the display's PPI / 96.
    explicit TPlugListPainter(float Scaling);

    void Paint(TDIB& D, const TPlugList& List, const TPlugListFrame& Frame);

    // The search text, the tip title, the tip's category lines, the tip line. (The tiles' own
    // texts are drawn into their pictures once, with the large font.)
    std::array<TQuickFont, 4> FontT;
    // The heart, the mark beside related tiles, the marker under the current category.
    std::array<TDIB, 3> BmpT;
    TDIB TempDIB2;
    TDIB SearchBMP;
    // The icon font at the backdrop glyph's size; empty without the font.
    std::unique_ptr<TQuickFont> BackdropFont;
    TPlugListBlur Blur;
    TPlugListDecoration Decoration;

private:
    void PaintBackground(TDIB& D, float Opacity) const;
    void PaintBackdropGlyph(TDIB& D, TPoint Mouse, float Opacity);
    // Draws the tile and widens Covered by what it drew.
    void PaintTile(TDIB& D, const TPlugList& List, const TPlugItem& I, const TPlugListFrame& Frame, TRect& Covered);
    void PaintGlow(TDIB& D, const TPlugItem& I, const TPlugListFrame& Frame) const;
    void PaintSearch(TDIB& D, const std::u16string& Text, float Opacity);
    void PaintTip(TDIB& D, const TPlugItem& I, const TPlugListFrame& Frame);
    float Pt(float Points) const { return Points * FScaling; }

    float FScaling;
    std::u16string FSearchText;
    // The background as last painted, copied while the opacity stays (the picker stands open).
    TDIB FBackground;
    float FBackgroundOpacity = -1;
};
