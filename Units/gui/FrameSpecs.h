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

// The shape of one corner of a button frame.
enum TBtnCornerStyle : uint8_t {
    BC_Square,
    BC_Rounded_Light,
    BC_Rounded_Medium,
    BC_Rounded_Full,
    BC_Rounded_Full_MoreRoom,
    BC_Rounded_Full_H,
    BC_Rounded_Full_V,
    BC_Rounded_Rel_Light,
    BC_Balloon_Light,
    BC_Balloon_Medium,
    BC_Balloon_Full,
    BC_CRT,
    BC_Pad_Soft,
    BC_Pad_Light,
    BC_Pad_Medium,
    BC_Pad_Full,
    BC_Pad_Cut,
    BC_Bulge_H,
    BC_Bulge_V,
    BC_Drop_H,
    BC_Drop_V,
    BC_Bean,
    BC_Bean_H,
    BC_Bean_V,
    BC_Bean_Alt_H,
    BC_Cushion_Light_H,
    BC_Cushion_Medium_H,
    BC_Drop_In_H,
    BC_Arrow_In_H,
    BC_Arrow_In_V,
    BC_Arrow_Out_H,
    BC_Arrow_Out_V,
    BC_Skew_H,
    BC_Skew_V,
    BC_AltSkew_H,
    BC_AltSkew_V,
    BC_SharpSkew_H,
    BC_SharpSkew_V
};

// The four corner styles of a frame, indexed like TFrameCorner. All four bytes $FF (the word
// $FFFFFFFF) means no corners: the caller has built the path itself.
struct TBtnCorners {
    std::array<TBtnCornerStyle, 4> Styles{};

    void SetStyle(TBtnCornerStyle Value) { Styles = {Value, Value, Value, Value}; }
    void SetStyle(int Index, TBtnCornerStyle Value) { Styles[size_t(Index)] = Value; }
    void Reset() { SetStyle(BC_Square); }

    // The four bytes read as one little-endian word, the top-left corner lowest.
    uint32_t Word() const
    {
        return uint32_t(Styles[0]) | uint32_t(Styles[1]) << 8 | uint32_t(Styles[2]) << 16 | uint32_t(Styles[3]) << 24;
    }
    bool IsCallersPath() const { return Word() == 0xFFFFFFFF; }
    static TBtnCorners CallersPath()
    {
        TBtnCorners C;
        C.SetStyle(TBtnCornerStyle(0xFF));
        return C;
    }
};
