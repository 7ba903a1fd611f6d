#pragma once
// A sample saved in a compressed WAV format: the user's choice of format, the encoding, and
// the format remembered between choices.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"

class TCompressedWAVSample : public TWAVSample {
public:
    using TWAVSample::TWAVSample;
    ~TCompressedWAVSample() override;

    uint8_t* CompWAVP = nullptr;  // the compressed bytes (malloc)
    uint32_t CompSize = 0;
    TWaveFormatBytes CompFormat;  // the chosen format; empty or tag 0: none chosen

    // The compressed format once the data is compressed (compressing on demand when a format
    // is chosen, so that the record always describes the bytes written), else the plain one.
    TWaveFormatExtensible* GetWaveFormatEx() override;
    // All compressed bytes whatever the span; the plain frames when compression failed.
    void WriteWAVPFromTo(TStream& Stream, int32_t x1, int32_t x2) override;

    bool Compress();
    bool PromptFormatDialog(bool Restrict);
};

// Stands in for the system's format dialog (installed by the GUI; tests install their own):
// the title, the formats offered and the index of the initial choice (-1 none); answers the
// index chosen, or -1 when the user cancels. Without one every choice is cancelled.
using TACMFormatChooser = std::function<int32_t(const std::string& Title,
                                                const std::vector<TWaveFormatBytes>& Formats, int32_t Initial)>;
extern TACMFormatChooser ACMFormatChooser;

// 0 when a format was chosen (it is remembered); else the chooser's code.
uint32_t ChooseACMFormat(const std::string& Title, TWaveFormatBytes& Format, const TWaveFormatBytes* Restriction);
// The format offered first: initially Ogg Vorbis, stereo, 44100 Hz.
TWaveFormatBytes& RememberedACMFormat();
