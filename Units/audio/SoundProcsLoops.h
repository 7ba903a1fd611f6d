#pragma once
// The kernel loops of SoundProcsKernels.h, written once over a vector type V: each vector loop
// handles V::Width values a step, unaligned buffers allowed, and finishes the remainder frame by
// frame with the same arithmetic, so every instruction set gives the same bits. Ramped gains are
// start + i x increment per frame. Included only by the file of each instruction set, inside its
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

template <typename V>
void AddRampLR(const float* Src, float* Dst, int32_t Count, float GainL, float GainR, float IncL, float IncR)
{
    using T = typename V::T;
    const T G = V::Pairs(GainL, GainR), Inc = V::Pairs(IncL, IncR);
    auto Mix = [&](int32_t At, T Frame) {
        const T Gain = V::Add(G, V::Mul(Frame, Inc));
        V::Store(Dst + 2 * At, V::Add(V::Load(Dst + 2 * At), V::Mul(V::Load(Src + 2 * At), Gain)));
    };
    // Four vectors a step, their frame numbers offset from one running value: a single chain of
    // additions from vector to vector would bound the speed by the adder's latency.
    constexpr int32_t F = V::Frames;
    const T Step1 = V::Set(float(F)), Step2 = V::Set(float(2 * F)), Step3 = V::Set(float(3 * F));
    const T Step4 = V::Set(float(4 * F));
    T Frame = V::FrameIndexes();
    int32_t i = 0;
    for (; i + 4 * F <= Count; i += 4 * F, Frame = V::Add(Frame, Step4)) {
        Mix(i, Frame);
        Mix(i + F, V::Add(Frame, Step1));
        Mix(i + 2 * F, V::Add(Frame, Step2));
        Mix(i + 3 * F, V::Add(Frame, Step3));
    }
    for (; i + F <= Count; i += F, Frame = V::Add(Frame, Step1))
        Mix(i, Frame);
    for (; i < Count; i++) {
        const float F = float(i);
        Dst[2 * i] += Src[2 * i] * (GainL + F * IncL);
        Dst[2 * i + 1] += Src[2 * i + 1] * (GainR + F * IncR);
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
    const T G = V::Pairs(GainL, GainR), Inc = V::Pairs(IncL, IncR);
    // Two mono vectors a step (four stereo vectors), frame numbers offset as in AddRampLR.
    constexpr int32_t F = V::Frames;
    const T Step1 = V::Set(float(F)), Step2 = V::Set(float(2 * F)), Step3 = V::Set(float(3 * F));
    const T Step4 = V::Set(float(4 * F));
    auto Mix = [&](int32_t At, T Values, T Frame) {
        const T Gain = V::Add(G, V::Mul(Frame, Inc));
        V::Store(Dst + 2 * At, V::Add(V::Load(Dst + 2 * At), V::Mul(Values, Gain)));
    };
    T Frame = V::FrameIndexes();
    int32_t i = 0;
    for (; i + 4 * F <= Count; i += 4 * F, Frame = V::Add(Frame, Step4)) {
        T A, B, C, D;
        V::Widen(V::Load(Src + i), A, B);
        V::Widen(V::Load(Src + i + 2 * F), C, D);
        Mix(i, A, Frame);
        Mix(i + F, B, V::Add(Frame, Step1));
        Mix(i + 2 * F, C, V::Add(Frame, Step2));
        Mix(i + 3 * F, D, V::Add(Frame, Step3));
    }
    for (; i < Count; i++) {
        const float F = float(i);
        Dst[2 * i] += Src[i] * (GainL + F * IncL);
        Dst[2 * i + 1] += Src[i] * (GainR + F * IncR);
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

template <typename V>
constexpr TSoundProcsKernels KernelsOf(const char* Name)
{
    return {Name,          AddGainLR<V>, AddRampLR<V>, AddGainLRMono<V>, AddRampLRMono<V>,
            AddGain<V>,    ToInt16<V>,   ToFloat<V>};
}
