#pragma once
// The show and hide effect of layered windows: at a position s between 0 (shown) and 1 (hidden)
// the freshly painted image fades, or blurs while it shrinks or tilts away. The forms and the
// controls that animate share it, with the same rates.
#include <cstdint>

#include "Units/gui/DIBmp.h"

enum TLAnimMode : uint8_t { LAM_Alpha, LAM_Zoom, LAM_AltZoom, LAM_PerspUp, LAM_PerspDown };

// Change of the position per millisecond, before the speed factor: 400 ms to hide, 200 to show.
constexpr float LayeredHideRate = 0.0025f;
constexpr float LayeredShowRate = -0.005f;

// One frame of the effect for an image of Width x Height.
struct TLayeredAnimFrame {
    int32_t BoxSize = 0;    // the blur's g x g box
    int32_t Border = 0;     // what the blurred source has around the image on every side
    float Shift = 0;        // where the image's corner lies in the blurred source: Border, less 0.5 for an even box
    TRect Source;           // the blurred source, image and border
    TRect Kept;             // everything outside is cleared to transparent before the blurred source lands
    TWarpQuad SourceQuad{}; // perspective: Source's corners onto DestQuad
    TWarpQuad DestQuad{};
    float Scale = 1;        // zoom: image = source x Scale + (X0, Y0)
    double X0 = 0, Y0 = 0;
    float Fade = 1;         // the image is multiplied by it (at least 0) when below 1
};

TLayeredAnimFrame LayeredAnimFrame(TLAnimMode Mode, float s, int32_t Width, int32_t Height, TPointA<float> CenterOfs);
// Post-processes the painted Image (32 bits) at s; nothing at s <= 0.
void PaintLayeredAnim(TDIB& Image, TLAnimMode Mode, float s, TPointA<float> CenterOfs);
