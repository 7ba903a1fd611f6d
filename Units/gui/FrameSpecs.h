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

// The frame styles of buttons and panels: 2 to 13 are drawn pixel by pixel, the later ones are
// vector frames.
enum TBtnFrameStyle : uint8_t {
    FS_Bitmap,
    FS_Transparent,
    FS_Ruv3D,
    FS_Ruv3D2,
    FS_RuvFlat,
    FS_RuvFlat2,
    FS_RuvGradient,
    FS_Raised,
    FS_Engraved,
    FS_Plain,
    FS_FlatBorder,
    FS_Glass,
    FS_Glass2,
    FS_RuvFlatOld,
    FS_VectorTransparent,
    FS_Sober,
    FS_SoberCombo,
    FS_SoberDarkBottom,
    FS_SoberFlat,
    FS_SoberLight,
    FS_SoberLightFill,
    FS_SoberGlass,
    FS_SoberPlain,
    FS_Pad,
    FS_TitleBar,
    FS_DigiWheel,
    FS_SoberSunken,
    FS_SoberOutline,
    FS_SoberOutlineColor,
    FS_SoberOutlineTransparent,
    FS_SoberOutlineSwitch,
    FS_SoberOutlineFill,
    FS_SoberPlainFadeIn,
    FS_Channel,
    FS_PanelTab
};
