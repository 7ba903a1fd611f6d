/*
 * Derives channel colours by way of hue, saturation and lightness. Both functions that settle a
 * channel's own colour end by brightening 20, and NormalizeChannelColor first darkens by the same
 * amount, so its limits apply to the unbrightened shade. The activity and note colours swap red
 * and blue last, because pixels hold those bytes the other way round.
 */
#include "engine/channels/ChannelColors.h"

#include "Units/base/AllTools_Color.h"

#include <algorithm>

namespace {

constexpr int32_t NormalizeShift = 20;

uint32_t ClampLightnessSaturation(uint32_t Color, float MinL, float MaxL, float MaxS)
{
    float H, S, L;
    ColorToHSL(Color, H, S, L);
    return HSLToColor(H, std::min(S, MaxS), std::clamp(L, MinL, MaxL));
}

int32_t Normalize(int32_t Color, float MinL, float MaxL, float MaxS)
{
    const uint32_t Darker = BrightenColor(uint32_t(Color), -NormalizeShift);
    return int32_t(BrightenColor(ClampLightnessSaturation(Darker, MinL, MaxL, MaxS), NormalizeShift));
}

// 0x00112233 becomes 0x00332211; green and the top byte stay in place.
uint32_t SwapRedBlue(uint32_t C) { return (C & 0xFF00FF00u) | ((C & 0xFF) << 16) | ((C >> 16) & 0xFF); }

}

int32_t NormalizeChannelColor(int32_t Color) { return Normalize(Color, 0.18f, 0.52f, 0.45f); }

int32_t RandomChannelColor(float RandomHue, float RandomLightness, float RandomSaturation)
{
    // Lightness runs from about 0.293 to 0.407 and saturation from 0.15 to 0.30, before
    // brightening.
    const float L = 0.88f / 3 + RandomLightness * 0.34f / 3;
    const float S = 0.15f + RandomSaturation * 0.45f / 3;
    return int32_t(BrightenColor(HSLToColor(RandomHue, S, L), NormalizeShift));
}

int32_t ChannelActivityColor(int32_t Color)
{
    float H, S, L;
    ColorToHSL(uint32_t(Color), H, S, L);
    const uint32_t Light = HSLToColor(H, std::min(S * 2, 1.0f), 0.675f);
    return int32_t(SwapRedBlue(Light) | 0xFF000000u);
}

int32_t ChannelNoteColor(int32_t Color) { return int32_t(SwapRedBlue(BrightenColor(uint32_t(Color), 76))); }
