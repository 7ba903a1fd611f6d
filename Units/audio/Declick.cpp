/*
 * Works in place on one channel at a time, from inside the sample toward the edge: a one-pole
 * low-pass S follows the signal ever faster, and only X - S is kept. The signed Stride lets one
 * loop serve both ends.
 */
#include "Units/audio/Declick.h"

#include "Units/base/Rounding.h"

#include <algorithm>
#include <cmath>

void DeclickEdge(float* Data, double SmpRate, int32_t Length, int32_t Channels, bool Reverse, double Strength)
{
    if (Length <= 0 || Channels <= 0)
        return;
    const intptr_t Stride = Reverse ? -intptr_t(Channels) : intptr_t(Channels);
    float* const Edge = Reverse ? Data + intptr_t(Length - 1) * Channels : Data;
    const int64_t Span = Round(SmpRate * (Reverse ? 0.04 : 0.005) * Strength);
    const int64_t FadeFrames = Round(SmpRate * 0.001);
    const double LnTop = std::log(22050.0);
    for (int32_t c = 0; c < Channels; c++) {
        float* First = Edge + c;  // the frame at the edge, then inward by Stride
        int64_t Left = Length;
        while (Left > 0 && *First == 0) {
            First += Stride;
            Left--;
        }
        // Zeros skipped at the edge shorten the span; a silent channel gives 0 and must not reach
        // the division by M.
        const int64_t M = std::min(Span, Left);
        if (M <= 0)
            continue;
        const int64_t F = std::min(FadeFrames, M);
        double S = 0;
        for (int64_t j = 1; j <= M; j++) {
            float& X = First[(M - j) * Stride];
            // K climbs to 44100 / SmpRate at j = M: at 44100 Hz it ends at about 1, so S catches
            // up with X and the edge frame comes out near 0.
            const double K = std::min((2 / SmpRate) * std::exp(double(j) * LnTop / double(M)), 1.0);
            S += K * (X - S);
            double Out = X - S;
            const int64_t i = j - (M - F);  // 1..F over the last F frames before the edge
            if (i >= 1)
                Out *= (std::cos(double(i) * M_PI / double(F + 1)) + 1) * 0.5;
            X = float(Out);
        }
    }
}
