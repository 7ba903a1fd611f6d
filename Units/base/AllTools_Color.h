#pragma once
// 32-bit colours: red in the lowest byte, then green, blue, and alpha in the highest byte.
// Arithmetic works per byte, saturated to 0..255.
#include <cstdint>

struct TBevelCol {
    uint32_t Color = 0;
    uint32_t TLColor = 0; // darker shade, top-left edges
    uint32_t BRColor = 0; // lighter shade, bottom-right edges
    float Lightness = 0;  // the shade amount
};

uint32_t ColorLuminance(uint32_t C); // 0..255
int64_t ColorLuminance16(uint32_t C); // 0..255 x 65536
// C with N / 256 of its luminance added to each channel (darker for negative N).
uint32_t ShadeColor(uint32_t C, int32_t N);
uint32_t BrightenColor(uint32_t C, int32_t N);
uint32_t AddColors(uint32_t A, uint32_t B);
uint32_t ModulateColor(uint32_t A, uint32_t B); // 128 leaves A
uint32_t ScaleColor(uint32_t C, int32_t F);      // F / 256; alpha kept
uint32_t ScaleColorAlpha(uint32_t C, int32_t F); // alpha too
// The four bytes scaled as 16-bit values packed in 64 bits, for accumulation.
uint64_t ScaleColorToWords(uint32_t C, int32_t F); // x F / 256
uint64_t MulColorToWords(uint32_t C, int32_t F);   // x F
uint32_t MixColors(uint32_t A, uint32_t B, int32_t Amount); // 256: A, 0: B; alpha of B

// Hue, saturation and lightness in 0..1.
void HSLToRGB(float H, float S, float L, float& R, float& G, float& B);
uint32_t HSLToColor(float H, float S, float L); // alpha 0
void RGBToHSL(float R, float G, float B, float& H, float& S, float& L);
void ColorToHSL(uint32_t C, float& H, float& S, float& L);
// Like HSLToColor, with the perceived brightness matched to the channel mean.
uint32_t HSLToColorBalanced(float H, float S, float L);
uint32_t DarkenColorToLuma(uint32_t A, uint32_t X, int32_t B, int32_t C);
uint32_t ClampColorHSL(uint32_t C, float MinS, float MaxS, float MaxL);
uint32_t ClampColorSaturation(uint32_t C, float MinS, float MaxS);
uint32_t ApplyHueOfColor(uint32_t A, uint32_t B, float MaxL);
uint32_t MatchColorLuminance(uint32_t A, uint32_t B, int32_t F);

// Shades for bevels, stronger for brighter colours.
void GetShadeColors(uint32_t C, uint32_t& Dark, uint32_t& Light, float DarkAmount, float LightAmount);
float GetBevelColors(uint32_t C, uint32_t& Dark, uint32_t& Light, float Amount);
void InitColorShade(TBevelCol& Bevel, uint32_t C, float Amount);
uint32_t GetColorShade(const TBevelCol& Bevel, float F);
