#pragma once
// The choices an offline render starts with (the render dialog's, or a caller's own).
#include "engine/mixer/FXRecordFormats.h"
#include "engine/mixer/MixRoutine.h"

#include <cstdint>

struct TRenderOptions {
    // Formats of the master's files; with none but WAV unticked, WAV is rendered.
    bool WAV = false, MP3 = false, OGG = false, FLAC = false, MID = false;
    int32_t WAVFormat = RecordFormatInt16;  // 0 16-bit, 1 24-bit, 2 32-bit float
    int32_t MP3BitRate = 192;               // kbps, at most 320
    int32_t OGGBitRate = 160;               // kbps
    float FLACCompression = 0.625f;         // level / 8
    int32_t FLACBits = 16;                  // 16 or 24
    bool SplitMixerTracks = false;          // every mixer track to its own WAV file
    bool MixerRendering = false;            // the armed tracks to their own recording files
    bool SaveSliceMarkers = false;
    bool AcidChunks = false;
    int32_t TailMode = RenderTail_Cut;
    int32_t Interpolation = 3;  // the dialog's item (24 points, the channels' default); channels get it + 1
    bool HQForAllPlugins = false;
    bool BassSynthAliasFree = false;
    bool NoMaxPoly = false;
    bool PDCTrim = false;
    bool Dither = false;
    bool Background = false;  // the render thread runs lower
};
