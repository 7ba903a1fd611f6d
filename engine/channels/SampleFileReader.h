#pragma once
// Decoding a file for a channel: audio files through the sample loaders, and the kinds a
// channel renders (instruments, synth presets, drum-synth patches, speech) with its render
// settings. Kept apart from the channel's own types, which name their render settings alike.
#include <cstdint>
#include <string>

class TWAVSample;

struct TChannelRenderRequest {
    // Synth presets: in the note, tempo and riff switch; out the render's flags.
    int32_t Note = -1, Tempo = 120;
    bool UseRiff = true;
    uint32_t RenderedFlags = 0;
    // Drum-synth patches.
    int32_t DSTune = 60;
    float DSTone = 1, DSOvertone = 1, DSNoise = 1, DSNoiseBand = 1, DSTime = 1;
};

// 0 on success, -1 for a file of no kind to load, else the loader's failure code.
int32_t ReadChannelSampleFile(TWAVSample& Sample, const std::u16string& FileName, TChannelRenderRequest& Render);

// File kinds of a channel: -1 none, 0 audio, 1 instrument, 2 synth preset, 3 drum-synth patch,
// 4 speech text.
int32_t GetSampleFileKind(const std::u16string& FileName);
