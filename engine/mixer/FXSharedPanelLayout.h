#pragma once
// The measures of the mixer window's shared panel: the slot rows' gap and pitch from the panel's
// height, the slot names' and band labels' font sizes, and the EQ panel's split. S(x) is
// floor(x x Scale).
#include <cstdint>

struct TFXSlotRowPitch {
    int32_t Gap = 0;
    int32_t Pitch = 0;  // the gap included
};
TFXSlotRowPitch FXSlotRowPitch(int32_t PanelHeight, double Scale);
// For rows of inner height H.
int32_t FXSlotNameFontSize(int32_t InnerHeight, double Scale);
// For a band view of Height.
int32_t FXBandLabelFontSize(int32_t ViewHeight, double Scale);

struct TFXEQPanelSplit {
    int32_t SliderHeight = 0;  // even
    bool WheelsShown = true;
    bool SlidersShown = true;
};
// Room: the height below the slot list; WheelsHeight: the wheels with their labels.
TFXEQPanelSplit FXEQPanelSplit(int32_t Room, int32_t WheelsHeight, bool LargeView, double Scale);
