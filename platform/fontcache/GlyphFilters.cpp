/*
 * Reshapes a glyph's coverage mask to make text look sharper, softer, blurred, shadowed or
 * glowing. ApplyGlyphFilter either bends the coverage values in place with Gamma, or pads the mask
 * and blurs it; shadows and glows then lay the sharp mask over the blurred copy. Padding comes
 * first so that the spread has room and halo and mask share one size.
 */
#include "platform/fontcache/GlyphFilters.h"

#include <algorithm>
#include <cmath>

namespace {

// Left and Top move with the border, so the glyph's own pixels stay put on screen: a 5 x 7 mask
// becomes 9 x 11 and starts 2 pixels further left and higher.
void Pad(TGlyph& Glyph)
{
    const int32_t W = Glyph.Width + 2 * FilterPadding, H = Glyph.Rows + 2 * FilterPadding;
    std::vector<uint8_t> Padded(size_t(W) * H, 0);
    for (int32_t Y = 0; Y < Glyph.Rows; ++Y)
        std::copy_n(&Glyph.Coverage[size_t(Y) * Glyph.Width], Glyph.Width,
                    &Padded[size_t(Y + FilterPadding) * W + FilterPadding]);
    Glyph.Coverage = std::move(Padded);
    Glyph.Width = W;
    Glyph.Rows = H;
    Glyph.Left -= FilterPadding;
    Glyph.Top += FilterPadding;
}

// Box blur of (2 Radius + 1) squared pixels.
std::vector<uint8_t> Blurred(const TGlyph& Glyph, int32_t Radius)
{
    const int32_t W = Glyph.Width, H = Glyph.Rows, Side = 2 * Radius + 1;
    std::vector<uint8_t> Out(Glyph.Coverage.size());
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X) {
            int32_t Sum = 0;
            for (int32_t DY = -Radius; DY <= Radius; ++DY)
                for (int32_t DX = -Radius; DX <= Radius; ++DX) {
                    const int32_t SX = X + DX, SY = Y + DY;
                    if (SX >= 0 && SX < W && SY >= 0 && SY < H)
                        Sum += Glyph.Coverage[size_t(SY) * W + SX];
                }
            // Divides by the full box even at the edges, so pixels outside count as 0. A lone 255
            // with Radius 1 spreads as 255 / 9 = 28.
            Out[size_t(Y) * W + X] = uint8_t(Sum / (Side * Side));
        }
    return Out;
}

// Mask over a halo: the halo (scaled by Strength/256, moved by DX, DY) shows where the mask is thin.
void CombineHalo(TGlyph& Glyph, const std::vector<uint8_t>& Halo, int32_t Strength, int32_t DX, int32_t DY)
{
    const int32_t W = Glyph.Width, H = Glyph.Rows;
    std::vector<uint8_t> Out(Glyph.Coverage.size());
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X) {
            const int32_t SX = X - DX, SY = Y - DY;
            const int32_t HaloValue = SX >= 0 && SX < W && SY >= 0 && SY < H
                                          ? std::min(255, Halo[size_t(SY) * W + SX] * Strength / 256)
                                          : 0;
            const int32_t Mask = Glyph.Coverage[size_t(Y) * W + X];
            // The halo fills only what the mask leaves open, so the sum stays within 255: mask 128
            // with halo 37 gives 128 + 37 * 127 / 255 = 146.
            Out[size_t(Y) * W + X] = uint8_t(Mask + HaloValue * (255 - Mask) / 255);
        }
    Glyph.Coverage = std::move(Out);
}

// Exponents below 1 raise the middle values and those above 1 lower them, while 0 and 255 stay:
// 128 becomes 157 at 0.7 and 97 at 1.4.
void Gamma(TGlyph& Glyph, double Exponent)
{
    for (uint8_t& C : Glyph.Coverage)
        C = uint8_t(std::lround(255.0 * std::pow(C / 255.0, Exponent)));
}

} // namespace

void ApplyGlyphFilter(TGlyph& Glyph, TQFFilter Filter)
{
    if (Glyph.Width == 0 || Glyph.Rows == 0)
        return;
    switch (Filter) {
    case QFF_Sharper: Gamma(Glyph, 0.7); break;
    case QFF_Smoother: Gamma(Glyph, 1.4); break;
    case QFF_Blur: Pad(Glyph); Glyph.Coverage = Blurred(Glyph, 1); break;
    // One pixel of blur plus one of offset just fills the padding of 2.
    case QFF_LightShadow: Pad(Glyph); CombineHalo(Glyph, Blurred(Glyph, 1), 96, 1, 1); break;
    case QFF_StrongShadow: Pad(Glyph); CombineHalo(Glyph, Blurred(Glyph, 1), 192, 1, 1); break;
    case QFF_Glow: Pad(Glyph); CombineHalo(Glyph, Blurred(Glyph, 1), 256, 0, 0); break;
    case QFF_OutGlow: Pad(Glyph); CombineHalo(Glyph, Blurred(Glyph, 2), 512, 0, 0); break;
    default: break; // None, Default and Greyscale: the mask as rendered
    }
}
