/*
 * Computes one frame of the effect as plain numbers and then applies it to a painted image.
 * LayeredAnimFrame turns the position into a blur size, a border, a placement and a fade;
 * PaintLayeredAnim copies the image into a larger bitmap, blurs it there, clears the image around
 * the shrunken area, draws the blurred copy back and fades the result. The frame calculation
 * touches no bitmap, and its coordinates all refer to the bordered source, not to the bare image.
 */
#include "Units/gui/LayeredAnimation.h"

#include <algorithm>
#include <cmath>

#include "Units/base/Rounding.h"

namespace {

bool IsPerspective(TLAnimMode Mode) { return Mode == LAM_PerspUp || Mode == LAM_PerspDown; }

// The curves' powers go through single precision, as the effect was tuned with them.
float PowSingle(float Base, double Exponent) { return std::pow(Base, float(Exponent)); }

void PerspectiveGeometry(TLayeredAnimFrame& F, TLAnimMode Mode, float s)
{
    // Runs from 0 at s = 0 to about 0.079 at s = 1. The edge that tilts away is drawn in 2.25
    // times as far, about 0.178 of the size: the top for LAM_PerspUp, the bottom for
    // LAM_PerspDown.
    const float c = float((double(PowSingle(3, s * 0.25)) - 1) * 0.25);
    const float k1 = Mode == LAM_PerspUp ? 2.25f * c : c;
    const float k2 = Mode == LAM_PerspDown ? 2.25f * c : c;
    const double W = F.Source.Right, H = F.Source.Bottom, o = F.Shift;
    F.SourceQuad = {{{0, 0}, {W, 0}, {W, H}, {0, H}}};
    F.DestQuad = {{{-o + k1 * W, -o + k1 * H},
                   {W - o - k1 * W, -o + k1 * H},
                   {W - o - k2 * W, H - o - k2 * H},
                   {-o + k2 * W, H - o - k2 * H}}};
    const TWarpQuad& Q = F.DestQuad;
    // The upright rectangle inside the slanted quad, one pixel smaller on every side, so that the
    // clearing also reaches the pixels under the quad's edges.
    F.Kept = {int32_t(Round(std::max(Q[0].X, Q[3].X))) + 1, int32_t(Round(std::max(Q[0].Y, Q[1].Y))) + 1,
              int32_t(Round(std::min(Q[1].X, Q[2].X))) - 1, int32_t(Round(std::min(Q[2].Y, Q[3].Y))) - 1};
}

void ZoomGeometry(TLayeredAnimFrame& F, float s, int32_t Width, int32_t Height, TPointA<float> CenterOfs)
{
    // 1 at s = 0, about 0.84 at s = 1.
    const float f = float(1 - (double(PowSingle(3, s * 0.25)) - 1) * 0.5);
    const float q = 1 / f - 1;
    F.Scale = f;
    // Solved so that the image's centre plus CenterOfs stays where it is while the rest shrinks
    // towards it. Multiplied out, q * f is 1 - f, so the offset enters as CenterOfs * (1 - f).
    F.X0 = Width * 0.5 - (F.Shift + Width * 0.5 - double(CenterOfs.X) * q) * f;
    F.Y0 = Height * 0.5 - (F.Shift + Height * 0.5 - double(CenterOfs.Y) * q) * f;
    F.Kept = {int32_t(Round(F.X0)) + 1, int32_t(Round(F.Y0)) + 1, int32_t(Round(F.Source.Right * double(f) + F.X0)) - 1,
              int32_t(Round(F.Source.Bottom * double(f) + F.Y0)) - 1};
}

} // namespace

TLayeredAnimFrame LayeredAnimFrame(TLAnimMode Mode, float s, int32_t Width, int32_t Height, TPointA<float> CenterOfs)
{
    TLayeredAnimFrame F;
    // The plain fade leaves the geometry at its defaults, so a caller must not use it in this
    // mode.
    if (Mode == LAM_Alpha) {
        F.Fade = 1 - s;
        return F;
    }
    // At s = 0.5 the box is 9, the border 5 and the shift 5; at s = 1 they are 18, 10 and 9.5. The
    // border exceeds half the box, which leaves the blur room to run out.
    F.BoxSize = int32_t(Round(s * 16.666666666666668)) + 1;
    F.Border = (F.BoxSize >> 1) + 1;
    // An even box is centred half a pixel right of and below the pixel it writes: the blurred
    // image lies half a pixel up and left.
    F.Shift = F.BoxSize % 2 ? float(F.Border) : float(F.Border) - 0.5f;
    F.Source = {0, 0, Width + 2 * F.Border, Height + 2 * F.Border};
    if (IsPerspective(Mode))
        PerspectiveGeometry(F, Mode, s);
    else
        ZoomGeometry(F, s, Width, Height, CenterOfs);
    // LAM_AltZoom falls steeply from 1 to 0. The other curve starts at 1.5, so the image stays at
    // full strength until s is about 0.16, then passes 0.5 at s = 0.4 and ends just above 0.
    F.Fade = Mode == LAM_AltZoom ? float((double(PowSingle(501, 1 - double(s))) - 1) * 0.002)
                                 : float((double(PowSingle(2.5, 1 - 2.5 * double(s))) - 1) * 0.6666666666666666 + 0.5);
    return F;
}

void PaintLayeredAnim(TDIB& Image, TLAnimMode Mode, float s, TPointA<float> CenterOfs)
{
    if (s <= 0)
        return;
    const TRect DR = Image.GetRect();
    const TLayeredAnimFrame F = LayeredAnimFrame(Mode, s, DR.Right, DR.Bottom, CenterOfs);
    if (Mode != LAM_Alpha) {
        // The image with a transparent border in the lower half, blurred into the upper half.
        const int32_t b = F.Border, H = F.Source.Bottom;
        // Twice the source's height, so that the blur reads one half and writes the other without
        // overwriting its own input.
        TDIB Blurred(F.Source.Right, 2 * H, 32, true);
        Image.CopyPartWithBorder(Blurred, 0, H, DR, {b, b, b, b}, 0);
        Blurred.BlurRectWithBorder(Blurred, 0, 0, {0, H, F.Source.Right, 2 * H}, {F.BoxSize, F.BoxSize}, 0);
        // Must follow the copy above, which still needs the whole image.
        Image.FillOutsideRect(F.Kept, 0, 256);
        if (IsPerspective(Mode))
            Blurred.WarpPerspectiveQuad(Image, F.Source, DR, &F.SourceQuad, &F.DestQuad, 2);
        else
            Blurred.StretchEx(Image, F.Source, DR, F.Scale, F.Scale, F.X0, F.Y0, 2);
    }
    if (F.Fade < 1)
        Image.Lighten_Mul(DR, std::max(F.Fade, 0.0f));
}
