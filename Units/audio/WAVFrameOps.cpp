/*
 * Raw loops over blocks of 16-bit and float samples: mixing between mono and stereo, byte
 * swapping, interleaving, minimum and maximum, and the search for a zero crossing. The functions
 * keep no state and check no arguments, so callers supply valid pointers and counts. The minimum
 * and maximum entry points share MinMaxOf, a template that scans four vectors a step and finishes
 * with plain code; TInt16Lanes and TFloatLanes supply its vector operations, and the block
 * variants call it once per block.
 */
#include "Units/audio/WAVFrameOps.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

#include "platform/win/ByteOrder.h"

void StereoToMono(const float* Source, float* Dest, int64_t Frames) {
    // The mean cannot exceed the louder channel: 0.8 and 0.4 give 0.6. Going forward, a write
    // never passes unread input, so Dest may equal Source.
    for (int64_t i = 0; i < Frames; ++i)
        Dest[i] = (Source[2 * i] + Source[2 * i + 1]) * 0.5f;
}

void MonoToStereo(const float* __restrict Source, float* __restrict Dest, int64_t Frames) {
    for (int64_t i = 0; i < Frames; ++i)
        Dest[2 * i] = Dest[2 * i + 1] = Source[i];
}

void BigEndianToInt16(const uint8_t* Source, int16_t* Dest, int64_t Count) {
    // From 4 MiB, that is 2097152 samples, the output is written past the cache; smaller blocks
    // are left to the plain loop at the end.
    constexpr int64_t StreamedFrom = int64_t(4) << 20; // bytes
    auto Convert = [&](int64_t i) { Dest[i] = int16_t(GetBE16(Source + 2 * i)); };
    int64_t i = 0;
    if (Count * 2 >= StreamedFrom) {
        // Streaming stores need 16-byte alignment, so up to 7 samples are converted singly first.
        for (; i < Count && reinterpret_cast<uintptr_t>(Dest + i) % 16 != 0; ++i)
            Convert(i);
        for (; i + 8 <= Count; i += 8) {
            const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + 2 * i));
            // Shifting by 8 both ways swaps the bytes of a lane: 0x1234 gives 0x0012 | 0x3400 =
            // 0x3412.
            _mm_stream_si128(reinterpret_cast<__m128i*>(Dest + i), _mm_or_si128(_mm_srli_epi16(V, 8), _mm_slli_epi16(V, 8)));
        }
        // Streaming stores are weakly ordered; the fence puts them before later stores, such as
        // one telling another thread that the data is ready.
        _mm_sfence();
    }
    for (; i < Count; ++i)
        Convert(i);
}

namespace {

// Lane-wise minimum and maximum over the interleaved values, four vectors a step (fewer
// leave the loop bound by the dependency chain, not by memory); lane l holds
// channel l mod Chans since every lane count is even, so folding the lanes by 64 and then 32
// bits leaves each channel's result in its own lane. The vector operations keep the running
// value on a NaN, as std::min and std::max do.
struct TInt16Lanes {
    using T = int16_t;
    using V = __m128i;
    static constexpr int Lanes = 8;
    static V Load(const T* P) { return _mm_loadu_si128(reinterpret_cast<const V*>(P)); }
    static V Set(T X) { return _mm_set1_epi16(X); }
    static V Min(V A, V B) { return _mm_min_epi16(A, B); }
    static V Max(V A, V B) { return _mm_max_epi16(A, B); }
    // Lanes 0 and 1 end up holding the fold of the even and of the odd lanes; with one channel
    // lane 0 holds the fold of all.
    template <typename TOp> static T Fold(V X, int Chans, int Chan, TOp Op)
    {
        // 0x4E swaps the 64-bit halves and 0xB1 the neighbouring 32-bit lanes, so even lanes meet
        // even ones and odd meet odd. That separates two channels at most, so Chans has to be 1 or
        // 2.
        X = Op(X, _mm_shuffle_epi32(X, 0x4E));
        X = Op(X, _mm_shuffle_epi32(X, 0xB1));
        if (Chans == 1)
            X = Op(X, _mm_shufflelo_epi16(X, 0xB1));
        return T(Chan == 0 ? _mm_extract_epi16(X, 0) : _mm_extract_epi16(X, 1));
    }
};

struct TFloatLanes {
    using T = float;
    using V = __m128;
    static constexpr int Lanes = 4;
    static V Load(const T* P) { return _mm_loadu_ps(P); }
    static V Set(T X) { return _mm_set1_ps(X); }
    // The new values first: on a NaN the second operand, the running value, is kept.
    static V Min(V A, V B) { return _mm_min_ps(B, A); }
    static V Max(V A, V B) { return _mm_max_ps(B, A); }
    template <typename TOp> static T Fold(V X, int Chans, int Chan, TOp Op)
    {
        X = Op(X, _mm_movehl_ps(X, X));
        if (Chans == 1)
            X = Op(X, _mm_shuffle_ps(X, X, 0x55));
        return _mm_cvtss_f32(Chan == 0 ? X : _mm_shuffle_ps(X, X, 0x55));
    }
};

template <typename L>
void MinMaxOf(const typename L::T* Data, int64_t Frames, int Chans, int Chan, typename L::T Lowest,
              typename L::T Highest, typename L::T& Min, typename L::T& Max)
{
    using T = typename L::T;
    const int64_t Count = Frames * Chans;
    // Starting from the opposite limits lets the first number replace both; with no values they
    // come out as Min = Highest and Max = Lowest.
    T Lo = Highest, Hi = Lowest;
    int64_t i = 0;
    if (Count >= 4 * L::Lanes) {
        typename L::V Lo0 = L::Set(Highest), Lo1 = Lo0, Lo2 = Lo0, Lo3 = Lo0;
        typename L::V Hi0 = L::Set(Lowest), Hi1 = Hi0, Hi2 = Hi0, Hi3 = Hi0;
        for (; i + 4 * L::Lanes <= Count; i += 4 * L::Lanes) {
            const typename L::V A = L::Load(Data + i), B = L::Load(Data + i + L::Lanes);
            const typename L::V C = L::Load(Data + i + 2 * L::Lanes), D = L::Load(Data + i + 3 * L::Lanes);
            Lo0 = L::Min(Lo0, A);
            Hi0 = L::Max(Hi0, A);
            Lo1 = L::Min(Lo1, B);
            Hi1 = L::Max(Hi1, B);
            Lo2 = L::Min(Lo2, C);
            Hi2 = L::Max(Hi2, C);
            Lo3 = L::Min(Lo3, D);
            Hi3 = L::Max(Hi3, D);
        }
        Lo = L::Fold(L::Min(L::Min(Lo0, Lo1), L::Min(Lo2, Lo3)), Chans, Chan, L::Min);
        Hi = L::Fold(L::Max(L::Max(Hi0, Hi1), L::Max(Hi2, Hi3)), Chans, Chan, L::Max);
    }
    // The vector part stops at a multiple of 16 or 32, an even index, so adding Chan still lands
    // on the right channel.
    for (i += Chans == 1 ? 0 : Chan; i < Count; i += Chans) {
        Lo = std::min(Lo, Data[i]);
        Hi = std::max(Hi, Data[i]);
    }
    Min = Lo;
    Max = Hi;
}

template <typename L>
void MinMaxBlocksOf(const typename L::T* Data, int64_t Frames, int Chans, int Chan, int64_t BlockFrames,
                    typename L::T Lowest, typename L::T Highest, typename L::T* Min, typename L::T* Max)
{
    // Min and Max need room for a result per started block: 1000 frames in blocks of 300 fill 4,
    // the last from 100 frames. BlockFrames must be positive or the loop would not advance.
    for (int64_t Start = 0, b = 0; Start < Frames; Start += BlockFrames, ++b)
        MinMaxOf<L>(Data + Start * Chans, std::min(BlockFrames, Frames - Start), Chans, Chan, Lowest, Highest, Min[b],
                    Max[b]);
}

} // namespace

