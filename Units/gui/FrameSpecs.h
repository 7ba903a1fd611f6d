#pragma once
// The outline of a button frame: a rectangle whose four corners are each bevelled, rounded,
// arrow-shaped or padded, in sub-pixel coordinates (TDIB::CreateButtonPath draws it as a path).
#include <array>
#include <cstdint>

#include "Units/gui/DIBmp.h"

enum TFrameCornerStyle : uint8_t {
    FC_None,
    FC_Rounded,
    FC_ArrowH,
    FC_ArrowV,
    FC_ArrowH2,
    FC_ArrowV2,
    FC_ArrowH3,
    FC_ArrowV3,
    FC_ArrowH4,
    FC_ArrowV4,
    FC_ArrowH5,
    FC_ArrowV5,
    FC_Pad,
    FC_Pad2
};

// Corner indexes of the arrays, clockwise from the top left.
enum TFrameCorner : uint8_t { FrameTopLeft, FrameTopRight, FrameBottomRight, FrameBottomLeft };

struct TFrameSpecs {
    TRectA<float> R{};
    std::array<float, 4> Width{};  // the corner's horizontal extent
    std::array<float, 4> Height{}; // its vertical extent
    std::array<float, 4> Roundness{1, 1, 1, 1}; // 0..1, 1 a full quarter ellipse
    std::array<TFrameCornerStyle, 4> Style{};

    // Square corners, full roundness; R stays.
    void Reset()
    {
        Width = {};
        Height = {};
        Roundness = {1, 1, 1, 1};
        Style = {};
    }
};
