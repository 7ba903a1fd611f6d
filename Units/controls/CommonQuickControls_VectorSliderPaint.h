#pragma once
// What one paint of the vector slider computes first and every layer reads: the bitmap and its
// vector canvas, the display's pixel lengths, the handle on the screen, the working rail, the
// ruler limits, the fill's ends, the colours (TColor values with their opacity; SwapRB turns
// them into the canvas's), and what the rail and the handle leave for the handle styles.
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/QuickDispMetrics.h"

// Angles are Single arithmetic.
inline constexpr float SliderPi = 3.14159265358979f;

struct TVectorSlider::TPaintState {
    TPaintState(TDIB& ABitmap, TAgg2D& ACanvas, const TDispMetrics& AMetrics)
        : B(ABitmap), A(ACanvas), M(AMetrics), px(AMetrics.PixelSizeR), hp(AMetrics.HalfPixelSizeR)
    {
    }
    TDIB& B;
    TAgg2D& A;
    const TDispMetrics& M;
    float px, hp;
    float off = 0; // puts lines of odd width on pixel centres
    float W = 0;
    bool Horizontal = false;
    TRectA<float> Hs{}; // the handle on the screen
    TRectA<float> RR{}; // the working rail
    float RulerLeft = 0, RulerRight = 0;
    float Y1 = 0, Y2 = 0, cx = 0, ShadowHeight = 0;
    uint32_t F = 0, K = 0, Rc = 0; // TColor values with their opacity
    double cur = 0;                // the value, not smoothed, normalised
    // The value fill's end radius (-1 without a fill) and its rectangle, for the reflections.
    float k = -1;
    TRectA<float> Fill{};
    // The handle's colour and its brightness factor (0..1.8).
    uint32_t hc = 0;
    float G = 0;

    // Along the rail between T and B, its ends bulging out by k / 2; filled in the fill colour.
    void Capsule(float L, float T, float R, float Bo, float kk) const
    {
        A.resetPath();
        A.moveTo(L, T);
        A.quadricCurveTo(cx, T - kk, R, T);
        A.lineTo(R, Bo);
        A.quadricCurveTo(cx, Bo + kk, L, Bo);
        A.closePolygon();
        A.drawPath(TAgg2D::FillOnly);
    }
    void Capsule(const TRectA<float>& R, float kk) const { Capsule(R.Left, R.Top, R.Right, R.Bottom, kk); }
    void FillColor(uint32_t C) const { A.fillColor(SwapRB(C)); }
};

