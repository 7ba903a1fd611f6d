// Parses arbitrary bytes as WAV data; the first byte picks the loader flags. The compressed
// seeds are short tones made by sox ("synth 0.03 sine 440", then "-e ima-adpcm", "-e ms-adpcm",
// "-e u-law", "-e a-law"; "-e gsm-full-rate" from 0.1 s mono), each after a flags byte of 1.
#include <cstddef>
#include <cstdint>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1)
        return 0;
    TWAVSample Sample;
    Sample.LoadRegions = Data[0] & 1;
    Sample.LoadACIDMarkers = Data[0] & 2;
    LoadSamplerInfo = !(Data[0] & 4);
    TParseWAV Parser;
    Parser.WAVSample = &Sample;
    Parser.OnChunkFound = WAVChunkFound;
    Parser.NoAudioData = Data[0] & 8;
    Parser.ProcessBuffer(Data + 1, int64_t(Size - 1));
    // Touch what a caller would: the frames, the regions, the peaks.
    if (!Sample.IsEmpty()) {
        Sample.GetPeakFromTo(0, Sample.Length - 1);
        T16IDPeak Peak{INT16_MAX, INT16_MIN};
        Sample.GetDisplayPeak_MipMap(0, Sample.Length, -1, Peak, &Sample.GetMipMap(64, -1), false);
    }
    for (int32_t i = -1; i < Sample.RegionCount(); ++i)
        Sample.GetRegionEnd(i);
    return 0;
}
