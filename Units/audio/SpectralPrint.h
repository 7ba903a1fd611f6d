#pragma once
// The energy of a span in four fixed bands, and the kind of drum it sounds like.
#include <cstdint>
#include <string>

#include "Units/audio/FilterEx.h"

class TWAVSample;

struct TSpectralPrintBand {
    TFilterExParams Stage[4]; // two high-passes at the lower corner, two low-passes at the upper
    float Gain = 1;
};

class TSpectralPrint {
public:
    TSpectralPrint();
    ~TSpectralPrint();
    TSpectralPrint(const TSpectralPrint&) = delete;
    TSpectralPrint& operator=(const TSpectralPrint&) = delete;

    void AnalyzeWAVSample(TWAVSample& WAVSample, int32_t x1, int32_t x2);
    // "Kick", "Snare", "Perc" or "HiHat".
    std::string AnalyzePrint() const;

    TSpectralPrintBand BP[4];
    TWAVSample* PrintWAVSample; // 4 mono float frames: one value per band
};
