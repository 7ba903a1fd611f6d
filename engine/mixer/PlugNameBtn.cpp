/*
 * Paints an effect slot's button in layers: first the background chosen by the slot's state, then
 * the icon at the right, then the caption in the space left. The colours derive from the control's
 * own colour, and the hover-like step from FXStep shifts and brightens the text.
 */
#include "engine/mixer/PlugNameBtn.h"

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "engine/mixer/PluginRacks.h"

#include <cmath>

namespace {

constexpr uint32_t NameBtnFormat = 0x8020;  // left, centred vertically
constexpr uint32_t IconFormat = 0x8021;     // right, centred vertically
constexpr int32_t NameSpacing = 4;

// Darker by N x luminance / 256, in pixel form.
uint32_t DarkerByLuma(uint32_t C, int32_t N) { return OpaqueFromTColor(BrightenColor(C, -int32_t(N * ColorLuminance(C) / 256))); }

} // namespace

void TPlugNameBtn::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    const uint32_t C = uint32_t(Color()) & 0xFFFFFF;
    const TRect R{0, 0, Width(), Height()};
    const TPluginRack* Plugin = Slot();
    if (Plugin && Plugin->IsValid()) {
        if (Plugin->IsEditorVisible()) {
            DIB->FillRect(R, DarkerByLuma(C, 52), 256);
        } else {
            const uint32_t Left = OpaqueFromTColor(C), Right = DarkerByLuma(C, 16);
            const int32_t W = std::max(R.Right - R.Left, 1);
            // Drawn one column at a time, the mix weight growing from 0 towards 256: in a button
            // 100 wide, column 50 gets 128.
            for (int32_t X = R.Left; X < R.Right; ++X)
                DIB->FillRect(TRect{X, R.Top, X + 1, R.Bottom}, MixColors(Right, Left, X * 256 / W), 256);
            DIB->DrawRect(R, DarkerByLuma(C, 52), 256, 1);
        }
    } else {
        DIB->FramedRect(R, DarkerByLuma(C, 24), OpaqueFromTColor(C), 256, 1);
    }
    TQuickFont& Font = QuickFont();
    const double Scale = MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0;
    const double Progress = double(FXStep()) / FXFull;
    const uint32_t FontColor = BrightenColor(Font.GetDrawColor(), int32_t(Round(16 * Progress))) | 0xFF000000;
    // At full effect the name has moved right by 0.875, and its colour is 16 brighter.
    TRectA<double> Name{NameSpacing + Progress * 0.875, 0, double(Width()), double(Height())};
    if (Plugin && Plugin->IconIndex > 0) {
        // Scaled and cut to whole pixels: at a scale of 1.5, 25.5 becomes 25.
        const double IconWidth = std::floor(17 * Scale);
        TRectA<double> Icon{Name.Right - IconWidth, Name.Top, Name.Right, Name.Bottom};
        // Icons are font glyphs counted from 0xF400, so index 3 draws 0xF403; index 0 means no
        // icon.
        DIB->DrawText(Font, std::u16string(1, char16_t(0xF400 + Plugin->IconIndex)), Icon, IconFormat, FontColor, 256);
        // Narrows the name's box so that the caption does not run under the icon.
        Name.Right -= IconWidth;
    }
    DIB->DrawText(Font, Caption(), Name, NameBtnFormat, FontColor, 256);
}
