/*
 * Computes on packed colours one byte at a time, clamping each channel before packing it again.
 * Shading derives an offset from the weighted luminance and adds it equally to red, green and
 * blue. The HSL functions unpack to floats, change hue, saturation or lightness, and pack the
 * result with alpha 0. Bevel shades keep their unrounded amount so that further shades can be
 * scaled from it.
 */
#include "Units/base/AllTools_Color.h"

#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/Rounding.h"

namespace {

int32_t Byte(uint32_t C, int I) { return int32_t((C >> (8 * I)) & 0xFF); }
uint32_t Saturate(int64_t V) { return uint32_t(std::clamp<int64_t>(V, 0, 255)); }

uint32_t Pack(uint32_t R, uint32_t G, uint32_t B, uint32_t A) { return R | G << 8 | B << 16 | A << 24; }

// The same operation on red, green and blue; alpha given.
template <typename Op>
uint32_t PerChannel(uint32_t Alpha, Op Channel)
{
    // Channel returns a wide signed value, so overshoot and negative results reach the clamp
    // intact instead of wrapping.
    return Pack(Saturate(Channel(0)), Saturate(Channel(1)), Saturate(Channel(2)), Alpha);
}

// The luminance with weights summing to 65536 (unshifted) and to 16384.
int64_t Luma16(uint32_t C) { return int64_t(Byte(C, 0)) * 19595 + int64_t(Byte(C, 1)) * 38470 + int64_t(Byte(C, 2)) * 7471; }
int64_t Luma14(uint32_t C) { return int64_t(Byte(C, 0)) * 4899 + int64_t(Byte(C, 1)) * 9617 + int64_t(Byte(C, 2)) * 1868; }

uint32_t Alpha(uint32_t C) { return C >> 24; }

float HueToChannel(float P, float Q, float T)
{
    // Wrapping lets the caller pass a hue shifted by a third either way, even when it leaves 0..1.
    T -= std::floor(T);
    // Over one turn the channel climbs from P to Q, holds Q, falls back to P and stays there.
    if (T < 1.0f / 6.0f)
        return P + (Q - P) * 6.0f * T;
    if (T < 0.5f)
        return Q;
    if (T < 2.0f / 3.0f)
        return P + (Q - P) * (2.0f / 3.0f - T) * 6.0f;
    return P;
}

uint32_t ChannelToByte(float V) { return Saturate(Round(double(V) * 255.0)); }

} // namespace

uint32_t ColorLuminance(uint32_t C) { return uint32_t(Luma16(C) >> 16); }

int64_t ColorLuminance16(uint32_t C) { return Luma16(C); }

// The divisor removes both the 16 fraction bits of the luminance and the 8 of N. White with N = 64
// gives 255 * 64 / 256 = 63.75, cut to 63.
uint32_t ShadeColor(uint32_t C, int32_t N) { return BrightenColor(C, int32_t(MulDiv64(Luma16(C), N, int64_t(1) << 24))); }

uint32_t BrightenColor(uint32_t C, int32_t N)
{
    return PerChannel(Alpha(C), [&](int I) { return int64_t(Byte(C, I)) + N; });
}

uint32_t AddColors(uint32_t A, uint32_t B)
{
    return PerChannel(0, [&](int I) { return int64_t(Byte(A, I)) + Byte(B, I); });
}

uint32_t ModulateColor(uint32_t A, uint32_t B)
{
    // The shift by 7 makes 128 the neutral factor; 200 * 192 / 128 = 300 is then limited to 255.
    return PerChannel(Alpha(A), [&](int I) { return (int64_t(Byte(A, I)) * Byte(B, I)) >> 7; });
}

uint32_t ScaleColor(uint32_t C, int32_t F)
{
    return PerChannel(Alpha(C), [&](int I) { return (int64_t(Byte(C, I)) * F) / 256; });
}

uint32_t ScaleColorAlpha(uint32_t C, int32_t F)
{
    return PerChannel(Saturate((int64_t(Alpha(C)) * F) / 256), [&](int I) { return (int64_t(Byte(C, I)) * F) / 256; });
}

