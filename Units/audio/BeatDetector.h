#pragma once
// Finds the hits of a percussive sample and turns them into beat regions: a two-band onset curve
// of a 44100 Hz mono copy, picked with a hold-off of a minimum drum length, each onset aligned
// to the first audible frame and a zero crossing of the source.
#include <cstdint>
#include <vector>

class TWAVSample;

struct TBDSpectrum {
    float Band[2]; // 0 low, 1 high: RMS magnitudes
};

struct TBDSlice {
    int32_t Pos;        // analysis frame x 16 + 64
    int32_t AlignedPos; // source frame where the slice starts
    float Energy;       // onset value that triggered it
};
using TBDSlices = std::vector<TBDSlice>;

class TBeatDetector {
public:
    TBeatDetector();
    ~TBeatDetector();
    TBeatDetector(const TBeatDetector&) = delete;
    TBeatDetector& operator=(const TBeatDetector&) = delete;

    void Reset();
    // Prepares the analysis copy and computes the spectrum (the expensive part).
    void SetWAVSample(TWAVSample* WAVSample);
    void Process();
    void GetRegions(TWAVSample& WAVSample);
    void GetRegionsFromTo(TWAVSample& WAVSample, int32_t x1, int32_t x2);

    std::vector<float> PeakBuffer;     // onset curve, one value per analysis frame
    std::vector<TBDSpectrum> Spectrum; // band magnitudes per analysis frame
    int32_t SpectrumLength = 0;
    TWAVSample* OrigWAVSample = nullptr; // not owned
    float WaveSmpRateMul = 1;
    float WavePeak = 0;
    TWAVSample* BDWAVSample; // owned analysis copy
    float LowPreAmp = 1.8f;
    float HighPreAmp = 20.344828f;
    float LowEnvRelease = 15;  // ms
    float HighEnvRelease = 10; // ms
    float LowSus = 20;         // ms
    float HighSus = 15;        // ms
    float Thres;
    float MinDrumLength = 60;  // ms
    float EnvRelease = 1;
    float LowWeight = 1;
    float HighWeight = 1;
    float WeightMul = 5;
    TBDSlices Slices;

private:
    void BandOnsets(int Band, float Release, float Sus, float Weight, float PreAmp, std::vector<float>& Out) const;
    void PickSlices();
};
