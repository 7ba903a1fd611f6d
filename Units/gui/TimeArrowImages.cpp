/*
 * Draws a strip of six downward arrows, a larger and a smaller one for each of three colour pairs,
 * at the current display scale. BuildTimeArrowImages fixes the shared arrow measures and prepares
 * the strip, then DrawTimeArrow layers each cell: shadows, body, glow and highlight. All layers go
 * through TimeArrowPath with one TFrameSpecs whose corner styles are set once per arrow.
 */
#include <array>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/FrameSpecs.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {

// Green, green, blue, blue, grey, grey.
constexpr std::array<uint32_t, 6> TimeArrowLight = {0xFF5DFFBE, 0xFF74EEBD, 0xFF5DDFFF,
                                                    0xFF73D6ED, 0xFFD2CDC4, 0xFFD2CDC4};
constexpr std::array<uint32_t, 6> TimeArrowDark = {0xFF099A60, 0xFF249366, 0xFF2C74CF,
                                                   0xFF4178BF, 0xFF9E9990, 0xFF9E9990};
constexpr float TimeArrowSqrt2 = 1.41421356f; // 1 / cos(pi / 4)

// The arrow outline over S: the two bottom corners meet at the middle as the point.
void TimeArrowPath(TDIBmp& Strip, TFrameSpecs& F, const TRectA<float>& S, float Roundness)
{
    F.R = S;
    for (int32_t c : {FrameBottomRight, FrameBottomLeft}) {
        F.Width[size_t(c)] = (S.Right - S.Left) * 0.5f;
        F.Height[size_t(c)] = (S.Bottom - S.Top) * 0.85f;
        F.Roundness[size_t(c)] = Roundness;
    }
    Strip.CreateButtonPath(F);
}

void FillTimeArrow(TDIBmp& Strip, TFrameSpecs& F, const TRectA<float>& S, float Roundness, uint32_t Color)
{
    TimeArrowPath(Strip, F, S, Roundness);
    Strip.Agg2D().fillColor(Color);
    FillSkinPath(Strip);
}

void DrawTimeArrow(TDIBmp& Strip, int32_t i, int32_t b, int32_t h, float q, int32_t u)
{
    TAgg2D& Agg = Strip.Agg2D();
    const uint32_t C1 = TimeArrowLight[size_t(i)], C2 = TimeArrowDark[size_t(i)];
    TFrameSpecs F;
    F.Reset();
    F.Style[FrameBottomRight] = F.Style[FrameBottomLeft] = FC_ArrowV;

    const int32_t odd = i & 1;
    // Odd cells hold the smaller arrow: it ends q higher and has rounder corners, 0.15 instead of
    // 0.125.
    const float g = 0.125f + 0.025f * float(odd);
    const float x0 = float(i * b), x1 = x0 + float(b), cx = (x0 + x1) * 0.5f;
    const float y1 = float(h) - q * float(odd);
    const float v = q * (1.5f - 2 * float(odd) / 3);

    // Two translucent black shapes form the shadow, a wide one at about 19% opacity under a
    // narrower one at about 75%.
    FillTimeArrow(Strip, F, {x0 + 0.5f * q, 0, x1 - 0.5f * q, y1 - 3 * q + 2 * v}, 2 * g, 0x30000000);
    FillTimeArrow(Strip, F, {x0 + 1.5f * q, 0.6666666666666666f * q, x1 - 1.5f * q, y1 - 3 * q + v}, 1.25f * g,
                  0xC0000000);

    // Body: layers from the dark colour towards the light one, each narrower.
    TRectA<float> S{x0 + 2 * q, float(u), x1 - 2 * q, y1 - 3 * q};
    const int32_t m = int32_t(Round(1.4 * u));
    // Dividing by the rounded count keeps the total inset at 1.4 * u: for u = 2 there are 3
    // layers, each 0.93 narrower per side.
    const float Step = 1.4f * float(u) / float(m);
    for (int32_t k = 0; k < m; ++k) {
        FillTimeArrow(Strip, F, S, 1.2f * g, MixColors(C1, C2, int32_t(Round(256.0 * k / m))));
        S.Left += Step;
        S.Right -= Step;
    }

    // Glow rising from the point.
    TimeArrowPath(Strip, F, S, g);
    Agg.radialGradient(cx, S.Bottom, (S.Bottom - S.Top) * TimeArrowSqrt2, TAgg2D::FillGradient);
    Strip.Agg2D_LightenGradient(C1, 0, 144, 1.0f, 0, 1);
    FillSkinPath(Strip);

    const TRectA<float> Hl{S.Left + 1.25f * q, S.Top + float(u), S.Right - 1.25f * q, S.Bottom - float(u)};
    // The four coloured arrows get a gradient highlight; the two grey ones, whose light colours
    // are equal, get a flat fill.
    if (i < 4) {
        TimeArrowPath(Strip, F, Hl, 0.25f * g);
        Agg.radialGradientEx(cx, Hl.Bottom, (Hl.Bottom - Hl.Top) * TimeArrowSqrt2, 0, 0.85, TAgg2D::FillGradient);
        Strip.Agg2D_Gradient(C1, C2, 1.0f, 0, 1);
        FillSkinPath(Strip);
    } else
        FillTimeArrow(Strip, F, Hl, 0.25f * g, C1);
}

} // namespace

void BuildTimeArrowImages()
{
    TSkinImageWindows& Windows = *SkinImageWindows;
    const TDispMetrics& Main = Windows.MainContext();
    // The lowest bit is forced on so that the width is odd and the point has a middle pixel: 28
    // becomes 29, with 14 on each side.
    const int32_t b = Main.ScalePixels(19) | 1, h = Main.ScalePixels(14);
    const float q = float(b) / 19;
    const int32_t u = int32_t(Round(q));
    TimeArrowWidth = b;
    TimeArrowHalfWidth = b >> 1;
    TimeArrowHeight = h;
    TDIBmp& Strip = *Windows.TimeArrowList().Glyph();
    PrepareSkinStrip(Strip, b, h, 6, 0);
    for (int32_t i = 0; i < 6; ++i)
        DrawTimeArrow(Strip, i, b, h, q, u);
    Strip.Agg2D_Free();
    BuildTrackPanelImages();
}