uint64_t ScaleColorToWords(uint32_t C, int32_t F)
{
    uint64_t Words = 0;
    // Lanes are not saturated. With F = 256 a full byte gives 255, so 257 such results can be
    // summed before a lane carries into its neighbour.
    for (int I = 0; I < 4; ++I)
        Words |= (uint64_t((int64_t(Byte(C, I)) * F) / 256) & 0xFFFF) << (16 * I);
    return Words;
}

uint64_t MulColorToWords(uint32_t C, int32_t F)
{
    uint64_t Words = 0;
    // Without the division a lane fills sooner: a full byte fits up to F = 257, where 255 * 257 =
    // 65535.
    for (int I = 0; I < 4; ++I)
        Words |= (uint64_t(int64_t(Byte(C, I)) * F) & 0xFFFF) << (16 * I);
    return Words;
}

uint32_t MixColors(uint32_t A, uint32_t B, int32_t Amount)
{
    // Floor division, as A * Amount + B * (256 - Amount) shifted down.
    return PerChannel(Alpha(B), [&](int I) {
        // The shift floors negative products too. A = 0, B = 1 and Amount = 128 give -128 >> 8 =
        // -1 and so 0, where a truncating division would give 1.
        return Byte(B, I) + ((int64_t(Byte(A, I)) - Byte(B, I)) * Amount >> 8);
    });
}

void HSLToRGB(float H, float S, float L, float& R, float& G, float& B)
{
    if (S <= 0) {
        R = G = B = L;
        return;
    }
    // Q is the highest channel value and P the lowest, and L lies midway between them. L = 0.5
    // with S = 1 gives Q = 1 and P = 0.
    const float Q = L < 0.5f ? L * (1 + S) : L + S - L * S;
    const float P = 2 * L - Q;
    R = HueToChannel(P, Q, H + 1.0f / 3.0f);
    G = HueToChannel(P, Q, H);
    B = HueToChannel(P, Q, H - 1.0f / 3.0f);
}

uint32_t HSLToColor(float H, float S, float L)
{
    float R, G, B;
    HSLToRGB(H, S, L, R, G, B);
    return Pack(ChannelToByte(R), ChannelToByte(G), ChannelToByte(B), 0);
}

void RGBToHSL(float R, float G, float B, float& H, float& S, float& L)
{
    const float Max = std::max({R, G, B}), Min = std::min({R, G, B});
    L = (Max + Min) / 2;
    const float D = Max - Min;
    // Greys leave here, before the divisions by D and by the saturation denominators, which are
    // zero for black or white.
    if (D == 0) {
        H = S = 0;
        return;
    }
    S = L < 0.5f ? D / (Max + Min) : D / (2 - Max - Min);
    // Hue is counted in sixths from the largest channel. Adding 6 keeps reds that lean to blue
    // positive: (1, 0, 0.5) gives 5.5, then about 0.917.
    if (Max == R)
        H = (G - B) / D + (G < B ? 6 : 0);
    else if (Max == G)
        H = (B - R) / D + 2;
    else
        H = (R - G) / D + 4;
    H /= 6;
}

void ColorToHSL(uint32_t C, float& H, float& S, float& L)
{
    constexpr float Scale = 0.003921569f;
    RGBToHSL(Byte(C, 0) * Scale, Byte(C, 1) * Scale, Byte(C, 2) * Scale, H, S, L);
}