void MinMaxInt16(const int16_t* Data, int64_t Count, int16_t& Min, int16_t& Max) {
    MinMaxOf<TInt16Lanes>(Data, Count, 1, 0, INT16_MIN, INT16_MAX, Min, Max);
}

void MinMaxFloat(const float* Data, int64_t Count, float& Min, float& Max) {
    MinMaxOf<TFloatLanes>(Data, Count, 1, 0, -INFINITY, INFINITY, Min, Max);
}

void MinMaxInt16Chan(const int16_t* Data, int64_t Frames, int Chans, int Chan, int16_t& Min, int16_t& Max) {
    MinMaxOf<TInt16Lanes>(Data, Frames, Chans, Chan, INT16_MIN, INT16_MAX, Min, Max);
}

void MinMaxFloatChan(const float* Data, int64_t Frames, int Chans, int Chan, float& Min, float& Max) {
    MinMaxOf<TFloatLanes>(Data, Frames, Chans, Chan, -INFINITY, INFINITY, Min, Max);
}

void MinMaxInt16ChanBlocks(const int16_t* Data, int64_t Frames, int Chans, int Chan, int64_t BlockFrames,
                           int16_t* Min, int16_t* Max) {
    MinMaxBlocksOf<TInt16Lanes>(Data, Frames, Chans, Chan, BlockFrames, INT16_MIN, INT16_MAX, Min, Max);
}

void MinMaxFloatChanBlocks(const float* Data, int64_t Frames, int Chans, int Chan, int64_t BlockFrames,
                           float* Min, float* Max) {
    MinMaxBlocksOf<TFloatLanes>(Data, Frames, Chans, Chan, BlockFrames, -INFINITY, INFINITY, Min, Max);
}

namespace {

template <typename T>
void Interleave(const T* const* Sources, int Chans, T* Dest, int64_t Frames) {
    // Handles one channel at a time; sample c of frame i sits at i * Chans + c, so in stereo
    // channel 1 of frame 3 is at 7.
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
    // Values under two 16-bit steps count as silence: 1/32768 gives 0, 2/32768 already has a sign.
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

// Returns an offset in frames relative to Frame, which must be readable from Lowest to Highest and
// at 0. Preference goes to the nearest crossing in all channels, then to the nearest in some, then
// to the quietest frame.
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
        // On equal distance the first one stays, and the backward search runs first.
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
            // A later value near zero counts as a crossing, as do opposite signs (1 + -1 = 0);
            // leaving silence, 0 to 1, does not.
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
    // Both searches offer the frame of the pair nearer to 0. With -0.2 at -1 and 0.3 at 0 this one
    // gives 0; with 0.1 at 2 and -0.2 at 3 the next gives 2.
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
