/*
 * Filters blocks of samples with a second-order recursive filter whose coefficients are derived
 * from a type, frequency, gain and Q. FilterEx_Update maps those settings to design values and
 * FilterEx_Design turns them into coefficients, so Update must run after a setting changes and
 * before the next block. The block functions only read the parameters and keep the last two inputs
 * and outputs per channel in the caller's state array. Passing the same array from block to block
 * makes the sound continue without a break.
 */
#include "Units/audio/FilterEx.h"

#include <algorithm>
#include <cmath>

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/SoundProcs.h"

namespace {

// Run after each block: a decaying feedback would otherwise linger at extremely small values,
// which can slow floating-point arithmetic badly.
void FlushState(double* State) { FlushTiny_64F(State, FX_StateCount); }

// WithB1 removes the b1 term at compile time and is right only when b1 is 0. Both inputs are read
// before either output is written, so Src and Dst may be the same block.
template <typename T, bool WithB1>
void RunStereo(const TFilterExParams& P, double* S, const T* Src, T* Dst, int32_t Frames)
{
    const double b0 = P.b0, b1 = P.b1, b2 = P.b2, a1 = P.a1, a2 = P.a2;
    double x1L = S[FX_x1L], x1R = S[FX_x1R], x2L = S[FX_x2L], x2R = S[FX_x2R];
    double y1L = S[FX_y1L], y1R = S[FX_y1R], y2L = S[FX_y2L], y2R = S[FX_y2R];
    for (int32_t I = 0; I < Frames; ++I) {
        const double xL = Src[2 * I], xR = Src[2 * I + 1];
        double yL = b0 * xL + b2 * x2L - a1 * y1L - a2 * y2L;
        double yR = b0 * xR + b2 * x2R - a1 * y1R - a2 * y2R;
        if constexpr (WithB1) {
            yL += b1 * x1L;
            yR += b1 * x1R;
        }
        // The older value must be shifted before the newer one is replaced. x1 is kept up even
        // without b1, since it becomes the next x2.
        x2L = x1L; x1L = xL; y2L = y1L; y1L = yL;
        x2R = x1R; x1R = xR; y2R = y1R; y1R = yR;
        // Only the output is converted to T; the feedback keeps the full 64-bit value.
        Dst[2 * I] = T(yL);
        Dst[2 * I + 1] = T(yR);
    }
    S[FX_x1L] = x1L; S[FX_x1R] = x1R; S[FX_x2L] = x2L; S[FX_x2R] = x2R;
    S[FX_y1L] = y1L; S[FX_y1R] = y1R; S[FX_y2L] = y2L; S[FX_y2R] = y2R;
}

// beta is sqrt(A) / Q of the shelf's poles. Steep slopes at high gains drive Q to infinity and
// beyond (no real beta): the poles reach the unit circle and the filter rings for ever. Q stops at
// MaxShelfQ instead, which leaves every shelf below it as it was and keeps the gain at DC and
// Nyquist (neither depends on beta).
constexpr double MaxShelfQ = 5.0;

// A slope of 1 gives sqrt(2A). With A = 10 and a slope of 2 the radicand would be 50.5 - 81 =
// -30.5, so the floor 10 / 25 = 0.4 applies.
double ShelfBeta(double A, double Slope)
{
    const double Radicand = (A * A + 1) / Slope - (A - 1) * (A - 1);
    return std::sqrt(std::max(Radicand, A / (MaxShelfQ * MaxShelfQ)));
}

} // namespace

