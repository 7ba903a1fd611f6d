#pragma once
// What one paint of the vector knob computes first and every layer reads: the bitmap and its
// vector canvas, the display's pixel lengths, the centre, the angles of the value and of the
// fill, the colours, and the radius the rail leaves for the gear. Colours are TColor values
// with the opacity in the top byte; SwapRB turns them into the canvas's 0xAARRGGBB.
#include <cmath>

#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"

// One gear's shape before its passes: outline width, shadow stretch, dent depth, the rim's
// radius, the reach to the highest tip, a cog's tooth height and the cap's radius.
struct TVectorWheel::TGearShape {
    float Inset = 0, sh = 0, V = 0, Base = 0, t = 0, u = 0, c0 = 0, CapR = 0;
};

struct TVectorWheel::TPaintState {
    TPaintState(TDIB& ABitmap, TAgg2D& ACanvas) : B(ABitmap), A(ACanvas) {}
    TDIB& B;
    TAgg2D& A;
    float px = 1, hpx = 1, hp = 1, g = 0.75f;
    float cx = 0, cy = 0, R0 = 0;
    float Start = 0, span = 0, v = 0, vN = 0, angV = 0, sa = 0, ea = 0;
    uint32_t F = 0, Rc = 0, Rd = 0;
    bool SE = true;
    bool UseCache = false;
    float gR = 0; // left by the rail for the gear
    // Left by the gear for the cap and the pointer: the cap's radius and its base before the
    // effect, the pointer's outer and inner radius and whether it sits on the cap, the cap's
    // border width and the radii of its outline ring.
    float capR = 0, capB = 0, ptrR = 0, o = 0, bw = 0, capIn = 0, capOut = 0;
    bool onCap = true;

    // The angle of a normalised position.
    float Ang(float n) const { return Start - n * span; }
    // The point at angle a and distance r (y up), on the screen.
    TPointA<float> P(float a, float r) const { return {cx + r * std::cos(a), cy - r * std::sin(a)}; }
    void MoveTo(TPointA<float> Q) const { A.moveTo(Q.X, Q.Y); }
    void LineTo(TPointA<float> Q) const { A.lineTo(Q.X, Q.Y); }
    void ArcTo(float r, bool Large, bool Sweep, TPointA<float> Q) const { A.arcTo(r, r, 0, Large, Sweep, Q.X, Q.Y); }
    // The pixel routines address pixel centres.
    void Disc(TPointA<float> Q, float d1, float d2, uint32_t Color, float Alpha = 1) const
    {
        B.DrawCircle_A(Q.X - 0.5f, Q.Y - 0.5f, d1, d2, SwapRB(Color), Alpha);
    }
    void Line(TPointA<float> Q1, TPointA<float> Q2, float w, uint32_t Color) const
    {
        B.DrawLineEx_A(Q1.X - 0.5f, Q1.Y - 0.5f, Q2.X - 0.5f, Q2.Y - 0.5f, w, SwapRB(Color), 0, 1);
    }
};

// A colour's luminance over 256, scaled so that 27 % gives 1: shades tuned on a mid grey keep
// their strength on lighter and darker colours.
inline float KnobLumaFactor(uint32_t C)
{
    return (0.299f * float(C & 0xFF) + 0.587f * float((C >> 8) & 0xFF) + 0.114f * float((C >> 16) & 0xFF)) / 256 *
           100 / 27;
}
