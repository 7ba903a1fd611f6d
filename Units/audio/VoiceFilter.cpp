#include "Units/audio/VoiceFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <immintrin.h>

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/CPUFeatures.h"

double IIR_OmegaPerHz = 2 * std::numbers::pi / 44100.0;
double IIR_MaxCutoffHz = 44100.0 / 2 - 50;

namespace {

constexpr float NearSilenceLevel = 1.0f / 16777216.0f; // 2^-24

void FlushState(float* Values, int32_t Count)
{
    for (int32_t I = 0; I < Count; ++I)
        if (std::fabs(Values[I]) < NearSilenceLevel)
            Values[I] = 0.0f;
}

// 44100 / mixing rate: the set-ups keep the same cut-off in Hz at every rate.
double RateScale() { return double(MixRateScale); }

} // namespace

void IIR_SetVoiceRate(double Rate)
{
    IIR_OmegaPerHz = 2 * std::numbers::pi / Rate;
    IIR_MaxCutoffHz = Rate / 2 - 50;
}

void IIR_Design(TIIRParams& P, double /*A*/, double Alpha, double /*SinW*/, double CosW)
{
    double b0, b1, b2;
    switch (P.FType) {
    case IIR_LowPass:
        b0 = (1 - CosW) / 2; b1 = 1 - CosW; b2 = b0;
        break;
    case IIR_BandPass:
        b0 = Alpha; b1 = 0; b2 = -Alpha;
        break;
    case IIR_HighPass:
        b0 = (1 + CosW) / 2; b1 = -(1 + CosW); b2 = b0;
        break;
    case IIR_BandStop:
        b0 = 1; b1 = -2 * CosW; b2 = 1;
        break;
    default:
        return;
    }
    const double A0 = 1 + Alpha;
    P.b0 = float(b0 / A0);
    P.b1 = float(b1 / A0);
    P.b2 = float(b2 / A0);
    P.a1 = float(-2 * CosW / A0);
    P.a2 = float((1 - Alpha) / A0);
}

void IIR_SetupBiquad(TIIRParams& P, float Cutoff, float Resonance)
{
    const double K = RateScale();
    const float Freq = float(std::clamp(((std::pow(51.0, double(Cutoff)) - 1) * 0.0596 + 0.02) * K, K * 0.02, 3.0));
    const float Q = Resonance <= 0 ? 0.1f
                                   : float((std::pow(51.0, 0.625 * std::min(double(Resonance), 1.0)) - 1) * 0.4 + 0.1);
    // Dummy remembers the kind the coefficients were designed for.
    if (Freq == P.Freq && Q == P.Q && P.Dummy == P.FType)
        return;
    P.Freq = Freq;
    P.Q = Q;
    P.Dummy = P.FType;
    const double SinW = std::sin(double(Freq)), CosW = std::cos(double(Freq));
    IIR_Design(P, 0.0, SinW / (2 * double(Q)), SinW, CosW);
}

void IIR_SetupFastLP(TIIRParams& P, float Cutoff, float Resonance)
{
    const double K = RateScale();
    if (Cutoff <= 0)
        P.Freq = 0.0f;
    else if (Cutoff >= 1)
        P.Freq = 1.0f;
    else
        P.Freq = float(std::min(1.0, double(float((std::pow(601.0, double(Cutoff)) - 1) / 600)) * K));
    if (Resonance <= 0)
        P.Q = 0.0f;
    else {
        const float Exponent = float(1 - 0.625 * std::min(double(Resonance), 1.0));
        P.Q = float(1 - double(float((std::pow(601.0, double(Exponent)) - 1) / 600)));
    }
}

void IIR_SetupSVF(TIIRParams& P, float Cutoff, float Resonance)
{
    const double K = RateScale();
    P.Freq = Cutoff <= 0 ? 0.0f : float(std::min(1.0, double(float(std::pow(26.0, double(Cutoff)) - 1)) * 0.04 * K));
    if (Resonance <= 0)
        P.Q = 1.0f;
    else if (Resonance >= 1)
        P.Q = 0.2f;
    else
        P.Q = float(1 - 0.8 * double(Resonance));
}

