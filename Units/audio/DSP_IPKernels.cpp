#include "Units/audio/DSP_IPKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

#include "Units/audio/CPUFeatures.h"
#include "Units/audio/SincTables.h"

// The eight-lane kernels pass vectors only to always-inlined helpers, never across a call: GCC's
// note on the ABI of such calls does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr float Scale16 = 0.000030517578f; // 1/32768
constexpr int SeedsPerFrame = 6;

// Kernels see frames through these views; the resampler has made every frame they touch readable.
template <typename T>
inline const T* FrameAt(const TIPKernelState* R, int32_t I)
{
    return static_cast<const T*>(R->IPBuffer.Int[I]);
}

template <typename T, int C>
void Linear(TIPKernelState* R, float* Out, int32_t Length)
{
    for (int32_t I = 0; I < Length; ++I) {
        const T* X = FrameAt<T>(R, I);
        const float P = static_cast<float>(R->IPBuffer.Pos[I]);
        for (int Ch = 0; Ch < C; ++Ch) {
            const float X0 = X[Ch], X1 = X[C + Ch];
            float Y = X0 + P * (X1 - X0);
            if constexpr (std::is_same_v<T, int16_t>)
                Y *= Scale16;
            Out[I * C + Ch] = Y;
        }
    }
}

// The six-point polynomial in Tm = p - 1/2: coefficient k weighs the sums S (even k) or the
// differences D (odd k) of the pairs (x-2, x3), (x-1, x2), (x0, x1), in that order.
constexpr float HermiteWeights[6][3] = {
    {3.0f / 256, -25.0f / 256, 75.0f / 128},
    {-3.0f / 128, 61.0f / 384, -87.0f / 64},
    {-5.0f / 96, 13.0f / 32, -17.0f / 48},
    {5.0f / 48, -11.0f / 16, 37.0f / 24},
    {1.0f / 48, -1.0f / 16, 1.0f / 24},
    {-1.0f / 24, 5.0f / 24, -5.0f / 12},
};

// In one order of operations for a scalar or a vector of frames, so both paths give the same
// values.
template <typename V>
__attribute__((always_inline)) inline V HermitePoly(V Xm2, V Xm1, V X0, V X1, V X2, V X3, V Tm)
{
    const V S[3] = {Xm2 + X3, Xm1 + X2, X0 + X1};
    const V D[3] = {Xm2 - X3, Xm1 - X2, X0 - X1};
    const auto Coefficient = [&](int K) {
        const V* A = K % 2 ? D : S;
        return HermiteWeights[K][0] * A[0] + HermiteWeights[K][1] * A[1] + HermiteWeights[K][2] * A[2];
    };
    return ((((Coefficient(5) * Tm + Coefficient(4)) * Tm + Coefficient(3)) * Tm + Coefficient(2)) * Tm +
            Coefficient(1)) * Tm + Coefficient(0);
}

template <typename T, int C>
void HermiteFrames(TIPKernelState* R, float* Out, int32_t From, int32_t Length)
{
    for (int32_t I = From; I < Length; ++I) {
        const T* X = FrameAt<T>(R, I);
        const float Tm = static_cast<float>(R->IPBuffer.Pos[I]) - 0.5f;
        for (int Ch = 0; Ch < C; ++Ch) {
            float Y = HermitePoly<float>(X[-2 * C + Ch], X[-C + Ch], X[Ch], X[C + Ch], X[2 * C + Ch],
                                         X[3 * C + Ch], Tm);
            if constexpr (std::is_same_v<T, int16_t>)
                Y *= Scale16;
            Out[I * C + Ch] = Y;
        }
    }
}

template <typename T, int C>
void Hermite(TIPKernelState* R, float* Out, int32_t Length)
{
    HermiteFrames<T, C>(R, Out, 0, Length);
}

// The six 16-bit values around frame I (x-2 .. x3) in the low 96 bits; nothing past x3 is read.
inline __m128i HermiteNeighbours16(const TIPKernelState* R, int32_t I)
{
    const int16_t* X = FrameAt<int16_t>(R, I);
    int32_t Last2;
    std::memcpy(&Last2, X + 2, sizeof(Last2));
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(X - 2)), _mm_cvtsi32_si128(Last2));
}

// Four frames' neighbourhoods transposed: value k (x-2 .. x3 for k = 0 .. 5) of each frame sits
// in the low half of U[k / 2] for even k and in its high half for odd k.
struct THermiteRows16 {
    __m128i U[3];
};

inline THermiteRows16 TransposeNeighbours16(__m128i R0, __m128i R1, __m128i R2, __m128i R3)
{
    const __m128i T0 = _mm_unpacklo_epi16(R0, R1), T1 = _mm_unpackhi_epi16(R0, R1);
    const __m128i T2 = _mm_unpacklo_epi16(R2, R3), T3 = _mm_unpackhi_epi16(R2, R3);
    return {{_mm_unpacklo_epi32(T0, T2), _mm_unpackhi_epi32(T0, T2), _mm_unpacklo_epi32(T1, T3)}};
}

