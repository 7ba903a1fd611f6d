#pragma once
// Vector frames of buttons, selectors, gauges and panels: an anti-aliased outline path on the
// bitmap's canvas, one or two outline rings whose colour follows the contrast between face and
// background, and a body filled with the style's gradient.
//
// Defined in: VectorFrameShapes.cpp (corner geometry, content insets, paths, hit tests, arrows)
// and VectorFrames.cpp (DrawFrame).
#include <cstdint>

#include "Units/gui/BorderStyleFlags.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/FrameSpecs.h"

class TDispMetrics;

struct TFrameDesc {
    uint32_t Color = 0;     // the face, a TColor
    uint32_t BackColor = 0; // behind the frame; the control's extra colour for the outline styles
    float Press = 0;        // 0 up .. 1 fully pressed
    float Glow = 0;
    TRectA<float> R{};      // in: the frame; out of DrawFrame: the content area
    TBtnCorners Corners{};
    TBtnFrameStyle Style = FS_Sober;
    TQuickBorderStyleEx BorderEx = 0;
    // The scaling context; none draws at design size (96 pixels per inch).
    const TDispMetrics* Metrics = nullptr;
};

// Desc's scaling context, or the design-size one.
const TDispMetrics& FrameMetrics(const TFrameDesc& Desc);
TFrameSpecs GetFrameSpecs(const TFrameDesc& Desc);
// Moves Desc.R in by what its corners take from the content.
void InsetForCorners(TFrameDesc& Desc);
// GetFrameSpecs made the canvas's current path.
void CreateFramePath(const TFrameDesc& Desc, TDIB& DIB);
bool FrameHitTest(const TFrameDesc& Desc, TDIB& DIB, int32_t X, int32_t Y);
// Draws the frame and leaves the content area in Desc.R.
void DrawFrame(TFrameDesc& Desc, TDIB& DIB);
// Fills the shape at design size: only corner styles that need no scaling context fit here.
// Color is a TColor with alpha, scaled with its alpha by Opacity / 256.
void FillFrameShape(TDIB& DIB, const TRect& Rect, const TBtnCorners& Corners, uint32_t Color, int32_t Opacity);
// The free stretch of the right side (Side 1) or of the bottom (any other) for a popup arrow.
void GetFramePopupMetrics(const TFrameDesc& Desc, int32_t Side, float& Start, float& Stop);
// A rounded triangle pointing along Angle (radians) with its tip blunted by Tip. Flags: 1 stroke
// only, 2 sub-pixel size, 4 keep the canvas's colours. Color is a pixel colour.
void DrawArrowShape(TDIB& DIB, float CX, float CY, float Size, float Aspect, float Tip, float Angle, uint32_t Color,
                    uint32_t Flags);
