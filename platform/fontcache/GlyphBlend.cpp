/*
 * Draws glyph masks and solid bars into a pixel buffer in one colour. Prepare turns colour, Alpha
 * and opacity into a weight for each coverage value and must run before the ramp is used.
 * BlendGlyph and BlendBar clip to the target, look the weight up and leave the mixing to
 * BlendPixel.
 */
#include "platform/fontcache/GlyphBlend.h"

#include <algorithm>

namespace {

// A weight of 256 lands exactly on C. With pixel 200, C 100 and A 128 the step is -12800 >> 8 =
// -50, giving 150.
inline void BlendPixel(uint8_t* Pixel, const int32_t* C, int32_t A)
{
    for (int32_t K = 0; K < 4; ++K)
        Pixel[K] = uint8_t(Pixel[K] + (((C[K] - Pixel[K]) * A) >> 8)); // >> floors negative values
}

} // namespace

void TCoverageRamp::Prepare(uint32_t AColor, int32_t AAlpha, int32_t AOpacity)
{
    AAlpha = std::clamp(AAlpha, 0, 272);
    AOpacity = std::clamp(AOpacity, 0, 255);
    // Alpha starts at -1, outside the clamped range, so the first call always fills Weight.
    if (AColor == Color && AAlpha == Alpha && AOpacity == Opacity)
        return;
    Color = AColor;
    Alpha = AAlpha;
    Opacity = AOpacity;
    Channels[0] = int32_t(Color & 0xFF);
    Channels[1] = int32_t((Color >> 8) & 0xFF);
    Channels[2] = int32_t((Color >> 16) & 0xFF);
    Channels[3] = 255;
    // Coverage times Scale can pass 4 billion, hence 64 bits. For an opaque colour at full
    // opacity, Alpha 128 gives coverage 255 the weight 128, and Alpha 272 is capped at 256.
    const int64_t Scale = int64_t(Alpha) * (Color >> 24) * Opacity;
    for (int64_t Coverage = 0; Coverage < 256; ++Coverage)
        Weight[Coverage] = uint16_t(std::min<int64_t>(256, Coverage * Scale / (255LL * 255 * 255)));
}

void BlendGlyph(const TPixelTarget& Target, const TGlyph& Glyph, int32_t PenX, int32_t Baseline, const TCoverageRamp& Ramp)
{
    // Top counts upwards from the baseline, so it is subtracted.
    const int64_t X0 = int64_t(PenX) + Glyph.Left, Y0 = int64_t(Baseline) - Glyph.Top;
    const int64_t XStart = std::max<int64_t>(X0, Target.ClipLeft), XEnd = std::min<int64_t>(X0 + Glyph.Width, Target.ClipRight);
    const int64_t YStart = std::max<int64_t>(Y0, Target.ClipTop), YEnd = std::min<int64_t>(Y0 + Glyph.Rows, Target.ClipBottom);
    for (int64_t Y = YStart; Y < YEnd; ++Y) {
        const uint8_t* Coverage = &Glyph.Coverage[size_t(Y - Y0) * Glyph.Width + size_t(XStart - X0)];
        uint8_t* Pixel = Target.Buffer + Y * Target.Stride + XStart * 4;
        for (int64_t X = XStart; X < XEnd; ++X, ++Coverage, Pixel += 4)
            if (const int32_t A = Ramp.Weight[*Coverage])
                BlendPixel(Pixel, Ramp.Channels, A);
    }
}

void BlendBar(const TPixelTarget& Target, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const TCoverageRamp& Ramp)
{
    const int32_t A = Ramp.Weight[255];
    if (A == 0)
        return;
    for (int64_t Y = std::max(Y1, Target.ClipTop); Y < std::min(Y2, Target.ClipBottom); ++Y)
        for (int64_t X = std::max(X1, Target.ClipLeft); X < std::min(X2, Target.ClipRight); ++X)
            BlendPixel(Target.Buffer + Y * Target.Stride + X * 4, Ramp.Channels, A);
}
