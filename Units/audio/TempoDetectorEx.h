#pragma once
// Tempo and first downbeat of material of constant tempo: an onset-energy curve at 4410 Hz,
// levelled, then searched exhaustively over 50..100 BPM and beat phase, refined, checked an
// octave up, and searched for the bar phase.
#include <cstdint>

class TWAVSample;

class TTempoDetectorEx {
public:
    TTempoDetectorEx();
    ~TTempoDetectorEx();
    TTempoDetectorEx(const TTempoDetectorEx&) = delete;
    TTempoDetectorEx& operator=(const TTempoDetectorEx&) = delete;

    // Tempo and Downbeat stay 0 for samples shorter than one second.
    void Process(TWAVSample* SetWAVSample);
    // Mode 1: silence before the sample puts the first downbeat just after a bar line;
    // mode 2: sets the sample's first downbeat. Both write the tempo.
    void AdjustWAVSample(int32_t Mode);
    // Mean of the onset curve on the beats of bpm from phase (in beats); -1 for a phase below 0.
    double Score(double BPM, double Phase) const;

    int32_t HopLength = 10;
    int32_t SpecFFTL = 128;
    TWAVSample* WAVSample = nullptr; // not owned
    TWAVSample* SpecWAVSample;       // the onset curve, mono float at 4410 Hz
    double Tempo = 0;
    double Downbeat = 0; // beats

private:
    void BuildSpectrum();
    void AdaptSpectrum();
    void Search();
};
