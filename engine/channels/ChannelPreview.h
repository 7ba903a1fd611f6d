#pragma once
// The channel's own preview notes: its sample's middle note (the settings window's sample
// scope), and the fixed-length preview that follows the song position. GUI thread.
#include <cstdint>

class TChannel;
class TVoiceEngine;

void Preview(TVoiceEngine& Engine, TChannel& Channel);
void StopPreview(TVoiceEngine& Engine, TChannel& Channel);
constexpr int32_t PreviewBeats = 12;

// Length in ticks, negative for PreviewBeats. Synths and layers play a random note of the scale
// around the middle note, so that repeated previews do not drone on one pitch.
void Preview_Synced(TVoiceEngine& Engine, TChannel& Channel, int32_t Length);
