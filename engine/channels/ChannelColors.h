#pragma once
// The colours of channels (those of clips are in ClipColor.h): a chosen colour kept within the
// rack's range of lightness and saturation, the random colour of a new channel, and the pixel
// colours derived for the activity light and the notes. Colours are 0x00BBGGRR; pixels
// 0xAARRGGBB.
#include <cstdint>

int32_t NormalizeChannelColor(int32_t Color);
// From three random values in 0..1.
int32_t RandomChannelColor(float RandomHue, float RandomLightness, float RandomSaturation);
int32_t ChannelActivityColor(int32_t Color);
int32_t ChannelNoteColor(int32_t Color);
