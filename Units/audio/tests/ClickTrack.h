#pragma once
// Click tracks for the tempo tests: short decaying noise bursts on every beat from FirstBeat
// seconds on, the beats with Accent (beat index mod 4) louder.
#include <cmath>
#include <cstdint>

#include "Units/audio/WAV.h"
#include "Units/base/Rounding.h"

inline TWAVSample* ClickTrack(double BPM, double Seconds, double Rate = 44100, int Accent = -1,
                              double FirstBeat = 0.25)
{
    auto* S = new TWAVSample(2, WF_32F, int32_t(Seconds * Rate), true);
    S->FSmpRate = S->FOrigSmpRate = Rate;
    const int32_t Burst = int32_t(Rate * 0.01);
    uint32_t Seed = 1;
    for (int Beat = 0;; Beat++) {
        const int32_t At = int32_t(Round((FirstBeat + Beat * 60 / BPM) * Rate));
        if (At >= S->Length)
            break;
        const float Level = Beat % 4 == Accent ? 0.9f : 0.3f;
        for (int32_t i = 0; i < Burst && At + i < S->Length; i++) {
            Seed = Seed * 1664525u + 1013904223u;
            const float Noise = float(int32_t(Seed >> 8) - (1 << 23)) / float(1 << 23);
            const float v = Level * Noise * float(std::exp(-5.0 * i / Burst));
            S->SetSampleAt(At + i, 0, v);
            S->SetSampleAt(At + i, 1, v);
        }
    }
    return S;
}