// Alpha is the bandwidth term for the pass, stop and peaking types but beta for the two shelves. A
// is read by the shelves and the peaking type only.
void FilterEx_Design(TFilterExParams& P, double A, double Alpha, double SinW, double CosW)
{
    double b0, b1, b2, a0, a1, a2;
    switch (P.FType) {
    case FilterEx_LowPass:
        b0 = (1 - CosW) / 2; b1 = 1 - CosW; b2 = b0;
        a0 = 1 + Alpha; a1 = -2 * CosW; a2 = 1 - Alpha;
        break;
    case FilterEx_BandPass:
        // The zero b1 is what allows the NoB1 functions for this type.
        b0 = Alpha; b1 = 0; b2 = -Alpha;
        a0 = 1 + Alpha; a1 = -2 * CosW; a2 = 1 - Alpha;
        break;
    case FilterEx_BandStop:
        b0 = 1; b1 = -2 * CosW; b2 = 1;
        a0 = 1 + Alpha; a1 = -2 * CosW; a2 = 1 - Alpha;
        break;
    case FilterEx_HighPass:
        b0 = (1 + CosW) / 2; b1 = -(1 + CosW); b2 = b0;
        a0 = 1 + Alpha; a1 = -2 * CosW; a2 = 1 - Alpha;
        break;
    case FilterEx_AllPass:
        b0 = 1 - Alpha; b1 = -2 * CosW; b2 = 1 + Alpha;
        a0 = 1 + Alpha; a1 = -2 * CosW; a2 = 1 - Alpha;
        break;
    case FilterEx_LowShelf: {
        const double C = Alpha * SinW;
        b0 = A * ((A + 1) - (A - 1) * CosW + C);
        b1 = 2 * A * ((A - 1) - (A + 1) * CosW);
        b2 = A * ((A + 1) - (A - 1) * CosW - C);
        a0 = (A + 1) + (A - 1) * CosW + C;
        a1 = -2 * ((A - 1) + (A + 1) * CosW);
        a2 = (A + 1) + (A - 1) * CosW - C;
        break;
    }
    case FilterEx_Peaking:
        b0 = 1 + Alpha * A; b1 = -2 * CosW; b2 = 1 - Alpha * A;
        a0 = 1 + Alpha / A; a1 = -2 * CosW; a2 = 1 - Alpha / A;
        break;
    case FilterEx_HighShelf: {
        const double C = Alpha * SinW;
        b0 = A * ((A + 1) + (A - 1) * CosW + C);
        b1 = -2 * A * ((A - 1) + (A + 1) * CosW);
        b2 = A * ((A + 1) + (A - 1) * CosW - C);
        a0 = (A + 1) - (A - 1) * CosW + C;
        a1 = 2 * ((A - 1) - (A + 1) * CosW);
        a2 = (A + 1) - (A - 1) * CosW - C;
        break;
    }
    default:
        // An unknown type keeps the coefficients it had.
        return;
    }
    // Dividing by a0 lets the filter loops work with five coefficients and no division per sample.
    P.b0 = b0 / a0;
    P.b1 = b1 / a0;
    P.b2 = b2 / a0;
    P.a1 = a1 / a0;
    P.a2 = a2 / a0;
}

// Mono uses the left-channel slots of the state and leaves the right ones out of the calculation.
void FilterEx_32FM(const TFilterExParams& P, double* S, const float* Src, float* Dst, int32_t Frames)
{
    double x1 = S[FX_x1L], x2 = S[FX_x2L], y1 = S[FX_y1L], y2 = S[FX_y2L];
    for (int32_t I = 0; I < Frames; ++I) {
        const double X = Src[I];
        const double Y = P.b0 * X + P.b1 * x1 + P.b2 * x2 - P.a1 * y1 - P.a2 * y2;
        x2 = x1; x1 = X; y2 = y1; y1 = Y;
        Dst[I] = float(Y);
    }
    S[FX_x1L] = x1; S[FX_x2L] = x2; S[FX_y1L] = y1; S[FX_y2L] = y2;
    FlushState(S);
}

void FilterEx_32FS(const TFilterExParams& P, double* S, const float* Src, float* Dst, int32_t Frames)
{
    RunStereo<float, true>(P, S, Src, Dst, Frames);
    FlushState(S);
}

void FilterEx_64FS(const TFilterExParams& P, double* S, const double* Src, double* Dst, int32_t Frames)
{
    RunStereo<double, true>(P, S, Src, Dst, Frames);
    FlushState(S);
}

void FilterEx_NoB1_32FS(const TFilterExParams& P, double* S, const float* Src, float* Dst, int32_t Frames)
{
    RunStereo<float, false>(P, S, Src, Dst, Frames);
    FlushState(S);
}

void FilterEx_NoB1_64FS(const TFilterExParams& P, double* S, const double* Src, double* Dst, int32_t Frames)
{
    RunStereo<double, false>(P, S, Src, Dst, Frames);
    FlushState(S);
}

void FilterEx_Update(TFilterExParams& P, const TAudioRenderer& Renderer)
{
    // The limit is written back to P, so the caller sees the lowered frequency.
    if (P.Freq > Renderer.FilterMaxFreq)
        P.Freq = Renderer.FilterMaxFreq;
    const double W = double(P.Freq) * Renderer.OmegaMul;
    const double SinW = std::sin(W), CosW = std::cos(W);
    double A = 0.0, AlphaOrBeta;
    // Relies on the order of the type constants: a type with a gain placed between these two would
    // be designed with A = 0.
    if (P.FType >= FilterEx_LowPass && P.FType <= FilterEx_AllPass) {
        // Q from 0 to 1 maps linearly to 0.1 to 19.
        AlphaOrBeta = SinW / (2 * (double(P.Q) * 18.9 + 0.1));
    } else if (P.FType == FilterEx_Peaking) {
        // A is the square root of the linear gain: 6 dB gives about 1.41, and the peak reaches A²,
        // about 2.
        A = std::pow(10.0, double(P.Gain) * 0.025);
        // Q runs exponentially from 0.1 to 100 here; 0.5 gives about 3.16.
        AlphaOrBeta = SinW / (2 * ((double(std::pow(1001.0f, P.Q)) - 1) * 0.0999 + 0.1));
    } else {
        A = std::pow(10.0, double(P.Gain) * 0.025);
        // For shelves Q sets the slope, 0.1 to 2, with 0.5 giving 1.05.
        AlphaOrBeta = ShelfBeta(A, double(P.Q) * 1.9 + 0.1);
    }
    FilterEx_Design(P, A, AlphaOrBeta, SinW, CosW);
}