uint32_t HSLToColorBalanced(float H, float S, float L)
{
    float Ch[3];
    HSLToRGB(H - std::floor(H), S, L, Ch[0], Ch[1], Ch[2]);
    // Greys have equal mean and luma, so their factor is plain 255. Pure green has mean 0.333 and
    // luma 0.587, which lowers it to about 197.
    const float Mean = (Ch[0] + Ch[1] + Ch[2]) / 3;
    const float Luma = 0.299f * Ch[0] + 0.587f * Ch[1] + 0.114f * Ch[2];
    // Black has no brightness to match (and would divide by zero).
    const float Factor = Luma > 0 ? 255.0f * std::pow(Mean, 0.45454547f) / std::pow(Luma, 0.45454547f) : 255.0f;
    uint32_t Bytes[3];
    for (int I = 0; I < 3; ++I)
        Bytes[I] = Saturate(Round(double(std::min(Ch[I] * Factor, 255.0f))));
    return Pack(Bytes[0], Bytes[1], Bytes[2], 0);
}

uint32_t DarkenColorToLuma(uint32_t A, uint32_t X, int32_t B, int32_t C)
{
    const int64_t E = Luma14(A), XL = Luma14(X);
    // The 22 bits are 14 of luminance weight and 8 of factor. With B = C = 0 and luminances 200
    // and 120, the smaller term is 120, so 80 is taken from each channel of A.
    const int64_t Darken = (E * 256 - std::min(E * (256 - B), XL * (256 - C))) >> 22;
    return (BrightenColor(A, int32_t(-Darken)) & 0x00FFFFFFu) | 0xFF000000u;
}

uint32_t ClampColorHSL(uint32_t C, float MinS, float MaxS, float MaxL)
{
    float H, S, L;
    ColorToHSL(C, H, S, L);
    // The upper limit is raised to MinS where needed because std::clamp requires ordered bounds;
    // MinS therefore wins over a smaller MaxS.
    return HSLToColor(H, std::clamp(S, MinS, std::max(MinS, MaxS)), std::min(L, MaxL));
}

uint32_t ClampColorSaturation(uint32_t C, float MinS, float MaxS)
{
    float H, S, L;
    ColorToHSL(C, H, S, L);
    return HSLToColor(H, std::clamp(S, MinS, std::max(MinS, MaxS)), L);
}

uint32_t ApplyHueOfColor(uint32_t A, uint32_t B, float MaxL)
{
    float HA, SA, LA, HB, SB, LB;
    ColorToHSL(A, HA, SA, LA);
    ColorToHSL(B, HB, SB, LB);
    // Only the saturation comes from A; hue and lightness are those of B, with the lightness
    // capped.
    return HSLToColor(HB, SA, std::min(LB, MaxL));
}

uint32_t MatchColorLuminance(uint32_t A, uint32_t B, int32_t F)
{
    // F = 256 aims at the full luminance of A: with luminances 200 for A and 150 for B, 50 is
    // added to each channel of B.
    return BrightenColor(B, int32_t((((F * Luma16(A)) >> 8) - Luma16(B)) >> 16));
}

void GetShadeColors(uint32_t C, uint32_t& Dark, uint32_t& Light, float DarkAmount, float LightAmount)
{
    // An amount of 256 equals the whole luminance, so a dark colour gets a small offset and black
    // gets none.
    const double X = double(Luma16(C)) / 16777216.0;
    Dark = BrightenColor(C, int32_t(-Round(X * DarkAmount)));
    Light = BrightenColor(C, int32_t(Round(X * LightAmount)));
}

float GetBevelColors(uint32_t C, uint32_t& Dark, uint32_t& Light, float Amount)
{
    const float V = float(double(Amount) * double(Luma16(C)) / 16777216.0);
    Dark = BrightenColor(C, int32_t(-Round(V)));
    Light = BrightenColor(C, int32_t(Round(V)));
    return V;
}

void InitColorShade(TBevelCol& Bevel, uint32_t C, float Amount)
{
    Bevel.Color = C;
    Bevel.Lightness = GetBevelColors(C, Bevel.TLColor, Bevel.BRColor, Amount);
}

uint32_t GetColorShade(const TBevelCol& Bevel, float F)
{
    // F = 1 repeats the stored lighter shade, 0 returns the colour itself, and negative values
    // darken.
    return BrightenColor(Bevel.Color, int32_t(Round(double(Bevel.Lightness) * F)));
}
