#pragma once
// Decoding a file for a channel: audio files through the sample loaders, and the kinds a
// channel renders (instruments, synth presets, drum-synth patches, speech) with its render
// settings.
#include <cstdint>
#include <string>

#include "Units/audio/SmpLoader_Render.h"  // TDSParams

class TWAVSample;

struct TChannelRenderRequest {
    // Synth presets: in the note, tempo and riff switch; out the render's flags.
    int32_t Note = -1, Tempo = 120;
    bool UseRiff = true;
    uint32_t RenderedFlags = 0;
    TDSParams DSParams;  // drum-synth patches
};

// 0 on success, -1 for a file of no kind to load, else the loader's failure code.
int32_t ReadChannelSampleFile(TWAVSample& Sample, const std::u16string& FileName, TChannelRenderRequest& Render);

// File kinds of a channel: -1 none, 0 audio, 1 instrument, 2 synth preset, 3 drum-synth patch,
// 4 speech text.
int32_t GetSampleFileKind(const std::u16string& FileName);