namespace {

// The same filter eight frames at a time (AVX2 with fused multiply-adds), one channel per pass.
// Over a group of eight, y[k] = G[k] + P[k] y[-1] + Q[k] y[-2]: G is the group's response from
// rest to its inputs x[-2] .. x[7], P and Q carry the state in. G needs no earlier output, so
// only two fused multiply-adds a group wait on the one before; its inputs are broadcast from
// memory, which leaves the shuffle unit alone.
#define VN_AVX2_FMA __attribute__((target("avx2,fma")))

struct TBiquadGroup {
    __m256d A[6];               // x[j]'s weight in G[0 .. 3], j = -2 .. 3
    __m256d B[10];              // x[j]'s weight in G[4 .. 7], j = -2 .. 7
    __m256d P[2], Q[2];         // y[k] from y[-1] and y[-2], k = 0 .. 7
};

// With h the response from rest to an impulse (h[0] = 1), P[k] = h[k + 1] and Q[k] = -a2 h[k].
// The input x[j] reaches y[k] through g[k - j] = b0 h[k - j] + b1 h[k - j - 1] + b2 h[k - j - 2]
// for j >= 0; x[-1] through b1 h[k] + b2 h[k - 1], x[-2] through b2 h[k]. Each is kept behind
// eight zeros, so that a column of weights is one load.
VN_AVX2_FMA inline TBiquadGroup BiquadGroup(const TIIRParams& F)
{
    const double a1 = F.a1, a2 = F.a2;
    double h[9] = {1, -a1};
    for (int K = 2; K < 9; ++K)
        h[K] = -a1 * h[K - 1] - a2 * h[K - 2];
    constexpr int Zeros = 8;
    alignas(32) double Impulse[Zeros + 8], FromMinus1[Zeros + 8], FromMinus2[Zeros + 8];
    // Stored as vectors: a cleared array would become a string instruction, slow to start.
    for (double* Weights : {Impulse, FromMinus1, FromMinus2}) {
        _mm256_store_pd(Weights, _mm256_setzero_pd());
        _mm256_store_pd(Weights + 4, _mm256_setzero_pd());
    }
    for (int K = 0; K < 8; ++K) {
        Impulse[Zeros + K] = F.b0 * h[K] + (K >= 1 ? F.b1 * h[K - 1] : 0.0) + (K >= 2 ? F.b2 * h[K - 2] : 0.0);
        FromMinus1[Zeros + K] = F.b1 * h[K] + (K >= 1 ? F.b2 * h[K - 1] : 0.0);
        FromMinus2[Zeros + K] = F.b2 * h[K];
    }
    // Where lane k = 0 of x[j]'s column is.
    const auto Column = [&](int J) {
        return J == -2 ? FromMinus2 + Zeros : J == -1 ? FromMinus1 + Zeros : Impulse + Zeros - J;
    };
    TBiquadGroup G;
    for (int J = -2; J <= 3; ++J)
        G.A[J + 2] = _mm256_loadu_pd(Column(J));
    for (int J = -2; J <= 7; ++J)
        G.B[J + 2] = _mm256_loadu_pd(Column(J) + 4);
    G.P[0] = _mm256_loadu_pd(h + 1);
    G.P[1] = _mm256_loadu_pd(h + 5);
    const __m256d MinusA2 = _mm256_set1_pd(-a2);
    G.Q[0] = _mm256_mul_pd(MinusA2, _mm256_loadu_pd(h));
    G.Q[1] = _mm256_mul_pd(MinusA2, _mm256_loadu_pd(h + 4));
    return G;
}

template <int C>
VN_AVX2_FMA inline void BiquadStore4(float* Dst, __m256d V)
{
    const __m128 F = _mm256_cvtpd_ps(V);
    if constexpr (C == 1) {
        _mm_storeu_ps(Dst, F);
    } else {
        alignas(16) float Values[4];
        _mm_store_ps(Values, F);
        for (int K = 0; K < 4; ++K)
            Dst[K * C] = Values[K];
    }
}

// Lane L of V in every lane.
template <int L>
VN_AVX2_FMA inline __m256d LaneEverywhere(__m256d V)
{
    return _mm256_permute4x64_pd(V, L * 0x55);
}

// The sum of Weights[j] x[First + j] over Count inputs.
template <int Count>
VN_AVX2_FMA inline __m256d BiquadFromRest(const __m256d* Weights, const double* X)
{
    __m256d Sum = _mm256_mul_pd(Weights[0], _mm256_broadcast_sd(X));
#pragma GCC unroll 10
    for (int J = 1; J < Count; ++J)
        Sum = _mm256_fmadd_pd(Weights[J], _mm256_broadcast_sd(X + J), Sum);
    return Sum;
}

// One channel of C interleaved; returns the frames done (a multiple of 8), the state carried in
// and out through x1 .. y2.
template <int C>
VN_AVX2_FMA inline int32_t BiquadGroups(const TBiquadGroup& G, const float* Src, float* Dst, int32_t Frames,
                                        double& x1, double& x2, double& y1, double& y2)
{
    // The inputs in double, a chunk at a time, behind the two before it.
    constexpr int32_t Chunk = 64;
    alignas(32) double X[2 + Chunk];
    X[0] = x2;
    X[1] = x1;
    __m256d Y1 = _mm256_set1_pd(y1), Y2 = _mm256_set1_pd(y2);
    const int32_t Groups = Frames & ~7;
    for (int32_t Base = 0; Base < Groups; Base += Chunk) {
        const int32_t Count = std::min(Chunk, Groups - Base);
        for (int32_t K = 0; K < Count; ++K)
            X[2 + K] = Src[C * (Base + K)];
        for (int32_t I = 0; I < Count; I += 8) {
            const double* Inputs = X + I;  // x[-2] of the group
            const __m256d GA = BiquadFromRest<6>(G.A, Inputs);
            const __m256d GB = BiquadFromRest<10>(G.B, Inputs);
            float* Out = Dst + C * (Base + I);
            BiquadStore4<C>(Out, _mm256_fmadd_pd(G.P[0], Y1, _mm256_fmadd_pd(G.Q[0], Y2, GA)));
            BiquadStore4<C>(Out + 4 * C, _mm256_fmadd_pd(G.P[1], Y1, _mm256_fmadd_pd(G.Q[1], Y2, GB)));
            // YB's last two lanes, formed in every lane.
            const __m256d NextY1 = _mm256_fmadd_pd(LaneEverywhere<3>(G.P[1]), Y1,
                                                   _mm256_fmadd_pd(LaneEverywhere<3>(G.Q[1]), Y2,
                                                                   LaneEverywhere<3>(GB)));
            Y2 = _mm256_fmadd_pd(LaneEverywhere<2>(G.P[1]), Y1,
                                 _mm256_fmadd_pd(LaneEverywhere<2>(G.Q[1]), Y2, LaneEverywhere<2>(GB)));
            Y1 = NextY1;
        }
        X[0] = X[Count];
        X[1] = X[Count + 1];
    }
    if (Groups > 0) {
        x2 = X[0];
        x1 = X[1];
        y1 = _mm256_cvtsd_f64(Y1);
        y2 = _mm256_cvtsd_f64(Y2);
    }
    return Groups;
}

// Every channel in groups of eight, the group matrices built once for all of them.
template <int C>
VN_AVX2_FMA int32_t BiquadChannelGroups(const TIIRParams& F, const float* Src, float* Dst, int32_t Frames,
                                        double* x1, double* x2, double* y1, double* y2)
{
    const TBiquadGroup G = BiquadGroup(F);
    int32_t Done = 0;
    for (int Ch = 0; Ch < C; ++Ch)
        Done = BiquadGroups<C>(G, Src + Ch, Dst + Ch, Frames, x1[Ch], x2[Ch], y1[Ch], y2[Ch]);
    return Done;
}

// Channel C of a stereo state, or the left one alone for mono.
template <int C>
void BiquadRun(const TIIRParams& P, TIIRMem_S& S, const float* Src, float* Dst, int32_t Frames)
{
    const double b0 = P.b0, b1 = P.b1, b2 = P.b2, a1 = P.a1, a2 = P.a2;
    float* const X1[2] = {&S.Lx1, &S.Rx1};
    float* const X2[2] = {&S.Lx2, &S.Rx2};
    float* const Y1[2] = {&S.Ly1, &S.Ry1};
    float* const Y2[2] = {&S.Ly2, &S.Ry2};
    double x1[C], x2[C], y1[C], y2[C];
    for (int Ch = 0; Ch < C; ++Ch) {
        x1[Ch] = *X1[Ch]; x2[Ch] = *X2[Ch]; y1[Ch] = *Y1[Ch]; y2[Ch] = *Y2[Ch];
    }
    // Summed in double, the outputs stored as single; the feedback stays in double within the
    // block. Two outputs at a time, the second written in terms of the two before the pair, so
    // each waits on the previous pair only through one multiply and one addition.
    const double Pair1 = a1 * a1 - a2, Pair2 = a1 * a2;
    int32_t I = 0;
    if (ProcessorHasAVX2FMA)
        I = BiquadChannelGroups<C>(P, Src, Dst, Frames, x1, x2, y1, y2);
    for (; I + 1 < Frames; I += 2)
        for (int Ch = 0; Ch < C; ++Ch) {
            const double X0 = Src[C * I + Ch], X1 = Src[C * (I + 1) + Ch];
            const double F0 = b0 * X0 + b1 * x1[Ch] + b2 * x2[Ch];
            const double F1 = b0 * X1 + b1 * X0 + b2 * x1[Ch];
            const double Y0 = (F0 - a2 * y2[Ch]) - a1 * y1[Ch];
            const double Y1 = (F1 - a1 * F0 + Pair2 * y2[Ch]) + Pair1 * y1[Ch];
            x2[Ch] = X0; x1[Ch] = X1; y2[Ch] = Y0; y1[Ch] = Y1;
            Dst[C * I + Ch] = float(Y0);
            Dst[C * (I + 1) + Ch] = float(Y1);
        }
    if (I < Frames)
        for (int Ch = 0; Ch < C; ++Ch) {
            const double X = Src[C * I + Ch];
            const double Y = (b0 * X + b1 * x1[Ch] + b2 * x2[Ch] - a2 * y2[Ch]) - a1 * y1[Ch];
            x2[Ch] = x1[Ch]; x1[Ch] = X; y2[Ch] = y1[Ch]; y1[Ch] = Y;
            Dst[C * I + Ch] = float(Y);
        }
    for (int Ch = 0; Ch < C; ++Ch) {
        float State[4] = {float(x1[Ch]), float(x2[Ch]), float(y1[Ch]), float(y2[Ch])};
        FlushState(State, 4);
        *X1[Ch] = State[0]; *X2[Ch] = State[1]; *Y1[Ch] = State[2]; *Y2[Ch] = State[3];
    }
}

// Low-pass and band-pass values live in the first four floats of the state.
template <int C>
void SVFRun(const TIIRParams& P, TIIRMem_S& S, const float* Src, float* Dst, int32_t Frames)
{
    const float F = P.Freq, Q = P.Q;
    float Low[2] = {S.Lx1, S.Rx1}, Band[2] = {S.Lx2, S.Rx2};
    for (int32_t I = 0; I < Frames; ++I)
        for (int Ch = 0; Ch < C; ++Ch) {
            const float X = Src[C * I + Ch];
            Low[Ch] = Low[Ch] + F * Band[Ch];
            Dst[C * I + Ch] = Low[Ch];
            Band[Ch] = Band[Ch] + F * (X - (Low[Ch] + Q * Band[Ch]));
        }
    float State[4] = {Low[0], Low[1], Band[0], Band[1]};
    FlushState(State, 4);
    S.Lx1 = State[0]; S.Lx2 = State[2];
    if (C == 2) {
        S.Rx1 = State[1]; S.Rx2 = State[3];
    }
}

} // namespace

void IIR_Biquad_32FS(const TIIRParams& P, TIIRMem_S& S, const float* Src, float* Dst, int32_t Frames)
{
    BiquadRun<2>(P, S, Src, Dst, Frames);
}

void IIR_Biquad_32FM(const TIIRParams& P, TIIRMem_S& S, const float* Src, float* Dst, int32_t Frames)
{
    BiquadRun<1>(P, S, Src, Dst, Frames);
}

void IIR_SVF_32FS(const TIIRParams& P, TIIRMem_S& S, const float* Src, float* Dst, int32_t Frames)
{
    SVFRun<2>(P, S, Src, Dst, Frames);
}

void IIR_SVF_32FM(const TIIRParams& P, TIIRMem_S& S, const float* Src, float* Dst, int32_t Frames)
{
    SVFRun<1>(P, S, Src, Dst, Frames);
}