// Mono 16-bit frames four at a time (SSE2, every x86-64 processor).
void Hermite16IM_SSE2(TIPKernelState* R, float* Out, int32_t Length)
{
    const int32_t Vector = Length & ~3;
    const auto Lo = [](__m128i U) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(U, U), 16)); };
    const auto Hi = [](__m128i U) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(U, U), 16)); };
    const __m128 Half = _mm_set1_ps(0.5f), Scale = _mm_set1_ps(Scale16);
    for (int32_t I = 0; I < Vector; I += 4) {
        const THermiteRows16 Rows = TransposeNeighbours16(HermiteNeighbours16(R, I), HermiteNeighbours16(R, I + 1),
                                                          HermiteNeighbours16(R, I + 2), HermiteNeighbours16(R, I + 3));
        const double* P = R->IPBuffer.Pos + I;
        const __m128 Pos = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(P)), _mm_cvtpd_ps(_mm_loadu_pd(P + 2)));
        const __m128 Y = HermitePoly<__m128>(Lo(Rows.U[0]), Hi(Rows.U[0]), Lo(Rows.U[1]), Hi(Rows.U[1]),
                                             Lo(Rows.U[2]), Hi(Rows.U[2]), Pos - Half);
        _mm_storeu_ps(Out + I, Y * Scale);
    }
    HermiteFrames<int16_t, 1>(R, Out, Vector, Length);
}

// sin(X) for |X| <= pi/2, Taylor series to X^17 (error below 1e-11): plain arithmetic, so the
// seed pass over a block vectorises.
inline double SinHalfPi(double X)
{
    const double X2 = X * X;
    double S = 1.0 / 355687428096000.0;            // 1/17!
    S = S * X2 - 1.0 / 1307674368000.0;             // 1/15!
    S = S * X2 + 1.0 / 6227020800.0;
    S = S * X2 - 1.0 / 39916800.0;
    S = S * X2 + 1.0 / 362880.0;
    S = S * X2 - 1.0 / 5040.0;
    S = S * X2 + 1.0 / 120.0;
    S = S * X2 - 1.0 / 6.0;
    return X + X * X2 * S;
}

// Per output frame: clamps the fraction so that no tap distance is zero (nor rounds to zero in
// single precision just below 1), then writes six seeds into Temp: sin and cos of w p and of
// w (p - 1) (the bases of the left and right taps, so that the sine of the tap nearest to the
// position keeps its relative precision), and, with Window, sin and cos of pi p / N. Inlined so
// that the AVX2 kernels' copies run four frames to a vector.
template <bool Window = true>
__attribute__((always_inline)) inline void SincSeeds(TIPKernelState* R, int32_t Length)
{
    double* __restrict Pos = R->IPBuffer.Pos;
    double* __restrict Seeds = R->IPBuffer.Temp;
    const double W = R->k_fcpi, Div = R->SincDiv;
    constexpr float Low = 1e-25f, High = 0x1.fffffep-1f;
    for (int32_t I = 0; I < Length; ++I) {
        const double P = std::clamp(static_cast<float>(Pos[I]), Low, High);
        Pos[I] = P;
        const double A = W * P, Q = W * (1 - P), B = Div * P;  // A, Q in (0, pi), B in [0, pi / 4]
        double* Seed = Seeds + SeedsPerFrame * I;
        Seed[0] = SinHalfPi(std::min(A, Pi - A));
        Seed[1] = SinHalfPi(Pi / 2 - A);
        Seed[2] = -SinHalfPi(std::min(Q, Pi - Q));
        Seed[3] = SinHalfPi(Pi / 2 - Q);
        if constexpr (Window) {
            Seed[4] = SinHalfPi(B);
            Seed[5] = SinHalfPi(Pi / 2 - B);
        }
    }
}

// Reads 4 consecutive taps' worth of source values (mono) or 2 x 4 (stereo).
template <typename T>
inline __m128 Load4(const T* P)
{
    if constexpr (std::is_same_v<T, float>) {
        return _mm_loadu_ps(P);
    } else {
        const __m128i V = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(P));
        return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(V, V), 16));
    }
}

template <typename T>
inline void Load8(const T* P, __m128& Lo, __m128& Hi)
{
    if constexpr (std::is_same_v<T, float>) {
        Lo = _mm_loadu_ps(P);
        Hi = _mm_loadu_ps(P + 4);
    } else {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        Lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(V, V), 16));
        Hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(V, V), 16));
    }
}

