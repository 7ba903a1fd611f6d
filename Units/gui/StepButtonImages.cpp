/*
 * Paints six step-button images side by side into one 32-bit strip, sized by the rack's step cell.
 * BuildStepButtonImages works out the geometry once, for the first cell; DrawStepButton shifts it
 * to each cell and lays shadow, rim, bevel, faces, band and glint over each other from back to
 * front. One TFrameSpecs runs through these layers and several start from the corners or rectangle
 * the previous one left, so their order matters.
 */
#include <array>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/FrameSpecs.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {

constexpr std::array<uint32_t, 6> StepBaseColors = {0xFF54504A, 0xFF4A495A, 0xFFACA292,
                                                    0xFF908EBB, 0xFFACA292, 0xFF908EBB};
constexpr uint32_t StepRimOff = 0x30000000, StepRimOn = 0x18000000;
// Fractions of the shape's full width, used for both corner width and height: a shape 50 wide gets
// corners of 18.9 and 22.5.
constexpr std::array<float, 4> StepCornerFactors = {0.378f, 0.378f, 0.45f, 0.45f};

void SetStepCorners(TFrameSpecs& F, float A)
{
    for (int32_t c = 0; c < 4; ++c)
        F.Width[c] = F.Height[c] = A * StepCornerFactors[c];
}

// Every corner width := width - Less (kept above zero when Floor), height := width.
void ShrinkStepCorners(TFrameSpecs& F, float Less, bool Floor)
{
    for (int32_t c = 0; c < 4; ++c) {
        float w = F.Width[c] - Less;
        if (Floor && !(w > 0))
            w = 0;
        F.Width[c] = F.Height[c] = w;
    }
}

// Boxes in the coordinates of cell 0. Outer is Box grown by ox at the sides and by ty at top and
// bottom; the bevel fills the space between them.
struct TStepGeometry {
    TRectA<float> Box, Outer;
    int32_t ty;
    float ox;
};

