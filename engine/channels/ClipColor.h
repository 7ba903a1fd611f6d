#pragma once
// The colours of patterns and playlist tracks are kept within a band that the playlist's clip
// drawing reads well on: not too dark or bright, and muted.
#include <cstdint>

constexpr int32_t DefaultClipColor = 0x565148;

// Lightness into 0.25..0.45 and saturation at most 0.40, hue kept. A colour already within the
// band comes back unchanged.
int32_t NormalizeClipColor(int32_t Color);
