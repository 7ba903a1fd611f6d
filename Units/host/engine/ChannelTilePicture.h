#pragma once
// The project picker's picture of a channel: a small channel button in the channel's colour
// (rounded, shaded from top to bottom, with the waveform of its sample, its icon and its name),
// and the plugin's thumbnail beside it when the plugin has one.
#include <memory>

#include "Units/gui/DIBmp.h"

class TPublicChannel;
class TQuickFont;

// Without a font the button has no icon and no name.
std::unique_ptr<TDIB> MakeChannelTilePicture(TPublicChannel& Channel, TQuickFont* Font, float Scaling);
