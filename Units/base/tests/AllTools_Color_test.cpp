/*
 * Checks arithmetic on packed 32-bit colours, their conversion to and from HSL, and the shading
 * built on luminance. Red sits in the lowest byte, then green and blue, with alpha on top. The HSL
 * adjustments are judged by converting their results back with ColorToHSL, so a failure in the
 * round-trip test should be looked at first.
 */
#include "Units/base/AllTools_Color.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Color, ByteArithmetic)
{
    EXPECT_EQ(ColorLuminance(0x00FFFFFF), 255u);
    EXPECT_EQ(ColorLuminance(0x0000FF00), 149u);
    // Alpha adds nothing to the luminance.
    EXPECT_EQ(ColorLuminance(0xFF000000), 0u);

    struct Case { const char* Name; uint32_t Result, Expected; };
    // Channels saturate at 0 and 255 and do not carry into their neighbours. ModulateColor treats
    // 128 as one: 0x80 x 0x40 / 128 = 0x40. ScaleColor and MixColors treat 256 as one and
    // truncate: 255 x 128 / 256 = 127. Alpha differs by function: brightening, modulating and
    // scaling keep the first colour's, AddColors returns 0, ScaleColorAlpha scales it too, and
    // MixColors takes the second colour's whatever the weight.
    const Case Cases[] = {
        {"brighten", BrightenColor(0x80102030, 240), 0x80FFFFFF},
        {"darken", BrightenColor(0x80102030, -240), 0x80000000},
        {"brighten a little", BrightenColor(0x01102030, 16), 0x01203040},
        {"add", AddColors(0xFF80F010, 0x10902010), 0x00FFFF20},
        {"modulate by 128", ModulateColor(0x7F123456, 0x00808080), 0x7F123456},
        {"modulate", ModulateColor(0x11FF8040, 0x00FF4000), 0x11FF4000},
        {"scale", ScaleColor(0x80FF8001, 128), 0x807F4000},
        {"scale up saturates", ScaleColor(0x00FF8001, 512), 0x00FFFF02},
        {"scale alpha", ScaleColorAlpha(0x80FF8001, 128), 0x407F4000},
        {"mix 256", MixColors(0x11223344, 0xAA556677, 256), 0xAA223344},
        {"mix 0", MixColors(0x11223344, 0xAA556677, 0), 0xAA556677},
        {"mix half", MixColors(0x000000FF, 0x00000000, 128), 0x0000007F},
        {"mix half down", MixColors(0x00000000, 0x000000FF, 128), 0x0000007F},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(C.Result, C.Expected) << C.Name << std::hex << " got " << C.Result;

    // One 16-bit word per channel, alpha highest and scaled as well: 0xFF x 128 / 256 = 0x7F.
    EXPECT_EQ(ScaleColorToWords(0x80FF8001, 128), 0x0040'007F'0040'0000ULL);
    // No division here, so a word can pass 255: 0xFF x 3 = 0x2FD.
    EXPECT_EQ(MulColorToWords(0x80FF8001, 3), 0x0180'02FD'0180'0003ULL);
}

TEST(Color, HSLRoundTrips)
{
    struct Case { uint32_t Color; float H, S, L; };
    // Hue is a fraction of a turn. Greys have none, so H and S are both expected to be 0.
    const Case Cases[] = {
        {0x000000FF, 0.0f, 1.0f, 0.5f},          // red
        {0x0000FF00, 1.0f / 3.0f, 1.0f, 0.5f},   // green
        {0x00FF0000, 2.0f / 3.0f, 1.0f, 0.5f},   // blue
        {0x00808080, 0.0f, 0.0f, 0.5019608f},    // grey
        {0x00FFFFFF, 0.0f, 0.0f, 1.0f},
        {0x00000000, 0.0f, 0.0f, 0.0f},
        {0x00FF00FF, 5.0f / 6.0f, 1.0f, 0.5f},   // magenta
    };
    for (const Case& C : Cases) {
        float H, S, L;
        ColorToHSL(C.Color, H, S, L);
        EXPECT_NEAR(H, C.H, 1e-5) << std::hex << C.Color;
        EXPECT_NEAR(S, C.S, 1e-5) << std::hex << C.Color;
        EXPECT_NEAR(L, C.L, 1e-5) << std::hex << C.Color;
        EXPECT_EQ(HSLToColor(H, S, L), C.Color) << std::hex << C.Color;
    }
    // Hues wrap, and every colour survives the round trip.
    EXPECT_EQ(HSLToColor(1.0f, 1.0f, 0.5f), 0x000000FFu);
    // A saturation below 0 counts as 0, and then the hue no longer matters.
    EXPECT_EQ(HSLToColor(0.5f, -1.0f, 0.2f), HSLToColor(0.0f, 0.0f, 0.2f));
    // The step moves blue by 1, green by 3 and red by 7, apart from carries, which samples 254
    // colours with differing channels.
    for (uint32_t C = 0; C < 0x01000000; C += 0x010307) {
        float H, S, L;
        ColorToHSL(C, H, S, L);
        ASSERT_EQ(HSLToColor(H, S, L), C) << std::hex << C;
    }
}

TEST(Color, HSLAdjustments)
{
    // Saturation and lightness limits.
    float H, S, L;
    ColorToHSL(ClampColorSaturation(0x000000FF, 0.0f, 0.5f), H, S, L);
    // The tolerance is wide because the adjusted colour has been rounded to bytes.
    EXPECT_NEAR(S, 0.5f, 0.01f);
    EXPECT_NEAR(H, 0.0f, 0.01f);
    ColorToHSL(ClampColorHSL(0x00FFFFFF, 0.0f, 1.0f, 0.75f), H, S, L);
    EXPECT_NEAR(L, 0.75f, 0.01f);
    ColorToHSL(ClampColorSaturation(0x00808080, 0.2f, 1.0f), H, S, L);
    EXPECT_NEAR(S, 0.2f, 0.01f);

    // Hue and lightness of B, saturation of A.
    float HA, SA, LA;
    ColorToHSL(0x00408040, HA, SA, LA);
    // The lightness expected is the argument 0.4; blue's own is 0.5 and that of A about 0.38.
    ColorToHSL(ApplyHueOfColor(0x00408040, 0x00FF0000, 0.4f), H, S, L);
    EXPECT_NEAR(H, 2.0f / 3.0f, 0.01f);
    EXPECT_NEAR(S, SA, 0.02f);
    EXPECT_NEAR(L, 0.4f, 0.01f);

    // Balanced: yellow, brighter than its channel mean, is toned down to 255 x (2/3 / 0.886)^(1/2.2);
    // blue would be raised but is limited; whole turns of the hue are ignored; black stays black.
    EXPECT_EQ(HSLToColorBalanced(1.0f / 6.0f, 1.0f, 0.5f), 0x0000E0E0u);
    EXPECT_EQ(HSLToColorBalanced(2.0f / 3.0f + 3.0f, 1.0f, 0.5f), 0x00FF0000u);
    EXPECT_EQ(HSLToColorBalanced(0.3f, 1.0f, 0.0f), 0u);
    EXPECT_EQ(HSLToColorBalanced(0.3f, 0.0f, 0.5f), HSLToColor(0.3f, 0.0f, 0.5f)); // grey: mean = luma
}

TEST(Color, LuminanceMatchingAndShades)
{
    // Brightened until its luminance is F/256 of A's.
    const uint32_t Dark = 0x00202020, Bright = 0x00C0C0C0;
    EXPECT_EQ(MatchColorLuminance(Bright, Dark, 256), 0x00C0C0C0u);
    EXPECT_EQ(MatchColorLuminance(Bright, Dark, 128), 0x00606060u);
    // The match works downward too: here the bright colour falls to the dark one's level.
    EXPECT_EQ(MatchColorLuminance(Dark, Bright, 256), 0x00202020u);

    // Darkened to the smaller of A's luma x (1 - B/256) and X's luma x (1 - C/256); alpha 255.
    struct Case { int32_t B, C; uint32_t Result; };
    // A is 0xC0 and X is 0x40. B = 128 halves A to 0x60, still above 0x40, so the result stays; C
    // = 128 halves X to 0x20, which is now the smaller.
    for (const Case& K : {Case{0, 0, 0xFF404040u}, Case{128, 0, 0xFF404040u}, Case{0, 128, 0xFF202020u},
                          Case{64, 256, 0xFF000000u}, Case{256, 0, 0xFF000000u}})
        EXPECT_EQ(DarkenColorToLuma(0x00C0C0C0, 0x00404040, K.B, K.C), K.Result) << K.B << ", " << K.C;
    EXPECT_EQ(DarkenColorToLuma(0x10202020, 0x00FFFFFF, 0, 0), 0xFF202020u);

    uint32_t D, L;
    GetShadeColors(0x00FFFFFF, D, L, 100, 50);
    EXPECT_EQ(D, 0x009B9B9Bu); // 255 - round(0.996 * 100)
    EXPECT_EQ(L, 0x00FFFFFFu);
    GetShadeColors(0x00000000, D, L, 100, 50);
    EXPECT_EQ(D, 0u);

    TBevelCol Bevel;
    InitColorShade(Bevel, 0x80808080, 40);
    // The amount is weighted by the colour's luminance: 40 x 128 / 256 = 20. The edge colours lie
    // 20 down and 20 up, and GetColorShade scales that by its argument, so 0.5 gives 10.
    EXPECT_NEAR(Bevel.Lightness, 40 * 128 * 65536 / 16777216.0, 1e-5);
    EXPECT_EQ(Bevel.TLColor, BrightenColor(0x80808080, -20));
    EXPECT_EQ(Bevel.BRColor, BrightenColor(0x80808080, 20));
    EXPECT_EQ(GetColorShade(Bevel, 0.5f), BrightenColor(0x80808080, 10));
    EXPECT_EQ(GetColorShade(Bevel, -1.0f), Bevel.TLColor);

    // Shades by N/256 of the colour's own luminance, truncated toward zero; alpha kept.
    EXPECT_EQ(ColorLuminance16(0x00FFFFFF), 255 * 65536);
    EXPECT_EQ(ShadeColor(0x00FFFFFF, -8), 0x00F8F8F8u); // -7.97 -> -7
    EXPECT_EQ(ShadeColor(0xFF000000, -8), 0xFF000000u);
    // The luminance is about 69.9, and 69.9 x 80 / 256 = 21.8, so each channel drops by 21: 0x4D
    // to 0x38.
    EXPECT_EQ(ShadeColor(0xFF4D483F, -80), 0xFF38332Au);
    EXPECT_EQ(ShadeColor(0x00404040, 112), 0x005C5C5Cu);
}