inline float HorizontalSum(__m128 V)
{
    const __m128 Swapped = _mm_shuffle_ps(V, V, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 Pairs = _mm_add_ps(V, Swapped);
    return _mm_cvtss_f32(_mm_add_ss(Pairs, _mm_movehl_ps(Pairs, Pairs)));
}

// The tap for distance d: sin(w d) / (pi d) x (0.36 + c + 0.64 c^2), c = cos(pi d / N); the
// 1/pi and the kernel's 0.5 are applied to the sum.
template <typename T, int C>
void Sinc(TIPKernelState* R, float* Out, int32_t Length)
{
    SincSeeds(R, Length);
    const int32_t N = R->FIPNumPoints;
    const int32_t Taps = 2 * N;
    const int32_t VectorTaps = Taps & ~3;
    const float Scale = static_cast<float>((std::is_same_v<T, float> ? 0.5 : 0.5 / 32768) / Pi);
    const __m128 K036 = _mm_set1_ps(0.36f), K064 = _mm_set1_ps(0.64f), One = _mm_set1_ps(1.0f);
    const __m128 Four = _mm_set1_ps(4.0f);
    const __m128 FirstJ = _mm_setr_ps(float(1 - N), float(2 - N), float(3 - N), float(4 - N));

    for (int32_t I = 0; I < Length; ++I) {
        const double* S = R->IPBuffer.Temp + SeedsPerFrame * I;
        const float P = static_cast<float>(R->IPBuffer.Pos[I]);
        const __m128 Pv = _mm_set1_ps(P);
        // Seed sets per group of four taps: all left (j <= 0), all right, or split at j = 1.
        const float Split = float(N & 3);
        __m128 SinSeed[3], CosSeed[3];
        SinSeed[0] = _mm_set1_ps(float(S[0]));
        CosSeed[0] = _mm_set1_ps(float(S[1]));
        SinSeed[1] = _mm_set1_ps(float(S[2]));
        CosSeed[1] = _mm_set1_ps(float(S[3]));
        const __m128 Right = _mm_cmpge_ps(_mm_setr_ps(0, 1, 2, 3), _mm_set1_ps(Split));
        SinSeed[2] = _mm_or_ps(_mm_and_ps(Right, SinSeed[1]), _mm_andnot_ps(Right, SinSeed[0]));
        CosSeed[2] = _mm_or_ps(_mm_and_ps(Right, CosSeed[1]), _mm_andnot_ps(Right, CosSeed[0]));
        const __m128 SinNP = _mm_set1_ps(float(S[4])), CosNP = _mm_set1_ps(float(S[5]));
        const T* X = FrameAt<T>(R, I) - (N - 1) * C;

        auto TapsAt = [&](int32_t K, __m128 J) {
            const int Set = K + 3 < N ? 0 : (K >= N ? 1 : 2);
            const __m128 D = _mm_sub_ps(Pv, J);
            const __m128 SinWD = _mm_sub_ps(_mm_mul_ps(SinSeed[Set], _mm_load_ps(R->TapCosW + K)),
                                            _mm_mul_ps(CosSeed[Set], _mm_load_ps(R->TapSinW + K)));
            const __m128 Cw = _mm_add_ps(_mm_mul_ps(CosNP, _mm_load_ps(R->TapCosN + K)),
                                         _mm_mul_ps(SinNP, _mm_load_ps(R->TapSinN + K)));
            const __m128 Window = _mm_add_ps(K036, _mm_mul_ps(Cw, _mm_add_ps(One, _mm_mul_ps(K064, Cw))));
            return _mm_div_ps(_mm_mul_ps(SinWD, Window), D);
        };

        __m128 Acc0 = _mm_setzero_ps(), Acc1 = _mm_setzero_ps();
        __m128 J = FirstJ;
        for (int32_t K = 0; K < VectorTaps; K += 4, J = _mm_add_ps(J, Four)) {
            const __m128 H = TapsAt(K, J);
            if constexpr (C == 1) {
                Acc0 = _mm_add_ps(Acc0, _mm_mul_ps(H, Load4(X + K)));
            } else {
                __m128 Lo, Hi;
                Load8(X + 2 * K, Lo, Hi);
                Acc0 = _mm_add_ps(Acc0, _mm_mul_ps(_mm_unpacklo_ps(H, H), Lo));
                Acc1 = _mm_add_ps(Acc1, _mm_mul_ps(_mm_unpackhi_ps(H, H), Hi));
            }
        }
        // An odd N leaves two right-hand taps; the tables hold them, the source has no frames beyond.
        float TailL = 0, TailR = 0;
        for (int32_t K = VectorTaps; K < Taps; ++K) {
            const float D = P - float(K - (N - 1));
            const float SinWD = float(S[2]) * R->TapCosW[K] - float(S[3]) * R->TapSinW[K];
            const float Cw = float(S[5]) * R->TapCosN[K] + float(S[4]) * R->TapSinN[K];
            const float H = SinWD * (0.36f + Cw * (1.0f + 0.64f * Cw)) / D;
            TailL += H * float(X[K * C]);
            if constexpr (C == 2)
                TailR += H * float(X[K * C + 1]);
        }

        if constexpr (C == 1) {
            Out[I] = (HorizontalSum(Acc0) + TailL) * Scale;
        } else {
            const __m128 Acc = _mm_add_ps(Acc0, Acc1);
            const __m128 LR = _mm_add_ps(Acc, _mm_movehl_ps(Acc, Acc));
            alignas(16) float Sum[4];
            _mm_store_ps(Sum, LR);
            Out[2 * I] = (Sum[0] + TailL) * Scale;
            Out[2 * I + 1] = (Sum[1] + TailR) * Scale;
        }
    }
}

// The same kernel eight taps at a time with fused multiply-adds, for counts divisible by 4 on
// processors that have them (chosen once at unit start).
#define VN_AVX2 __attribute__((target("avx2,fma")))

template <typename T>
VN_AVX2 inline __m256 Load8x(const T* P)
{
    if constexpr (std::is_same_v<T, float>)
        return _mm256_loadu_ps(P);
    else
        return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P))));
}

// Weight of pair J's sum (odd K: difference) in coefficients K, K + 2, K + 4, in Tm squared,
// with the 16-bit scale folded in (a power of two, so exactly).
template <int K, int J>
__attribute__((target("avx2,fma"), always_inline)) inline __m256 HermitePairWeight(__m256 Tm2)
{
    constexpr float W0 = HermiteWeights[K][J] * Scale16, W2 = HermiteWeights[K + 2][J] * Scale16;
    constexpr float W4 = HermiteWeights[K + 4][J] * Scale16;
    return _mm256_fmadd_ps(_mm256_fmadd_ps(_mm256_set1_ps(W4), Tm2, _mm256_set1_ps(W2)), Tm2, _mm256_set1_ps(W0));
}

