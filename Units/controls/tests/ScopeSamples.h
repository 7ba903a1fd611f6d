#pragma once
// Samples for the scope's tests, made in code: frames from a function of frame and channel, and
// what a drawing left on black.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "Units/audio/WAV.h"
#include "Units/gui/DIBmp.h"

// Length frames of NumChans channels, Value(frame, channel) in -1..1.
inline std::unique_ptr<TWAVSample> MakeScopeSample(int32_t NumChans, TWAVFormat Format, int32_t Length,
                                                   const std::function<float(int32_t, int32_t)>& Value)
{
    auto S = std::make_unique<TWAVSample>(TWAVNumChans(NumChans), Format, Length, true);
    for (int32_t i = 0; i < Length; ++i)
        for (int32_t c = 0; c < NumChans; ++c)
            S->SetSampleAt(i, c, Value(i, c));
    return S;
}

// A stereo test signal: a decaying tone on the left, a slower one on the right, at 44.1 kHz.
inline float StereoTone(int32_t i, int32_t c)
{
    const double t = i / 44100.0;
    return c == 0 ? float(0.9 * std::exp(-3 * t) * std::sin(2 * M_PI * 220 * t))
                  : float(0.6 * std::sin(2 * M_PI * 3 * t) * std::sin(2 * M_PI * 110 * t));
}

constexpr uint32_t ScopeBlack = 0xFF000000;

// W x H opaque black.
inline std::unique_ptr<TDIB> BlackDIB(int32_t W, int32_t H)
{
    auto D = std::make_unique<TDIB>(W, H, 32, true);
    D->FillRect({0, 0, W, H}, ScopeBlack, 256);
    return D;
}
inline bool Lit(const TDIB& D, int32_t x, int32_t y) { return D.ReadPixel(x, y) != ScopeBlack; }
// Pixels not black.
inline int32_t LitCount(const TDIB& D)
{
    int32_t N = 0;
    for (int32_t y = 0; y < D.Height(); ++y)
        for (int32_t x = 0; x < D.Width(); ++x)
            N += Lit(D, x, y);
    return N;
}

// The first and last rows of column x holding a pixel other than Background; First > Last when none.
struct TColumnRows {
    int32_t First, Last;
};
inline TColumnRows DrawnRows(const TDIB& DIB, int32_t x, uint32_t Background = 0)
{
    TColumnRows R{DIB.Height(), -1};
    for (int32_t y = 0; y < DIB.Height(); ++y)
        if (DIB.ReadPixel(x, y) != Background) {
            R.First = std::min(R.First, y);
            R.Last = y;
        }
    return R;
}
