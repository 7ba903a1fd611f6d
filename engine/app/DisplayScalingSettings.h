#pragma once
// The display scaling the engine writes for the family's other programs, under the current
// user's "Software\Quorvane\Shared\General".
#include <cstdint>

// What the settings window's scaling boxes show.
struct TDisplayScalingChoice {
    int32_t Main = 0, Popups = 0, Toolbars = 0, Cursors = 0;  // indexes of the PPI steps
    int32_t Rounded = 0;                                      // in multiples of 96 PPI
    int32_t TruePPI = 0;
    bool ThickPixels = true;
};

// The scaling as read at the start, as the boxes would show it.
TDisplayScalingChoice CurrentDisplayScalingChoice();
// The step indexes clamped to 0..9.
void WriteDisplayScaling(const TDisplayScalingChoice& Choice);