// The even (K = 0, from the pairs' sums) or odd (K = 1, differences) part of the polynomial,
// over Tm's even powers. The sums and differences come exact from 16-bit multiply-adds.
template <int K>
__attribute__((target("avx2,fma"), always_inline)) inline __m256 HermitePart(const __m256i* Pairs, __m256 Tm2)
{
    const __m256i Signs = K == 0 ? _mm256_set1_epi16(1) : _mm256_set1_epi32(int32_t(0xFFFF0001));
    const auto Term = [](__m256i Pair, __m256i Signs) __attribute__((target("avx2"))) {
        return _mm256_cvtepi32_ps(_mm256_madd_epi16(Pair, Signs));
    };
    const __m256 Sum = _mm256_mul_ps(Term(Pairs[0], Signs), HermitePairWeight<K, 0>(Tm2));
    return _mm256_fmadd_ps(Term(Pairs[2], Signs), HermitePairWeight<K, 2>(Tm2),
                           _mm256_fmadd_ps(Term(Pairs[1], Signs), HermitePairWeight<K, 1>(Tm2), Sum));
}

// Eight frames from their neighbourhoods (x-2 .. x3 in the low 96 bits of each half; frames
// K and K + 4 in Rows[K]) and their fractions less a half: the polynomial split into its even
// and odd parts, within a rounding or two of HermitePoly.
__attribute__((target("avx2,fma"), always_inline)) inline __m256 HermiteEight16(const __m256i* Rows, __m256 Tm)
{
    // Each frame's (x-2, x3), (x-1, x2), (x0, x1) as 32-bit pairs, then each pair of the four
    // frames of a lane side by side.
    const __m256i Order = _mm256_setr_epi8(0, 1, 10, 11, 2, 3, 8, 9, 4, 5, 6, 7, -1, -1, -1, -1,
                                           0, 1, 10, 11, 2, 3, 8, 9, 4, 5, 6, 7, -1, -1, -1, -1);
    const __m256i R0 = _mm256_shuffle_epi8(Rows[0], Order), R1 = _mm256_shuffle_epi8(Rows[1], Order);
    const __m256i R2 = _mm256_shuffle_epi8(Rows[2], Order), R3 = _mm256_shuffle_epi8(Rows[3], Order);
    const __m256i T0 = _mm256_unpacklo_epi32(R0, R1), T1 = _mm256_unpacklo_epi32(R2, R3);
    const __m256i T2 = _mm256_unpackhi_epi32(R0, R1), T3 = _mm256_unpackhi_epi32(R2, R3);
    const __m256i Pairs[3] = {_mm256_unpacklo_epi64(T0, T1), _mm256_unpackhi_epi64(T0, T1),
                              _mm256_unpacklo_epi64(T2, T3)};
    const __m256 Tm2 = _mm256_mul_ps(Tm, Tm);
    return _mm256_fmadd_ps(HermitePart<1>(Pairs, Tm2), Tm, HermitePart<0>(Pairs, Tm2));
}

// Mono 16-bit frames eight at a time: frames I .. I+3 in the low lane, I+4 .. I+7 in the high
// one; the frames left over take the scalar path.
__attribute__((target("avx2,fma"))) void Hermite16IM_AVX2(TIPKernelState* R, float* Out, int32_t Length)
{
    const int32_t Vector = Length & ~7;
    const __m256 Half = _mm256_set1_ps(0.5f);
    for (int32_t I = 0; I < Vector; I += 8) {
        __m256i Rows[4];
        for (int32_t K = 0; K < 4; ++K)
            Rows[K] = _mm256_set_m128i(HermiteNeighbours16(R, I + 4 + K), HermiteNeighbours16(R, I + K));
        const double* P = R->IPBuffer.Pos + I;
        const __m256 Pos = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_loadu_pd(P + 4)), _mm256_cvtpd_ps(_mm256_loadu_pd(P)));
        _mm256_storeu_ps(Out + I, HermiteEight16(Rows, Pos - Half));
    }
    HermiteFrames<int16_t, 1>(R, Out, Vector, Length);
}

// x-2 .. x5 about frames Lo and Hi, in the low and high halves.
__attribute__((target("avx2"), always_inline)) inline __m256i NeighbourPair16(const int16_t* X, int32_t Lo, int32_t Hi)
{
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(X + Hi - 2),
                               reinterpret_cast<const __m128i*>(X + Lo - 2));
}

// The same from positions Start + i x Step, split as SplitPositions splits them; every frame's
// x-2 .. x5 lie in the data, so each neighbourhood is one 16-byte load.
__attribute__((target("avx2,fma"))) int32_t Hermite16IMStepped_AVX2(const void* Data, float* Out, int32_t Length,
                                                                     double Start, double Step)
{
    const int16_t* X = static_cast<const int16_t*>(Data);
    const int32_t Vector = Length & ~7;
    const __m256 Half = _mm256_set1_ps(0.5f);
    const __m256d StartV = _mm256_set1_pd(Start), StepV = _mm256_set1_pd(Step), Eight = _mm256_set1_pd(8);
    __m256d IndexLo = _mm256_setr_pd(0, 1, 2, 3), IndexHi = _mm256_setr_pd(4, 5, 6, 7);
    for (int32_t I = 0; I < Vector; I += 8) {
        const __m256d Lo = _mm256_add_pd(StartV, _mm256_mul_pd(IndexLo, StepV));
        const __m256d Hi = _mm256_add_pd(StartV, _mm256_mul_pd(IndexHi, StepV));
        const __m128i LLo = _mm256_cvttpd_epi32(Lo), LHi = _mm256_cvttpd_epi32(Hi);
        const __m256 Pos = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sub_pd(Hi, _mm256_cvtepi32_pd(LHi))),
                                           _mm256_cvtpd_ps(_mm256_sub_pd(Lo, _mm256_cvtepi32_pd(LLo))));
        alignas(32) int32_t L[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(L), LLo);
        _mm_store_si128(reinterpret_cast<__m128i*>(L + 4), LHi);
        const __m256i Rows[4] = {NeighbourPair16(X, L[0], L[4]), NeighbourPair16(X, L[1], L[5]),
                                 NeighbourPair16(X, L[2], L[6]), NeighbourPair16(X, L[3], L[7])};
        _mm256_storeu_ps(Out + I, HermiteEight16(Rows, Pos - Half));
        IndexLo = _mm256_add_pd(IndexLo, Eight);
        IndexHi = _mm256_add_pd(IndexHi, Eight);
    }
    return Vector;
}

