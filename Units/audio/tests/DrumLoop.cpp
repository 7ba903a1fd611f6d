/*
 * Builds repeatable drum hits: MakeDrumLoop turns each hit's time into a frame and AddDrumHit
 * mixes the burst in there, on top of what the sample already holds. The noise seed comes from the
 * position, so equal calls give equal samples.
 */
#include "Units/audio/tests/DrumLoop.h"

#include <cmath>
#include <numbers>

#include "Units/audio/WAV.h"

void AddDrumHit(TWAVSample& S, int32_t At, float Level)
{
    uint32_t Seed = 777u + uint32_t(At);
    const double Decay = S.FSmpRate * DrumHitDecayMS / 1000;
    // At 44100 Hz Decay is 3528 frames and the burst runs for up to 42336, so hits 250 ms apart
    // overlap.
    for (int32_t i = 0; At + i < S.Length && i < Decay * 12; ++i) {
        Seed = Seed * 1664525u + 1013904223u;
        const double Noise = double(int32_t(Seed >> 8) - (1 << 23)) / (1 << 23);
        const double Thump = std::cos(2 * std::numbers::pi * 70 * i / S.FSmpRate);
        // Below the click: the burst never reaches the peak again.
        const double v = i == 0 ? Level : 0.9 * Level * std::exp(-i / Decay) * (0.5 * Noise + 0.5 * Thump);
        for (int32_t c = 0; c < S.FNumChans; ++c)
            S.SetSampleAt(At + i, c, S.GetSampleAt(At + i, c) + float(v));
    }
}

float DrumHitLevel(int32_t i) { return i % 2 ? 0.4f : 0.8f; }

std::vector<int32_t> MakeDrumLoop(TWAVSample& S, int32_t Count, double Spacing)
{
    std::vector<int32_t> Hits;
    for (int32_t i = 0; i < Count; ++i) {
        Hits.push_back(int32_t(std::lround(i * Spacing * S.FSmpRate)));
        AddDrumHit(S, Hits.back(), DrumHitLevel(i));
    }
    return Hits;
}
