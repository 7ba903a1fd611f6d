#pragma once
// Helpers of the bass synth's tests: the mixing rate for one test, a playing synth, rendering,
// and spectra computed here without the program's own FFT.
#include "Units/audio/AudioRenderer.h"
#include "engine/mixer/KV720.h"
#include "engine/mixer/KV720Tables.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kv720rig {

// The synth's tables and the global ramp step at Rate; 44100 again afterwards.
class TRateScope {
public:
    explicit TRateScope(int32_t Rate)
    {
        SetMixSmpRate(Rate);
        RebuildKV720Tables(Rate);
    }
    ~TRateScope()
    {
        SetMixSmpRate(44100);
        RebuildKV720Tables(44100);
    }
    TRateScope(const TRateScope&) = delete;
    TRateScope& operator=(const TRateScope&) = delete;
};

// Centre, full volume, the root pitch, the filter open, no resonance; the envelope started.
inline void StartNote(TKV720& Synth, float Pitch = 0)
{
    Synth.CurLevels = {0, 1, Pitch, 1, 0};
    Synth.StartEnvelope();
}

// A steady sine of oscillator 1 at the note: no mix, no modulation, a held envelope at full level.
inline void MakeSteadySine(TKV720& Synth, float Pitch)
{
    Synth.Osc1Coarse = 0;
    Synth.Osc1Fine = 0;
    Synth.OscMix = 0;
    Synth.FMAmount = 0;
    Synth.FilterType = ftNone;
    Synth.EnvAmt = 0;
    Synth.DistThres = 0;
    Synth.AAtt = 0;
    Synth.ASusLvl = 100;
    Synth.ASus = 100;
    StartNote(Synth, Pitch);
}

inline std::vector<float> Render(TKV720& Synth, int32_t Frames)
{
    std::vector<float> Out(static_cast<size_t>(Frames));
    Synth.Render_32FM(Out.data(), Frames);
    return Out;
}

// The frequency of table entry Index (cents above C0) at Rate, from the definition.
inline double CentsToHz(double Cents) { return KV720C0Frequency * std::pow(2.0, Cents / 1200); }

inline double Hann(size_t I, size_t N) { return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(I) / double(N)); }

// The amplitude of the component at Hz in X (Hann-windowed projection).
inline double ToneAmplitude(const std::vector<float>& X, double Hz, int32_t Rate)
{
    std::complex<double> Sum = 0;
    double Weight = 0;
    const double W = 2 * std::numbers::pi * Hz / Rate;
    for (size_t I = 0; I < X.size(); ++I) {
        const double H = Hann(I, X.size());
        Sum += H * double(X[I]) * std::polar(1.0, -W * double(I));
        Weight += H;
    }
    return 2 * std::abs(Sum) / Weight;
}

// Squared magnitudes of bins 0..N/2 of the Hann-windowed X; X.size() a power of two.
inline std::vector<double> PowerSpectrum(const std::vector<float>& X)
{
    const size_t N = X.size();
    std::vector<std::complex<double>> A(N);
    for (size_t I = 0; I < N; ++I)
        A[I] = Hann(I, N) * double(X[I]);
    for (size_t I = 1, J = 0; I < N; ++I) {
        size_t Bit = N >> 1;
        for (; J & Bit; Bit >>= 1)
            J ^= Bit;
        J ^= Bit;
        if (I < J)
            std::swap(A[I], A[J]);
    }
    for (size_t Len = 2; Len <= N; Len <<= 1) {
        const std::complex<double> Root = std::polar(1.0, -2 * std::numbers::pi / double(Len));
        for (size_t I = 0; I < N; I += Len) {
            std::complex<double> W = 1;
            for (size_t K = 0; K < Len / 2; ++K, W *= Root) {
                const std::complex<double> U = A[I + K], V = A[I + K + Len / 2] * W;
                A[I + K] = U + V;
                A[I + K + Len / 2] = U - V;
            }
        }
    }
    std::vector<double> P(N / 2 + 1);
    for (size_t I = 0; I <= N / 2; ++I)
        P[I] = std::norm(A[I]);
    return P;
}

inline size_t PeakBin(const std::vector<double>& P)
{
    size_t Best = 1;
    for (size_t I = 1; I < P.size(); ++I)
        if (P[I] > P[Best])
            Best = I;
    return Best;
}

} // namespace kv720rig