// sin(X) for |X| <= pi/2 in single precision, Taylor series to X^13 (error below 1e-9).
VN_AVX2 inline __m256 SinHalfPi8(__m256 X)
{
    const __m256 X2 = _mm256_mul_ps(X, X);
    __m256 S = _mm256_set1_ps(1.0f / 6227020800.0f);                          // 1/13!
    S = _mm256_fmadd_ps(S, X2, _mm256_set1_ps(-1.0f / 39916800.0f));
    S = _mm256_fmadd_ps(S, X2, _mm256_set1_ps(1.0f / 362880.0f));
    S = _mm256_fmadd_ps(S, X2, _mm256_set1_ps(-1.0f / 5040.0f));
    S = _mm256_fmadd_ps(S, X2, _mm256_set1_ps(1.0f / 120.0f));
    S = _mm256_fmadd_ps(S, X2, _mm256_set1_ps(-1.0f / 6.0f));
    return _mm256_fmadd_ps(_mm256_mul_ps(X, X2), S, X);
}

// Eight frames' places in the shared tables, worked out side by side before their taps.
struct TTableBatch {
    alignas(32) int32_t RowOffset[8];  // the first row's index times the taps
    alignas(32) float Weight[8];       // weight of the next row
    alignas(32) float P[8];            // the fraction
    alignas(32) float Seeds[4][8];     // with a cut-off: sin and cos of w p and of w (p - 1)
    alignas(32) float Inverse[2][8];   // with a cut-off: 1 / p and 1 / (p - 1)
};

// Frames First .. First + Count - 1 (Count <= 8). With Cut the fraction is clamped as the
// evaluated kernel clamps it, as the nearest taps divide by their distances, and the seeds are
// made in single precision, which the table's own rounding leaves room for.
template <bool Cut>
__attribute__((target("avx2,fma"), always_inline)) inline void
FillTableBatch(const TIPKernelState* R, int32_t First, int32_t Count, int32_t Taps, TTableBatch& B)
{
    alignas(32) double Padded[8] = {};
    const double* Pos = R->IPBuffer.Pos + First;
    if (Count < 8)
        Pos = static_cast<const double*>(std::memcpy(Padded, Pos, sizeof(double) * Count));
    __m256 P = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_loadu_pd(Pos + 4)), _mm256_cvtpd_ps(_mm256_loadu_pd(Pos)));
    const __m256 Low = _mm256_set1_ps(Cut ? 1e-25f : 0.0f), High = _mm256_set1_ps(0x1.fffffep-1f);
    P = _mm256_min_ps(_mm256_max_ps(P, Low), High);
    const __m256 At = _mm256_mul_ps(P, _mm256_set1_ps(float(SincTablePhases)));
    const __m256i Row = _mm256_min_epi32(_mm256_cvttps_epi32(At), _mm256_set1_epi32(SincTablePhases - 1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(B.RowOffset), _mm256_mullo_epi32(Row, _mm256_set1_epi32(Taps)));
    _mm256_store_ps(B.Weight, _mm256_sub_ps(At, _mm256_cvtepi32_ps(Row)));
    _mm256_store_ps(B.P, P);
    if constexpr (Cut) {
        const __m256 W = _mm256_set1_ps(float(R->k_fcpi));
        const __m256 Pi8 = _mm256_set1_ps(float(Pi)), HalfPi = _mm256_set1_ps(float(Pi / 2));
        const __m256 A = _mm256_mul_ps(W, P), Q = _mm256_mul_ps(W, _mm256_sub_ps(_mm256_set1_ps(1.0f), P));
        _mm256_store_ps(B.Seeds[0], SinHalfPi8(_mm256_min_ps(A, _mm256_sub_ps(Pi8, A))));
        _mm256_store_ps(B.Seeds[1], SinHalfPi8(_mm256_sub_ps(HalfPi, A)));
        const __m256 SinQ = SinHalfPi8(_mm256_min_ps(Q, _mm256_sub_ps(Pi8, Q)));
        _mm256_store_ps(B.Seeds[2], _mm256_sub_ps(_mm256_setzero_ps(), SinQ));
        _mm256_store_ps(B.Seeds[3], SinHalfPi8(_mm256_sub_ps(HalfPi, Q)));
        const __m256 One = _mm256_set1_ps(1.0f);
        _mm256_store_ps(B.Inverse[0], _mm256_div_ps(One, P));
        _mm256_store_ps(B.Inverse[1], _mm256_div_ps(One, _mm256_sub_ps(P, One)));
    }
}

// The two rows of a table around frame B of the batch, and the weight of the second.
struct TFrameRows {
    const float* First;
    const float* Next;
    __m256 Weight;
};

VN_AVX2 inline TFrameRows RowsOf(const float* Table, int32_t Taps, const TTableBatch& Batch, int32_t B)
{
    const float* First = Table + Batch.RowOffset[B];
    return {First, First + Taps, _mm256_set1_ps(Batch.Weight[B])};
}

