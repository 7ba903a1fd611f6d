/*
 * Works out pixel sizes for the slot rows, their labels and the EQ area from a height and a scale.
 * The functions share no state and hand back plain values, so they can be called in any order.
 * Limits passed through PanelScaled grow with the scale, while bare numbers such as the 13 in
 * FXSlotNameFontSize do not.
 */
#include "engine/mixer/FXSharedPanelLayout.h"

#include "Units/base/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t PanelScaled(double X, double Scale) { return int32_t(std::floor(X * Scale)); }

} // namespace

// At scale 1 a panel 500 high gets a gap of 1 (0.8 rounded) and rows of 240 / 10 - 1 = 23, made
// even as 22, so the pitch is 23.
TFXSlotRowPitch FXSlotRowPitch(int32_t PanelHeight, double Scale)
{
    TFXSlotRowPitch R;
    R.Gap = std::min(PanelScaled(40, Scale), std::max(1, int32_t(Round((PanelHeight - PanelScaled(400, Scale)) * 0.008))));
    const int32_t P = std::min(PanelScaled(28, Scale),
                               std::max(PanelScaled(18, Scale), (PanelHeight - PanelScaled(260, Scale)) / 10 - R.Gap));
    R.Pitch = (P & ~1) + R.Gap;
    return R;
}

int32_t FXSlotNameFontSize(int32_t InnerHeight, double Scale)
{
    // The cap is applied last and wins over the unscaled 13: at scale 0.5 it is 8, whatever the
    // row height.
    const int32_t Size = std::min(PanelScaled(17, Scale), std::max(13, int32_t(Round(0.65 * InnerHeight))));
    return std::clamp(Size, 1, 1000);
}

int32_t FXBandLabelFontSize(int32_t ViewHeight, double Scale)
{
    const int32_t Size =
        std::min(PanelScaled(12, Scale), std::max(PanelScaled(9, Scale), int32_t(Round(0.13 * ViewHeight))));
    return std::clamp(Size, 1, 1000);
}

TFXEQPanelSplit FXEQPanelSplit(int32_t Room, int32_t WheelsHeight, bool LargeView, double Scale)
{
    TFXEQPanelSplit S;
    S.WheelsShown = !LargeView && Room >= PanelScaled(160, Scale);
    S.SlidersShown = !LargeView;
    // With Room 200, wheels of 61 and scale 1, 139 is left and the sliders get 138. Wheels taller
    // than the room give 0 and not a negative height.
    const int32_t Left = std::min(Room, PanelScaled(234, Scale)) - (S.WheelsShown ? WheelsHeight : 0);
    S.SliderHeight = std::max(Left, 0) & ~1;
    return S;
}
