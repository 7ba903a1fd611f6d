#pragma once
// Bass-synth presets (".720"): the synth's parameter block and two bytes after it. A preset
// is read whole before anything of the channel changes, so a short or broken file changes
// nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/mixer/KV720.h"

class TChannel;
class TSampleLinks;

inline constexpr size_t KV720PresetSize = KV720ParamsSize + 2;

// The parameter block; false for data shorter than a whole preset.
bool ReadKV720Preset(const uint8_t* Data, size_t Size, TKV720Params& Params);

// Resets the channel's synth and gives it the preset, sets the channel's filter knobs and gate
// time from it and recomputes the levels and times that follow. False when the file cannot be
// read whole; the channel is then untouched.
bool LoadKV720State(TChannel& Channel, const std::u16string& FileName, TSampleLinks& Links);
