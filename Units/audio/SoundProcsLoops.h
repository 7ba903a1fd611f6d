#pragma once
// The kernel loops of SoundProcsKernels.h, written once over a vector type V: each vector loop
// handles V::Width values a step, unaligned buffers allowed, and finishes the remainder frame by
// frame with the same arithmetic, so every instruction set gives the same bits. Included only by the file of each instruction set, inside its
// anonymous namespace, so that no instantiation is shared between them.

// Float to 16-bit for one value: NaN gives 0, values beyond the range saturate, the rest round
// to nearest, ties to even (adding and taking away 1.5 x 2^23 rounds in the program's mode).
inline int16_t RoundToInt16(float X)
{
    constexpr float RoundMagic = 12582912.0f;
    X = X == X ? X : 0.0f;
    X = X < -32768.0f ? -32768.0f : (X > 32767.0f ? 32767.0f : X);
    return int16_t(int32_t((X + RoundMagic) - RoundMagic));
}

template <typename V>
void AddGainLR(const float* Src, float* Dst, int32_t Count, float GainL, float GainR)
{
    const typename V::T G = V::Pairs(GainL, GainR);
    int32_t i = 0;
#pragma GCC unroll 4
    for (; i + V::Frames <= Count; i += V::Frames)
        V::Store(Dst + 2 * i, V::Add(V::Load(Dst + 2 * i), V::Mul(V::Load(Src + 2 * i), G)));
    for (; i < Count; i++) {
        Dst[2 * i] += Src[2 * i] * GainL;
        Dst[2 * i + 1] += Src[2 * i + 1] * GainR;
    }
}

// Ramped gains go in blocks of RampBlock frames: a block starts at start + b x increment and its
// frames add k x increment, k < RampBlock, taken from a table made once per call. That costs one
// addition per vector where start + i x increment costs three operations, and gives the same
// bits for every vector width.
constexpr int32_t RampBlock = 16;

inline float RampGain(float Gain, float Inc, int32_t i)
{
    return (Gain + float(i & ~(RampBlock - 1)) * Inc) + float(i & (RampBlock - 1)) * Inc;
}

// Mixes whole ramp blocks, Mix(At, k, Gain) doing the block's vector k, V::Frames frames from
// frame At; returns the frames done.
template <typename V, typename TMix>
int32_t MixRampBlocks(int32_t Count, float GainL, float GainR, float IncL, float IncR, TMix Mix)
{
    using T = typename V::T;
    constexpr int32_t F = V::Frames, Vectors = RampBlock / F;
    const T G = V::Pairs(GainL, GainR), Inc = V::Pairs(IncL, IncR), Step = V::Set(float(RampBlock));
    T Within[Vectors];
    for (int32_t k = 0; k < Vectors; k++)
        Within[k] = V::Mul(V::Add(V::FrameIndexes(), V::Set(float(k * F))), Inc);
    T Block = V::Set(0.0f);
    int32_t i = 0;
    for (; i + RampBlock <= Count; i += RampBlock, Block = V::Add(Block, Step)) {
        const T Start = V::Add(G, V::Mul(Block, Inc));
#pragma GCC unroll 8
        for (int32_t k = 0; k < Vectors; k++)
            Mix(i + k * F, k, V::Add(Start, Within[k]));
    }
    return i;
}

template <typename V>
void AddRampLR(const float* Src, float* Dst, int32_t Count, float GainL, float GainR, float IncL, float IncR)
{
    using T = typename V::T;
    int32_t i = MixRampBlocks<V>(Count, GainL, GainR, IncL, IncR, [&](int32_t At, int32_t, T Gain) {
        V::Store(Dst + 2 * At, V::Add(V::Load(Dst + 2 * At), V::Mul(V::Load(Src + 2 * At), Gain)));
    });
    for (; i < Count; i++) {
        Dst[2 * i] += Src[2 * i] * RampGain(GainL, IncL, i);
        Dst[2 * i + 1] += Src[2 * i + 1] * RampGain(GainR, IncR, i);
    }
}

