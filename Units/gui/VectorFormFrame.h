#pragma once
// The drawn frame of a vector form: the background in the border colour, a soft light along the
// top edge, and a hairline frame with a size grip. While the form is resized the frame glows
// around the dragged zone; while it is shown a light band sweeps diagonally across it.
#include <cstdint>

#include "platform/win/WinTypes.h"

class TDIB;
class TDispMetrics;

enum TVectorFormStyle : uint8_t { fsSober, fsFlat };

struct TVectorFormFrame {
    int32_t Width = 0, Height = 0;
    TRect NCBorder{0, 0, 0, 0};
    const TDispMetrics* Metrics = nullptr;
    TVectorFormStyle Style = fsSober;
    bool HasParent = false;
    bool NoMaximizedBorder = false;
    // Resizable now (not maximized, not of fixed size) with its border in force: the grip shows.
    bool Resizable = false;
    // The border colour (an opaque pixel colour) and its alpha 0..256.
    uint32_t BorderColor = 0;
    int32_t BorderAlpha = 256;
    // Pixel colours of the sizing light and of the show sweep.
    uint32_t SizingBorderCol = 0;
    uint32_t FocusBorderCol = 0;
    float SizingStep = 0; // 0..1
    float ShowStep = 1;   // 1 = no sweep
    int32_t LightZone = 0; // the resize zone the light is centred on
    int32_t DragZone = -2; // the zone dragged now (8 grows the grip)
};

// Into DIB (origin at the form's top-left), within its clip rectangle.
void PaintVectorFormFrame(TDIB& DIB, const TVectorFormFrame& F);