void DrawStepButton(TDIBmp& Strip, int32_t i, int32_t W, int32_t H, uint32_t Background, const TDispMetrics& Ctx,
                    const TStepGeometry& G)
{
    // Images 0 and 1 are the off states, 2 to 5 the on states.
    const bool On = i > 1;
    const float px = Ctx.PixelSizeR, hpx = Ctx.HalfPixelSizeR;
    const uint32_t K = StepBaseColors[size_t(i)];
    const float dx = float(i * W);
    TAgg2D& Agg = Strip.Agg2D();
    const TRect Cell{i * W, 0, (i + 1) * W, H};
    Strip.FillRect(Cell, Background, 256);
    const TRectA<float> B{G.Box.Left + dx, G.Box.Top, G.Box.Right + dx, G.Box.Bottom};
    const TRectA<float> O{G.Outer.Left + dx, G.Outer.Top, G.Outer.Right + dx, G.Outer.Bottom};

    TFrameSpecs F;
    F.Style = {FC_Rounded, FC_Rounded, FC_Rounded, FC_Rounded};
    F.Roundness = {0.1f, 0.1f, 0.1f, 0.1f};

    // Shadow, softened.
    const float w = 0.04f * float(W);
    // The shadow reaches further down when on: with W = 32, w is 1.28 and the bottom grows by 2.28
    // when off, by about 3.3 when on.
    F.R = {O.Left - w, O.Top + 0.5f * w, O.Right + w, O.Bottom + w * (1 + 0.8f * float(On)) + 1};
    const float A = F.R.Right - F.R.Left;
    SetStepCorners(F, A);
    Strip.CreateButtonPath(F);
    Agg.fillColor(BrightenColor(Background, 8 * int32_t(On) - 48));
    FillSkinPath(Strip);
    const float c = 0.04038461538461539f * A;
    // Blurred before the rim is drawn, so that only the shadow softens and the later layers stay
    // sharp. The rectangle is this cell alone, which leaves the neighbouring images as they are.
    Strip.BlurRectEx_Safe(Cell, {c, 3 * c});

    // Rim.
    F.R = {O.Left - px, O.Top - hpx, O.Right + px, O.Bottom + px};
    SetStepCorners(F, F.R.Right - F.R.Left);
    Strip.CreateButtonPath(F);
    Agg.fillColor(On ? StepRimOn : StepRimOff);
    FillSkinPath(Strip);

    // Luma weights of the low three bytes, x 10/3.
    const float M = (0.00116796875f * float(K & 0xFF) + 0.00229296875f * float((K >> 8) & 0xFF) +
                     0.0004453125f * float((K >> 16) & 0xFF)) *
                    3.3333333333333335f;

    // Bevel: one layer per pixel row between the outer and the inner box.
    const int32_t n = G.ty;
    F.R = O;
    // Each pass paints a smaller shape over the last, leaving a thin ring of it visible. With n =
    // 2, t is 0.25 and then 0.75, so the first gradient amount rises from 13.75 to 31.25 times M.
    // With n = 0 nothing is drawn and nothing is divided by n.
    for (int32_t k = 0; k < n; ++k) {
        const float t = (float(k) + 0.5f) / float(n);
        ShrinkStepCorners(F, 1.5f, true);
        Strip.CreateButtonPath(F);
        Agg.linearGradient(F.R.Left, F.R.Top + 0.5f, F.R.Left, F.R.Bottom - 0.5f, TAgg2D::FillGradient);
        Strip.Agg2D_LightenGradient(K, (5 + 35 * t) * M, (-17 - 10 * t) * M, 0.5f, GradSmooth, 1);
        FillSkinPath(Strip);
        F.R.Left += G.ox / float(n);
        F.R.Right -= G.ox / float(n);
        F.R.Top += px;
        F.R.Bottom -= px;
    }

    // Face.
    F.R = B;
    F.R.Top -= 0.25f * px;
    // Continues from the corners the bevel ended with, not from fresh ones.
    ShrinkStepCorners(F, 1, true);
    Strip.CreateButtonPath(F);
    Agg.linearGradient(F.R.Left, F.R.Top, F.R.Left, F.R.Bottom, TAgg2D::FillGradient);
    Strip.Agg2D_LightenGradient(K, 45 * M, 0, 0.3f, 0, 1);
    FillSkinPath(Strip);

    // Inner face.
    F.R = {B.Left + hpx, B.Top + hpx, B.Right - hpx, B.Bottom - hpx};
    ShrinkStepCorners(F, 2 * hpx, false);
    Strip.CreateButtonPath(F);
    Agg.linearGradient(F.R.Left, F.R.Top, F.R.Left, F.R.Bottom, TAgg2D::FillGradient);
    Strip.Agg2D_LightenGradient(K, 25 * M, 0, 0.4f, 0, 1);
    FillSkinPath(Strip);

    // Highlight band across the upper part of the inner face.
    const float L = F.R.Left, R = F.R.Right, Hf = F.R.Bottom - F.R.Top;
    // U is the band's lower edge, a whole number of pixels below the face's top; V, the upper
    // edge, is a seventh of the height above it. For Hf = 28 they lie 8 and 4 below the top.
    const float U = F.R.Top + float(Round(0.2785714285714286 * double(Hf)));
    const float V = U - Hf * 0.14285714285714285f;
    const float X = R - L, Y = U - V;
    F.R = {L, V, R, U};
    F.Width = {0.4f * X, 0.4f * X, 0.4f * X, 0.4f * X};
    // Only the first two corners are rounded; zero height keeps the other two square.
    F.Height = {0.6f * Y, 0.6f * Y, 0, 0};
    F.Roundness = {0, 0, 0, 0};
    Strip.CreateButtonPath(F);
    Agg.linearGradient(L, U, L, V + 0.5f, TAgg2D::FillGradient);
    Strip.Agg2D_LightenGradient(K, 10 * M, -45 * M, -0.2f, 0, 1);
    FillSkinPath(Strip);

    // Glint on the band; the locator's images get a cyan-to-blue one over it.
    Agg.radialGradientEx(L + 0.5f * X, U - float(Round(0.18 * double(Y))) - 0.5f, 0.5f * X, 1.5707964f,
                         0.5f * Y / X, TAgg2D::FillGradient);
    const uint32_t Q = BrightenColor(K, int32_t(Round(40 * double(M))));
    // Both ends have the same colour and the second has zero alpha, so the glint fades out without
    // a change of hue. The fill reuses the band's path, which is still current.
    Strip.Agg2D_Gradient(Q, Q & 0x00FFFFFF, -1.0f, 0, 1);
    FillSkinPath(Strip);
    // Images 4 and 5 share the base colours of 2 and 3; this second fill is what sets them apart.
    if (i >= 4) {
        Strip.Agg2D_Gradient(0xFF80FFFF, 0xFF6E6EE1, 0, 0, 1);
        FillSkinPath(Strip);
    }

    // Light line under the band.
    Agg.radialGradientEx(L + 0.5f * X, U, X, 0, 1.0, TAgg2D::FillGradient);
    Strip.Agg2D_LightenGradient(K, 25 * M, 50 * M, 0, 0, 1);
    // Without this the rectangle would get an outline as well as its fill.
    Agg.noLine();
    Agg.rectangle(L, U, R, U + px);
}

} // namespace

void BuildStepButtonImages()
{
    TSkinImageWindows& Windows = *SkinImageWindows;
    const TPoint Cell = Windows.StepCellSize();
    const int32_t W = Cell.X, H = Cell.Y;
    const TDispMetrics& Ctx = Windows.RackContext();
    // Created on the first call and then resized in place, so the strip stays the same object
    // across rebuilds.
    if (!StepButtonStrip)
        StepButtonStrip = new TDIBmp;
    TDIBmp& Strip = *StepButtonStrip;
    Strip.SetSize(6 * W, H, 32);
    Strip.SetILCount(6);
    const uint32_t Background = OpaqueFromTColor(Windows.RackBackColor());

    const int32_t bw = int32_t(Round(0.5625 * W)), bh = int32_t(Round(0.5333333333333333 * H));
    // Takes one off W when the margin around the button is odd, so that the two widths differ by
    // an even number: W = 30 gives bw = 17 and a result of 29, while W = 32 gives bw = 18 and
    // stays 32.
    StepLEDWidth = W - ((W - bw) & 1);
    TStepGeometry G;
    const int32_t BL = (W - bw) / 2, BT = int32_t(Round(0.5 * (H - bh)));
    G.Box = {float(BL), float(BT), float(BL + bw), float(BT + bh)};
    G.ty = int32_t(Round(bh * 0.0625));
    G.ox = float(bw) * 0.1f;
    G.Outer = {G.Box.Left - G.ox, G.Box.Top - float(G.ty), G.Box.Right + G.ox, G.Box.Bottom + float(G.ty)};
    for (int32_t i = 0; i < 6; ++i)
        DrawStepButton(Strip, i, W, H, Background, Ctx, G);
    Strip.Agg2D_Free();
    BuildProceduralSkinImages();
}