template <typename V>
void AddGainLRMono(const float* Src, float* Dst, int32_t Count, float GainL, float GainR)
{
    const typename V::T G = V::Pairs(GainL, GainR);
    int32_t i = 0;
#pragma GCC unroll 2
    for (; i + 2 * V::Frames <= Count; i += 2 * V::Frames) {
        typename V::T A, B;
        V::Widen(V::Load(Src + i), A, B);
        V::Store(Dst + 2 * i, V::Add(V::Load(Dst + 2 * i), V::Mul(A, G)));
        V::Store(Dst + 2 * i + V::Width, V::Add(V::Load(Dst + 2 * i + V::Width), V::Mul(B, G)));
    }
    for (; i < Count; i++) {
        Dst[2 * i] += Src[i] * GainL;
        Dst[2 * i + 1] += Src[i] * GainR;
    }
}

template <typename V>
void AddRampLRMono(const float* Src, float* Dst, int32_t Count, float GainL, float GainR, float IncL, float IncR)
{
    using T = typename V::T;
    // One mono load widens to two stereo vectors: even vectors load, odd ones take the rest.
    T Pending{};
    int32_t i = MixRampBlocks<V>(Count, GainL, GainR, IncL, IncR, [&](int32_t At, int32_t k, T Gain) {
        T Values;
        if (k % 2 == 0)
            V::Widen(V::Load(Src + At), Values, Pending);
        else
            Values = Pending;
        V::Store(Dst + 2 * At, V::Add(V::Load(Dst + 2 * At), V::Mul(Values, Gain)));
    });
    for (; i < Count; i++) {
        Dst[2 * i] += Src[i] * RampGain(GainL, IncL, i);
        Dst[2 * i + 1] += Src[i] * RampGain(GainR, IncR, i);
    }
}

template <typename V>
void AddGain(const float* Src, float* Dst, int32_t Count, float Gain)
{
    const typename V::T G = V::Set(Gain);
    int32_t i = 0;
#pragma GCC unroll 4
    for (; i + V::Width <= Count; i += V::Width)
        V::Store(Dst + i, V::Add(V::Load(Dst + i), V::Mul(V::Load(Src + i), G)));
    for (; i < Count; i++)
        Dst[i] += Src[i] * Gain;
}

template <typename V>
void ToInt16(const float* Src, int16_t* Dst, int32_t Count, float Scale)
{
    const typename V::T S = V::Set(Scale);
    int32_t i = 0;
    for (; i + 2 * V::Width <= Count; i += 2 * V::Width)
        V::StoreInt16(Dst + i, V::Mul(V::Load(Src + i), S), V::Mul(V::Load(Src + i + V::Width), S));
    for (; i < Count; i++)
        Dst[i] = RoundToInt16(Src[i] * Scale);
}

template <typename V>
void ToFloat(const int16_t* Src, float* Dst, int32_t Count, float Scale)
{
    const typename V::T S = V::Set(Scale);
    int32_t i = 0;
    for (; i + 2 * V::Width <= Count; i += 2 * V::Width) {
        typename V::T A, B;
        V::LoadInt16(Src + i, A, B);
        V::Store(Dst + i, V::Mul(A, S));
        V::Store(Dst + i + V::Width, V::Mul(B, S));
    }
    for (; i < Count; i++)
        Dst[i] = float(Src[i]) * Scale;
}

// The ramps take Aligned, their build on loads that may be folded into aligned memory operands,
// when both buffers are aligned to the vector's size: SSE2 folds only aligned loads, and the
// separate ones bound the ramp's speed.
template <typename V, TAddRampLRProc Aligned, TAddRampLRProc Unaligned>
void RampAligning(const float* Src, float* Dst, int32_t Count, float GainL, float GainR, float IncL, float IncR)
{
    constexpr uintptr_t Mask = sizeof(typename V::T) - 1;
    if (((reinterpret_cast<uintptr_t>(Src) | reinterpret_cast<uintptr_t>(Dst)) & Mask) == 0)
        Aligned(Src, Dst, Count, GainL, GainR, IncL, IncR);
    else
        Unaligned(Src, Dst, Count, GainL, GainR, IncL, IncR);
}

// VA is V with aligned loads; without one, every kernel runs on V.
template <typename V, typename VA = V>
constexpr TSoundProcsKernels KernelsOf(const char* Name)
{
    return {Name,
            AddGainLR<V>,
            RampAligning<V, AddRampLR<VA>, AddRampLR<V>>,
            AddGainLRMono<V>,
            RampAligning<V, AddRampLRMono<VA>, AddRampLRMono<V>>,
            AddGain<V>,
            ToInt16<V>,
            ToFloat<V>};
}