// Horizontal sums of a frame's accumulator: the mono sum, or left and right from interleaved lanes.
template <int C>
VN_AVX2 inline void StoreFrame(__m256 Acc, float Scale, float* Out)
{
    const __m128 Half = _mm_add_ps(_mm256_castps256_ps128(Acc), _mm256_extractf128_ps(Acc, 1));
    const __m128 Pairs = _mm_add_ps(Half, _mm_movehl_ps(Half, Half));
    if constexpr (C == 1) {
        Out[0] = _mm_cvtss_f32(_mm_add_ss(Pairs, _mm_shuffle_ps(Pairs, Pairs, 1))) * Scale;
    } else {
        Out[0] = _mm_cvtss_f32(Pairs) * Scale;
        Out[1] = _mm_cvtss_f32(_mm_shuffle_ps(Pairs, Pairs, 1)) * Scale;
    }
}

// Coefficients of eight taps against their source values: mono directly, stereo with each
// coefficient doubled for the left and right value of its frame.
template <typename T, int C>
VN_AVX2 inline void AddTaps(__m256 H, const T* X, __m256& Acc0, __m256& Acc1)
{
    if constexpr (C == 1) {
        Acc0 = _mm256_fmadd_ps(H, Load8x(X), Acc0);
    } else {
        const __m256i First = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
        const __m256i Second = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
        Acc0 = _mm256_fmadd_ps(_mm256_permutevar8x32_ps(H, First), Load8x(X), Acc0);
        Acc1 = _mm256_fmadd_ps(_mm256_permutevar8x32_ps(H, Second), Load8x(X + 8), Acc1);
    }
}

// sin w (p - j) for a frame's taps, eight at a time, from its seeds: the left taps (j <= 0) from
// w p, the right ones from w (p - 1); the group holding j = 1 (tap N) takes the right-hand seeds
// from that lane on.
struct TTapSines {
    __m256 SinL, CosL, SinR, CosR, SinSplit, CosSplit;
    int32_t N, SplitGroup;

    VN_AVX2 static __m256 RightLanes(int32_t N)
    {
        const __m256 Lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
        return _mm256_cmp_ps(Lanes, _mm256_set1_ps(float(N - (N & ~7))), _CMP_GE_OQ);
    }
    // sin and cos of w p and of w (p - 1).
    VN_AVX2 TTapSines(float SinLeft, float CosLeft, float SinRight, float CosRight, int32_t N, __m256 Right)
        : SinL(_mm256_set1_ps(SinLeft)), CosL(_mm256_set1_ps(CosLeft)), SinR(_mm256_set1_ps(SinRight)),
          CosR(_mm256_set1_ps(CosRight)),
          SinSplit(_mm256_blendv_ps(SinL, SinR, Right)), CosSplit(_mm256_blendv_ps(CosL, CosR, Right)), N(N),
          SplitGroup(N & ~7)
    {
    }
    __attribute__((target("avx2,fma"), always_inline)) __m256 At(const TIPKernelState* R, int32_t K) const
    {
        const bool Left = K + 7 < N, Split = K == SplitGroup && !Left;
        const __m256 SinSeed = Split ? SinSplit : (Left ? SinL : SinR);
        const __m256 CosSeed = Split ? CosSplit : (Left ? CosL : CosR);
        return _mm256_fmsub_ps(SinSeed, _mm256_loadu_ps(R->TapCosW + K),
                               _mm256_mul_ps(CosSeed, _mm256_loadu_ps(R->TapSinW + K)));
    }
};

template <typename T, int C>
VN_AVX2 void SincAvx2(TIPKernelState* R, float* Out, int32_t Length)
{
    SincSeeds(R, Length);
    const int32_t N = R->FIPNumPoints;
    const int32_t Taps = 2 * N;
    const float Scale = static_cast<float>((std::is_same_v<T, float> ? 0.5 : 0.5 / 32768) / Pi);
    const __m256 K036 = _mm256_set1_ps(0.36f), K064 = _mm256_set1_ps(0.64f), One = _mm256_set1_ps(1.0f);
    const __m256 Eight = _mm256_set1_ps(8.0f);
    const __m256 FirstJ = _mm256_setr_ps(1 - N, 2 - N, 3 - N, 4 - N, 5 - N, 6 - N, 7 - N, 8 - N);
    const __m256 Right = TTapSines::RightLanes(N);

    for (int32_t I = 0; I < Length; ++I) {
        const double* S = R->IPBuffer.Temp + SeedsPerFrame * I;
        const TTapSines Sines{float(S[0]), float(S[1]), float(S[2]), float(S[3]), N, Right};
        const __m256 Pv = _mm256_set1_ps(static_cast<float>(R->IPBuffer.Pos[I]));
        const __m256 SinNP = _mm256_set1_ps(float(S[4])), CosNP = _mm256_set1_ps(float(S[5]));
        const T* X = FrameAt<T>(R, I) - (N - 1) * C;

        __m256 Acc0 = _mm256_setzero_ps(), Acc1 = _mm256_setzero_ps();
        __m256 J = FirstJ;
        for (int32_t K = 0; K < Taps; K += 8, J = _mm256_add_ps(J, Eight)) {
            const __m256 D = _mm256_sub_ps(Pv, J);
            const __m256 Cw = _mm256_fmadd_ps(CosNP, _mm256_loadu_ps(R->TapCosN + K),
                                              _mm256_mul_ps(SinNP, _mm256_loadu_ps(R->TapSinN + K)));
            const __m256 Window = _mm256_fmadd_ps(Cw, _mm256_fmadd_ps(K064, Cw, One), K036);
            AddTaps<T, C>(_mm256_div_ps(_mm256_mul_ps(Sines.At(R, K), Window), D), X + C * K, Acc0, Acc1);
        }
        StoreFrame<C>(_mm256_add_ps(Acc0, Acc1), Scale, Out + C * I);
    }
}

