/*
 * Redraws the check box images of the rack, the playlist, the mixer and the mixer's slots from the
 * current colours and scales. Each strip holds two square images side by side, off and then on,
 * painted through a hook; the slot strip is finally handed to the slots' buttons.
 */
#include <algorithm>

#include "Units/base/Rounding.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {

struct TCheckGlyphStrip {
    TDIBmpList*& List;
    const TDispMetrics& Context;
    int32_t Size;
    uint32_t Background;
    bool Blended; // darkened off image, drawn by alpha
};

// Without the hook the strip keeps just its prepared background. Darkening has to follow the
// painting, since it works on the finished pixels of image 0.
void DrawCheckGlyphStrip(const TCheckGlyphStrip& S, const TSkinCheckBoxLook& Look)
{
    TDIBmp& Strip = *SharedSkinList(S.List).Glyph();
    PrepareSkinStrip(Strip, S.Size, S.Size, 2, S.Background);
    Strip.PPI = S.Context.PPI;
    const TRect Bounds{0, 0, S.Size, S.Size};
    for (int32_t i = 0; i < 2; ++i)
        if (PaintSkinCheckBoxHook)
            PaintSkinCheckBoxHook(Look, S.Context, Bounds, i > 0, Strip, i * S.Size, 0);
    // A factor of two thirds darkens: a channel of 180 becomes 120.
    if (S.Blended)
        Strip.Lighten_Mul(Strip.ILGetRect(0), 0.6666667f);
    Strip.Agg2D_Free();
    if (S.Blended)
        Strip.DrawMode = dmAlphaBlend;
}

// Clears the lowest bit, so 15 becomes 14 and 14 stays.
int32_t CheckGlyphEvenSize(int32_t v) { return v & ~1; }

} // namespace

// SkinImageWindows must be set before the call; it is used without a test.
void BuildProceduralSkinImages()
{
    TSkinImageWindows& Windows = *SkinImageWindows;
    const TSkinCheckBoxLook Look{.Color = Windows.RackBackColor() | 0xFF000000};
    const TDispMetrics& Rack = Windows.RackContext();
    const TDispMetrics& Playlist = Windows.PlaylistContext();
    const TDispMetrics& Mixer = Windows.MixerContext();
    const int32_t MixerSize = Mixer.ScalePixels(Windows.MixerViewMode() >= 2 ? 12 : 10);
    // Two fifths of the slot height, held between the scaled 10 and 12. Unscaled, a height of 28
    // gives 11 (then 10 when made even), 20 gives 10 and 40 gives 12.
    const int32_t SlotSize =
        std::min(Mixer.ScalePixels(12),
                 std::max(Mixer.ScalePixels(10), int32_t(Round(0.4 * Windows.MixerSlotHeight()))));
    const uint32_t Transparent = 0;

    DrawCheckGlyphStrip({RackCheckGlyphs, Rack, CheckGlyphEvenSize(Rack.ScalePixels(10)),
                         OpaqueFromTColor(Windows.RackBackColor()), false},
                        Look);
    // Setting the lowest bit makes this size odd, unlike the other three: 16 becomes 17.
    DrawCheckGlyphStrip({PlaylistCheckGlyphs, Playlist, Playlist.ScalePixels(11) | 1, Transparent, true}, Look);
    DrawCheckGlyphStrip({MixerCheckGlyphs, Mixer, CheckGlyphEvenSize(MixerSize), Transparent, true}, Look);
    DrawCheckGlyphStrip({MixerSlotGlyphs, Mixer, CheckGlyphEvenSize(SlotSize),
                         OpaqueFromTColor(Windows.PluginsPanelColor()), false},
                        Look);
    for (int32_t Slot = 0; Slot < MixerSlotCount; ++Slot)
        Windows.SetSlotButtonBmpList(Slot, MixerSlotGlyphs);
}
