#pragma once
// Convolves a range of a sample with an impulse response by FFT blocks (overlap-save) and
// writes the result back, with dry and wet gains and an optional tail after the range. The
// impulse comes from a frequency-response curve, a noise burst (blur) or another sample.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Units/audio/FFT.h"
#include "Units/audio/WAV.h"

// Where the filter's debug messages go (the program's "Debug" information box); none when empty.
extern std::function<void(const std::u16string&)> FFTFilterDebugMessage;

class TFFTFilter {
public:
    TFFTFilter();
    TFFTFilter(const TFFTFilter&) = delete;
    TFFTFilter& operator=(const TFFTFilter&) = delete;

    // The sample to process (not owned); must precede every impulse set-up.
    void Init(TWAVSample* SetWAVSample) { FWAVSample = SetWAVSample; }
    void Reset();

    // A linear-phase impulse from a curve of 2^k + 1 points from 0 Hz to Nyquist: channel 0 the
    // linear gain, an optional channel 1 the phase in radians.
    void SetEQ(TWAVSample& EQBuffer, bool Smooth);
    // Smooths a curve in place along its points (a Gaussian, end values held beyond the ends).
    static void SmoothEQ(TWAVSample& EQBuffer, float Cutoff);
    // A Gaussian noise burst of Amount frames as the impulse; Seed 2147483647 picks a random seed.
    void ComputeBlur(int32_t Amount, int32_t Seed);
    // Another sample taken whole as the impulse (a convolution reverb).
    void SetImpulseWAVSample(TWAVSample& Value, int32_t SetPostNormalize);

    // Ranges are inclusive frame indexes of the sample; Process may resample and convert the
    // sample and rescales x1 and x2, which Mix and MixTail then take.
    void NormalizeSamples(int32_t& x1, int32_t& x2);
    void Process(int32_t& x1, int32_t& x2);
    void Mix(int32_t x1, int32_t x2);
    void MixTail(int32_t x1, int32_t& x2);

    TWAVSample& ImpulseWAVSample() { return *FImpulseWAVSample; }
    TWAVSample& OutWAVSample() { return *FOutWAVSample; }

    float DryVol() const { return FDryVol; }
    void SetDryVol(float Value) { FDryVol = Value; }
    float WetVol() const { return FWetVol; }
    void SetWetVol(float Value) { FWetVol = Value; }
    int32_t FIRDelay() const { return FFIRDelay; }
    void SetFIRDelay(int32_t Value) { FFIRDelay = Value; }
    bool AddTail() const { return FAddTail; }
    void SetAddTail(bool Value) { FAddTail = Value; }
    bool NoBefore() const { return FNoBefore; }
    void SetNoBefore(bool Value) { FNoBefore = Value; }
    bool NoAfter() const { return FNoAfter; }
    void SetNoAfter(bool Value) { FNoAfter = Value; }
    int32_t PostNormalize() const { return FPostNormalize; }
    void SetPostNormalize(int32_t Value) { FPostNormalize = Value; }
    float ImpVol() const { return FImpVol; }
    int32_t FIROfs() const { return FFIROfs; }

    TFFT FFT;
    std::string ProgMsg;   // prefix of every progress text
    float MaxPeak = -1.0f; // before Process an output peak limit (<= 0: none); after it the peak
                           // reached, 0 without a limit, -1 when the limit was hit
    float Peak = 0.0f;

private:
    void FinalizeImpulse();

    TWAVSample* FWAVSample = nullptr;
    std::unique_ptr<TWAVSample> FImpulseWAVSample;
    std::unique_ptr<TWAVSample> FOutWAVSample;
    int32_t FFIRDelay = 0;
    int32_t FFIROfs = 0;
    float FDryVol = 0.0f;
    float FWetVol = 1.0f;
    float FImpVol = 1.0f;
    bool FAddTail = true;
    bool FNoBefore = true;
    bool FNoAfter = true;
    int32_t FPostNormalize = 0;
};