// The full band (w = pi) read from the table: the taps of the two rows around each position,
// blended by its weight. Mono blends the two rows' sums, which is the same and cheaper.
template <typename T, int C, int32_t FixedN>
VN_AVX2 void FullBandSincAvx2(TIPKernelState* R, float* Out, int32_t Length)
{
    const int32_t N = FixedN ? FixedN : R->FIPNumPoints, Taps = 2 * N;
    const float Scale = std::is_same_v<T, float> ? 1.0f : Scale16;
    TTableBatch Batch;
    for (int32_t First = 0; First < Length; First += 8) {
        const int32_t Count = std::min(8, Length - First);
        FillTableBatch<false>(R, First, Count, Taps, Batch);
        for (int32_t B = 0; B < Count; ++B) {
            const int32_t I = First + B;
            const TFrameRows Rows = RowsOf(R->Tables.FullBand, Taps, Batch, B);
            const T* X = FrameAt<T>(R, I) - (N - 1) * C;
            __m256 Acc0 = _mm256_setzero_ps(), Acc1 = _mm256_setzero_ps();
            for (int32_t K = 0; K < Taps; K += 8) {
                const __m256 A = _mm256_load_ps(Rows.First + K), Next = _mm256_load_ps(Rows.Next + K);
                if constexpr (C == 1) {
                    const __m256 V = Load8x(X + K);
                    Acc0 = _mm256_fmadd_ps(A, V, Acc0);
                    Acc1 = _mm256_fmadd_ps(Next, V, Acc1);
                } else {
                    AddTaps<T, C>(_mm256_fmadd_ps(Rows.Weight, _mm256_sub_ps(Next, A), A), X + 2 * K, Acc0, Acc1);
                }
            }
            const __m256 Acc = C == 1 ? _mm256_fmadd_ps(Rows.Weight, _mm256_sub_ps(Acc1, Acc0), Acc0)
                                      : _mm256_add_ps(Acc0, Acc1);
            StoreFrame<C>(Acc, Scale, Out + C * I);
        }
    }
}

// Any cut-off: the sine of each tap distance from the seeds (as the evaluated kernel does), times
// the window over the distance blended from the table; the two taps nearest the position take
// their distance's inverse here.
template <typename T, int C, int32_t FixedN>
VN_AVX2 void CutSincAvx2(TIPKernelState* R, float* Out, int32_t Length)
{
    const int32_t N = FixedN ? FixedN : R->FIPNumPoints, Taps = 2 * N;
    const float Scale = std::is_same_v<T, float> ? 1.0f : Scale16;
    const __m256 One = _mm256_set1_ps(1.0f);
    const __m256 Right = TTapSines::RightLanes(N);
    // The lanes of taps j = 0 (k = N - 1) and j = 1 (k = N) in their groups.
    const int32_t NearFrom = (N - 1) & ~7, NearTo = N & ~7;
    const __m256 Lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const auto LaneOf = [&](int32_t K, int32_t Group) __attribute__((target("avx2"))) {
        return _mm256_cmp_ps(Lanes, _mm256_set1_ps(float(K - Group)), _CMP_EQ_OQ);
    };
    const __m256 AtZero = LaneOf(N - 1, NearFrom), AtOne = LaneOf(N, NearTo);
    TTableBatch Batch;
    for (int32_t First = 0; First < Length; First += 8) {
        const int32_t Count = std::min(8, Length - First);
        FillTableBatch<true>(R, First, Count, Taps, Batch);
        for (int32_t B = 0; B < Count; ++B) {
            const int32_t I = First + B;
            const TTapSines Sines{Batch.Seeds[0][B], Batch.Seeds[1][B], Batch.Seeds[2][B], Batch.Seeds[3][B], N, Right};
            const TFrameRows Rows = RowsOf(R->Tables.Windowed, Taps, Batch, B);
            const __m256 InverseP = _mm256_set1_ps(Batch.Inverse[0][B]);
            const __m256 InverseP1 = _mm256_set1_ps(Batch.Inverse[1][B]);
            const T* X = FrameAt<T>(R, I) - (N - 1) * C;
            __m256 Acc0 = _mm256_setzero_ps(), Acc1 = _mm256_setzero_ps();
            for (int32_t K = 0; K < Taps; K += 8) {
                const __m256 A = _mm256_load_ps(Rows.First + K), Next = _mm256_load_ps(Rows.Next + K);
                __m256 H = _mm256_mul_ps(Sines.At(R, K), _mm256_fmadd_ps(Rows.Weight, _mm256_sub_ps(Next, A), A));
                if (K == NearFrom || K == NearTo) {
                    __m256 Inverse = K == NearFrom ? _mm256_blendv_ps(One, InverseP, AtZero) : One;
                    if (K == NearTo)
                        Inverse = _mm256_blendv_ps(Inverse, InverseP1, AtOne);
                    H = _mm256_mul_ps(H, Inverse);
                }
                AddTaps<T, C>(H, X + C * K, Acc0, Acc1);
            }
            StoreFrame<C>(_mm256_add_ps(Acc0, Acc1), Scale, Out + C * I);
        }
    }
}

