#pragma once
// A bank of FFTs whose lengths halve from one to the next. It turns a block of samples into one
// power-spectrum column: low bins from the long FFT (fine frequency resolution), high bins from
// the shorter ones (fine time resolution), optionally with a per-bin frequency estimate taken
// from the phase advance over one sample.
#include <cstdint>
#include <memory>
#include <vector>

#include "Units/audio/FFT.h"

class TFFTBankFFT : public TFFT {
public:
    void DeInit() override;

    // Window of SetLength values of type Mode with parameter a (the analysis windows of MakeWindow).
    void ComputeWindow(int32_t SetLength, int32_t Mode, float a);
    void FreeWindow();
    // Power spectrum of the windowed source (N/2 + 1 values) into SpecDestBuffer; with
    // FreqDestBuffer also each bin's frequency estimate in bins. TempBuffer holds three blocks
    // of N values, the last at least the FFT's work size.
    void ProcessPowerSpectrumEx(const float* SourceBuffer, float* SpecDestBuffer, float* FreqDestBuffer,
                                uint8_t* TempBuffer);

    int32_t WindowLength() const { return FWindowLength; }
    double WindowGain() const { return FWindowGain; }

    int32_t ValidLength = 0; // low bins of this FFT's spectrum that survive the bank's merge
    int32_t Overlap = 0;     // lag between the two frames of the frequency estimate

private:
    void WindowedTransform(const float* Source, float* Spectrum, float* Frame, uint8_t* Work);

    std::vector<float> FWindow;
    int32_t FWindowLength = -1;
    double FWindowGain = 0.0;
};

class TFFTBank {
public:
    // Always true; SetOrder <= 0 leaves the bank empty.
    bool Init(int32_t SetOrder, int32_t SetMinOrder, TWAVFormat SetFormat, int32_t Hint, int32_t Flag);
    void DeInit();
    // Nothing when the longest FFT's window already has SetLength values (type not compared).
    void ComputeWindow(int32_t SetLength, int32_t Mode, float a);
    void FreeWindow();
    // The shortest FFT used: the first (longest first) whose window is at most Value long.
    void SetMaxStep(int32_t Value);
    void ResetValidLengths();
    // Split: a bin of the longest FFT; Count: how many of its bins one output band spans there.
    void UpdateValidLengths(int32_t Split, float Count);
    // True when the source was silent (spectrum zeroed, frequency part left as it was).
    // DestBuffer takes Length/2 + 1 floats, twice that with Mode on; SourceBuffer InputLength
    // floats; TempBuffer TempBufferSize bytes.
    bool ProcessPowerSpectrum(const float* SourceBuffer, float* DestBuffer, uint8_t* TempBuffer);

    int32_t Length() const { return SubFFT[0]->Length(); }
    int32_t WindowLength() const { return SubFFT[0]->WindowLength(); }
    int32_t InputLength() const { return WindowLength() + SubFFT[0]->Overlap; }
    int32_t InputOfs() const { return WindowLength() >> 1; }
    int32_t ProcessLength() const { return Length() + SubFFT[0]->Overlap; }
    int32_t TempBufferSize() const;
    int32_t Mode() const { return FMode; }
    void SetMode(int32_t Value);

    std::vector<std::unique_ptr<TFFTBankFFT>> SubFFT; // entry i has order SetOrder - i
    int32_t SubFFTCount = 0;

private:
    int32_t FMode = 0;
};
