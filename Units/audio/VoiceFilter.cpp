#include "Units/audio/VoiceFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/audio/AudioRenderer.h"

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

void IIR_Biquad_32FS(const TIIRParams& P, TIIRMem_S& S, const float* Src, float* Dst, int32_t Frames)
{
    const double b0 = P.b0, b1 = P.b1, b2 = P.b2, a1 = P.a1, a2 = P.a2;
    float Lx1 = S.Lx1, Rx1 = S.Rx1, Lx2 = S.Lx2, Rx2 = S.Rx2;
    float Ly1 = S.Ly1, Ry1 = S.Ry1, Ly2 = S.Ly2, Ry2 = S.Ry2;
    for (int32_t I = 0; I < Frames; ++I) {
        const float L = Src[2 * I], R = Src[2 * I + 1];
        // Summed in double, stored as single, as the state is.
        const float YL = float(b0 * L + b1 * Lx1 + b2 * Lx2 - a1 * Ly1 - a2 * Ly2);
        const float YR = float(b0 * R + b1 * Rx1 + b2 * Rx2 - a1 * Ry1 - a2 * Ry2);
        Lx2 = Lx1; Lx1 = L; Ly2 = Ly1; Ly1 = YL;
        Rx2 = Rx1; Rx1 = R; Ry2 = Ry1; Ry1 = YR;
        Dst[2 * I] = YL;
        Dst[2 * I + 1] = YR;
    }
    float State[8] = {Lx1, Rx1, Lx2, Rx2, Ly1, Ry1, Ly2, Ry2};
    FlushState(State, 8);
    S.Lx1 = State[0]; S.Rx1 = State[1]; S.Lx2 = State[2]; S.Rx2 = State[3];
    S.Ly1 = State[4]; S.Ry1 = State[5]; S.Ly2 = State[6]; S.Ry2 = State[7];
}

void IIR_SVF_32FS(const TIIRParams& P, TIIRMem_S& S, const float* Src, float* Dst, int32_t Frames)
{
    const float F = P.Freq, Q = P.Q;
    // Low-pass and band-pass values live in the first four floats of the state.
    float Low[2] = {S.Lx1, S.Rx1}, Band[2] = {S.Lx2, S.Rx2};
    for (int32_t I = 0; I < Frames; ++I)
        for (int32_t C = 0; C < 2; ++C) {
            const float X = Src[2 * I + C];
            Low[C] = Low[C] + F * Band[C];
            Dst[2 * I + C] = Low[C];
            Band[C] = Band[C] + F * (X - (Low[C] + Q * Band[C]));
        }
    float State[4] = {Low[0], Low[1], Band[0], Band[1]};
    FlushState(State, 4);
    S.Lx1 = State[0]; S.Rx1 = State[1]; S.Lx2 = State[2]; S.Rx2 = State[3];
}