template <typename T, int C>
void SincDispatch(TIPKernelState* R, float* Out, int32_t Length)
{
    // The default width has copies of its own, whose tap loops the compiler unrolls.
    const bool DefaultWidth = R->FIPNumPoints == 12;
    if (R->Tables.FullBand && R->k_fcpi == Pi)
        (DefaultWidth ? FullBandSincAvx2<T, C, 12> : FullBandSincAvx2<T, C, 0>)(R, Out, Length);
    else if (R->Tables.Windowed)
        (DefaultWidth ? CutSincAvx2<T, C, 12> : CutSincAvx2<T, C, 0>)(R, Out, Length);
    else if (ProcessorHasAVX2FMA && (R->FIPNumPoints & 3) == 0)
        SincAvx2<T, C>(R, Out, Length);
    else
        Sinc<T, C>(R, Out, Length);
}

// cos and sin of Theta x j for j = First .. First + Count - 1 (First <= 0), by rotation in double
// precision outward from j = 0, whose entry is exact: at a tap distance near zero the sine
// rests on it alone.
void FillRotation(float* Cos, float* Sin, double Theta, int32_t First, int32_t Count)
{
    const double Cs = std::cos(Theta), Sn = std::sin(Theta);
    for (const double Dir : {1.0, -1.0}) {
        double C = 1, S = 0;
        for (int32_t K = -First; K >= 0 && K < Count; K += int32_t(Dir)) {
            Cos[K] = static_cast<float>(C);
            Sin[K] = static_cast<float>(S);
            const double NextC = C * Cs - Dir * S * Sn;
            S = S * Cs + Dir * C * Sn;
            C = NextC;
        }
    }
}

constexpr TIPProc IPProcs[18] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    IPLinear_16IM, IPLinear_32FM, IPLinear_16IS, IPLinear_32FS,
    IPHermite_16IM, IPHermite_32FM, IPHermite_16IS, IPHermite_32FS,
    IPSinc_16IM, IPSinc_32FM, IPSinc_16IS, IPSinc_32FS,
};

} // namespace

void TIPKernelState::SetSincConstants(int32_t N, double W)
{
    N = std::clamp(N, 1, MaxIPNumPoints);
    const bool NewN = N != FIPNumPoints || SincDiv == 0;
    const bool NewW = W != k_fcpi;
    FIPNumPoints = N;
    if (NewN) {
        SincDiv = Pi / N;
        CosCB = 2 * std::cos(SincDiv);
        FillRotation(TapCosN, TapSinN, SincDiv, 1 - N, 2 * N);
    }
    if (NewW) {
        k_fcpi = W;
        SinCB = W == Pi ? -2.0 : 2 * std::cos(W);
    }
    if (NewN || NewW) {
        // Right taps hold w (j - 1) (j = 1 .. N), left taps w j (j = -(N-1) .. 0): the right
        // ones mirrored with the sine negated, as the rotation would give them.
        FillRotation(TapCosW + N, TapSinW + N, W, 0, N);
        for (int32_t K = 0; K < N; ++K) {
            TapCosW[K] = TapCosW[2 * N - 1 - K];
            TapSinW[K] = -TapSinW[2 * N - 1 - K];
        }
    }
    if (ProcessorHasAVX2FMA && (NewN || !Tables.FullBand)) {
        PrepareSincTables(N);
        Tables = SincTablesFor(N);
    }
}

void IPLinear_16IM(TIPKernelState* R, float* D, int32_t L) { Linear<int16_t, 1>(R, D, L); }
void IPLinear_32FM(TIPKernelState* R, float* D, int32_t L) { Linear<float, 1>(R, D, L); }
void IPLinear_16IS(TIPKernelState* R, float* D, int32_t L) { Linear<int16_t, 2>(R, D, L); }
void IPLinear_32FS(TIPKernelState* R, float* D, int32_t L) { Linear<float, 2>(R, D, L); }
void IPHermite_16IM(TIPKernelState* R, float* D, int32_t L) { (ProcessorHasAVX2FMA ? Hermite16IM_AVX2 : Hermite16IM_SSE2)(R, D, L); }
void IPHermite_32FM(TIPKernelState* R, float* D, int32_t L) { Hermite<float, 1>(R, D, L); }
void IPHermite_16IS(TIPKernelState* R, float* D, int32_t L) { Hermite<int16_t, 2>(R, D, L); }
void IPHermite_32FS(TIPKernelState* R, float* D, int32_t L) { Hermite<float, 2>(R, D, L); }
void IPSinc_16IM(TIPKernelState* R, float* D, int32_t L) { SincDispatch<int16_t, 1>(R, D, L); }
void IPSinc_32FM(TIPKernelState* R, float* D, int32_t L) { SincDispatch<float, 1>(R, D, L); }
void IPSinc_16IS(TIPKernelState* R, float* D, int32_t L) { SincDispatch<int16_t, 2>(R, D, L); }
void IPSinc_32FS(TIPKernelState* R, float* D, int32_t L) { SincDispatch<float, 2>(R, D, L); }

TIPSteppedProc GetSteppedIPProc(int32_t Kind, int32_t NumChans, int32_t Format)
{
    return ProcessorHasAVX2FMA && Kind == IPKind_Hermite && NumChans == 1 && Format == 0 ? Hermite16IMStepped_AVX2 : nullptr;
}

TIPProc GetIPProc(int32_t Kind, int32_t NumChans, int32_t Format)
{
    if (Kind < IPKind_Linear || Kind > IPKind_Sinc || NumChans < 1 || NumChans > 2 || Format < 0 || Format > 1)
        return nullptr;
    return IPProcs[Kind * 4 + NumChans * 2 + Format];
}
