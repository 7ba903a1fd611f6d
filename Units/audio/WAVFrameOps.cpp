#include "Units/audio/WAVFrameOps.h"

#include <algorithm>
#include <cmath>

void StereoToMono(const float* Source, float* Dest, int64_t Frames) {
    for (int64_t i = 0; i < Frames; ++i)
        Dest[i] = (Source[2 * i] + Source[2 * i + 1]) * 0.5f;
}

void MonoToStereo(const float* __restrict Source, float* __restrict Dest, int64_t Frames) {
    for (int64_t i = 0; i < Frames; ++i)
        Dest[2 * i] = Dest[2 * i + 1] = Source[i];
}

namespace {

// Separate loops for one and two channels, so that each vectorises.
template <typename T>
void MinMaxOf(const T* __restrict Data, int64_t Frames, int Chans, int Chan, T Lowest, T Highest, T& Min, T& Max) {
    if (Chans == 1) {
        T Lo = Highest, Hi = Lowest;
        for (int64_t i = 0; i < Frames; ++i) {
            Lo = std::min(Lo, Data[i]);
            Hi = std::max(Hi, Data[i]);
        }
        Min = Lo;
        Max = Hi;
        return;
    }
    T Lo[2] = {Highest, Highest}, Hi[2] = {Lowest, Lowest};
    for (int64_t i = 0; i < Frames; ++i)
        for (int c = 0; c < 2; ++c) {
            Lo[c] = std::min(Lo[c], Data[2 * i + c]);
            Hi[c] = std::max(Hi[c], Data[2 * i + c]);
        }
    Min = Lo[Chan];
    Max = Hi[Chan];
}

} // namespace

void MinMaxInt16(const int16_t* Data, int64_t Count, int16_t& Min, int16_t& Max) {
    MinMaxOf<int16_t>(Data, Count, 1, 0, INT16_MIN, INT16_MAX, Min, Max);
}

void MinMaxFloat(const float* Data, int64_t Count, float& Min, float& Max) {
    MinMaxOf<float>(Data, Count, 1, 0, -INFINITY, INFINITY, Min, Max);
}

void MinMaxInt16Chan(const int16_t* Data, int64_t Frames, int Chans, int Chan, int16_t& Min, int16_t& Max) {
    MinMaxOf<int16_t>(Data, Frames, Chans, Chan, INT16_MIN, INT16_MAX, Min, Max);
}

void MinMaxFloatChan(const float* Data, int64_t Frames, int Chans, int Chan, float& Min, float& Max) {
    MinMaxOf<float>(Data, Frames, Chans, Chan, -INFINITY, INFINITY, Min, Max);
}

namespace {

template <typename T>
void Interleave(const T* const* Sources, int Chans, T* Dest, int64_t Frames) {
    for (int c = 0; c < Chans; ++c)
        for (int64_t i = 0; i < Frames; ++i)
            Dest[i * Chans + c] = Sources[c][i];
}

template <typename T>
void Deinterleave(const T* Source, int Chans, T* const* Dests, int64_t Frames) {
    for (int c = 0; c < Chans; ++c)
        for (int64_t i = 0; i < Frames; ++i)
            Dests[c][i] = Source[i * Chans + c];
}

int SignOf(float v) {
    if (std::fabs(v) < 1.0f / 16384)
        return 0;
    return v > 0 ? 1 : -1;
}

} // namespace

void InterleaveInt16(const int16_t* const* Sources, int Chans, int16_t* Dest, int64_t Frames) {
    Interleave(Sources, Chans, Dest, Frames);
}
void InterleaveFloat(const float* const* Sources, int Chans, float* Dest, int64_t Frames) {
    Interleave(Sources, Chans, Dest, Frames);
}
void DeinterleaveInt16(const int16_t* Source, int Chans, int16_t* const* Dests, int64_t Frames) {
    Deinterleave(Source, Chans, Dests, Frames);
}
void DeinterleaveFloat(const float* Source, int Chans, float* const* Dests, int64_t Frames) {
    Deinterleave(Source, Chans, Dests, Frames);
}

int32_t FindZeroCross(const uint8_t* Frame, int Chans, bool IsFloat, int32_t Lowest, int32_t Highest) {
    auto Value = [&](int32_t Offset, int c) {
        const int64_t i = int64_t(Offset) * Chans + c;
        return IsFloat ? reinterpret_cast<const float*>(Frame)[i]
                       : reinterpret_cast<const int16_t*>(Frame)[i] * (1.0f / 32768);
    };
    constexpr int32_t None = INT32_MAX;
    double Quietest = 2147483648.0;
    int32_t QuietOffset = 0, AllCandidate = None, OneCandidate = None;
    auto Keep = [](int32_t& Best, int32_t Candidate) {
        if (Best == None || std::abs(Candidate) < std::abs(Best))
            Best = Candidate;
    };
    // Visits Offset against its neighbour Later (the frame after it in time); true when every
    // channel crosses between them.
    auto Visit = [&](int32_t Offset, int32_t Earlier, int32_t Later, int32_t Candidate) {
        double Sum = 0;
        int Crossed = 0;
        for (int c = 0; c < Chans; ++c) {
            const float v = Value(Offset, c);
            Sum += double(v) * v;
            const int a = SignOf(Value(Earlier, c)), b = SignOf(Value(Later, c));
            if (b == 0 || a + b == 0)
                ++Crossed;
        }
        const double Rms = std::sqrt(Sum / Chans);
        if (Rms < Quietest) {
            Quietest = Rms;
            QuietOffset = Offset;
        }
        if (Crossed == Chans) {
            Keep(AllCandidate, Candidate);
            return true;
        }
        if (Crossed > 0)
            Keep(OneCandidate, Candidate);
        return false;
    };
    double Sum0 = 0;
    for (int c = 0; c < Chans; ++c)
        Sum0 += double(Value(0, c)) * Value(0, c);
    Quietest = std::sqrt(Sum0 / Chans);
    for (int32_t Offset = -1; Offset >= Lowest; --Offset)
        if (Visit(Offset, Offset, Offset + 1, Offset + 1))
            break;
    for (int32_t Offset = 1; Offset <= Highest; ++Offset)
        if (Visit(Offset, Offset - 1, Offset, Offset - 1))
            break;
    if (AllCandidate != None)
        return AllCandidate;
    return OneCandidate != None ? OneCandidate : QuietOffset;
}
