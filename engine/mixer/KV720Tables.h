#pragma once
// The bass synth's tables shared by every instance: phase steps per cent, filter frequencies and
// the waveshaper curves. They follow the mixing rate and are rebuilt on the GUI thread with the
// output stopped, never while a slice renders. Built for 44100 Hz on first use, not at start-up:
// every process linking the mixer would pay for them.
#include <cstdint>

inline constexpr int32_t KV720PitchStepCount = 12000;  // cents above C0
inline constexpr int32_t KV720FilterStepCount = 256;
inline constexpr int32_t KV720ShaperTypeCount = 2;
inline constexpr int32_t KV720ShaperThresholdCount = 10;
inline constexpr int32_t KV720ShaperSteps = 8192;                // over the input range -1..1
inline constexpr int32_t KV720ShaperLength = KV720ShaperSteps + 2;  // one guard value for interpolation
inline constexpr double KV720C0Frequency = 16.3516;

struct TKV720FilterStep {
    float Sin4;  // sin w x 0.25
    float Cos4;  // cos w x 0.25
};

struct TKV720Tables {
    int32_t Rate = 0;
    double RateScale = 1;  // 44100 / rate
    // 32-bit phase step of the note i cents above C0.
    uint32_t PitchSteps[KV720PitchStepCount];
    TKV720FilterStep FilterSteps[KV720FilterStepCount];
    // Per shaper type and threshold 1..10 (index 0..9), full scale 32767.
    int16_t Shapers[KV720ShaperTypeCount][KV720ShaperThresholdCount][KV720ShaperLength];
};

TKV720Tables& KV720Tables();

void RebuildKV720Tables(int32_t Rate);
// The frequency in Hz of filter step Index at Rate.
double KV720FilterFrequency(int32_t Index, int32_t Rate);
