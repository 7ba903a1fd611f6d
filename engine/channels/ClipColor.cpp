/*
 * Limits a colour's lightness and saturation in HSL; lightness 0.60 becomes 0.45.
 */
#include "engine/channels/ClipColor.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"

namespace {

constexpr float MinClipLightness = 0.25f;
constexpr float MaxClipLightness = 0.45f;
constexpr float MaxClipSaturation = 0.40f;

} // namespace

int32_t NormalizeClipColor(int32_t Color)
{
    float H, S, L;
    ColorToHSL(uint32_t(Color), H, S, L);
    // Returning early avoids a round trip through HSL, which could shift the colour by rounding.
    if (L >= MinClipLightness && L <= MaxClipLightness && S <= MaxClipSaturation)
        return Color;
    return int32_t(HSLToColor(H, std::min(S, MaxClipSaturation), std::clamp(L, MinClipLightness, MaxClipLightness)));
}
