/*
 * Builds gain and coefficient tables for the start and the end of a voice, and runs interleaved
 * stereo frames through them in place. Init has to come first, since the other methods read the
 * two sides it fills; after that the tables are only read, and everything that moves sits in the
 * caller's TDeclickerMem. Reset arms or skips the attack and leaves the decay idle. Nothing here
 * starts the decay: the caller does that by raising DecPos from -1 to 0, with DecDelay as an
 * optional wait.
 */
#include "engine/mixer/Declicker.h"

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/TensionCurve.h"
#include "Units/base/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void BuildFilterSide(TDeclicker::TSide& Side, int32_t Rate)
{
    const int32_t N = Side.Length;
    const int32_t N1 = std::min<int32_t>(N, int32_t(Round(Rate * 0.001)));  // the closing 1 ms fade
    Side.Coef.resize(size_t(N));
    Side.Gain.assign(size_t(N), 1.0f);
    // A one-pole coefficient whose corner rises exponentially to the top of the band.
    const double Rise = std::log(22050.0) / N;
    // The coefficient ends at 44100 / Rate, which is 1 at 44100 Hz and about 0.92 at 48000; the
    // limit of 1 matters at lower rates. ProcessDecay subtracts the filtered signal, so a rising
    // coefficient removes more and more from the bass upwards.
    for (int32_t W = 1; W <= N; ++W) {
        Side.Coef[size_t(W - 1)] = float(std::min(2.0 / Rate * std::exp(W * Rise), 1.0));
        if (W > N - N1)
            Side.Gain[size_t(W - 1)] = float((std::cos(double(W - (N - N1)) / (N1 + 1) * M_PI) + 1) / 2);
    }
}

// Samples a half cosine at N inner points, leaving out the exact ends 1 and 0. With N = 3,
// TensionValue receives about 0.85, 0.5 and 0.15; a rising side stores the results mirrored.
void BuildCurveSide(TDeclicker::TSide& Side, double Tension, bool Rising)
{
    const int32_t N = Side.Length;
    TTensionParams Shape{};
    InitTensionCurve(Shape, float(Tension));
    Side.Gain.resize(size_t(N));
    const double H = 1.0 / (N + 1);
    for (int32_t J = 1; J <= N; ++J) {
        const double V = TensionValue(Shape, (std::cos(J * H * M_PI) + 1) / 2);
        Side.Gain[size_t(Rising ? N - J : J - 1)] = float(V);
    }
}

void BuildSide(TDeclicker::TSide& Side, TDeclickMode Mode, double Time, double Tension, bool IsAttack, int32_t Rate)
{
    Side = {};
    Side.Mode = Mode;
    if (Mode == DM_None)
        return;
    // At least one frame, so that Length - 1 is a valid index in every active mode; 10 ms at 44100
    // Hz gives 441.
    Side.Length = std::max<int32_t>(int32_t(Round(Time * 0.001 * Rate)), 1);
    // Only a fade attack rises. The offset attack needs a falling table, because its gain weighs
    // the correction and not the signal.
    if (Mode == DM_Filter)
        BuildFilterSide(Side, Rate);
    else
        BuildCurveSide(Side, Tension, IsAttack && Mode == DM_Fade);
}

} // namespace

void TDeclicker::Init(TDeclickMode SetAttMode, double AttTime, double AttTns, TDeclickMode SetDecMode,
                      double DecTime, double DecTns, const TAudioRenderer& AudioRenderer)
{
    // ProcessAttack has no filter branch and would apply such a side as a plain gain.
    if (SetAttMode == DM_Filter)
        SetAttMode = DM_Offset;
    BuildSide(ADParams[Attack], SetAttMode, AttTime, AttTns, true, AudioRenderer.SmpRate());
    BuildSide(ADParams[Decay], SetDecMode, DecTime, DecTns, false, AudioRenderer.SmpRate());
}

void TDeclicker::Reset(TDeclickerMem& DeclickerMem, bool SetEnableAttack) const
{
    DeclickerMem = {};
    DeclickerMem.AttPos = ADParams[Attack].Mode != DM_None && SetEnableAttack ? 0 : TDeclickerMem::NoAttack;
}

void TDeclicker::Advance(TDeclickerMem& DeclickerMem, int32_t Length) const
{
    const int32_t N = ADParams[Attack].Length;
    // NoAttack is never below N, so a skipped attack stays skipped. The sum is made in 64 bits so
    // that a large Length cannot overflow before the cap.
    if (DeclickerMem.AttPos < N)
        DeclickerMem.AttPos = int32_t(std::min<int64_t>(int64_t(DeclickerMem.AttPos) + Length, N));
}

float TDeclicker::GetLevel(int32_t AttDec, double Time) const
{
    const TSide& Side = ADParams[AttDec];
    if (Side.Mode != DM_Fade)
        return -1;
    // Picks the nearest table entry: with Length 441, Time 0.5 gives index 220.
    const int64_t I = std::clamp<int64_t>(Round(Time * (Side.Length - 1)), 0, Side.Length - 1);
    return Side.Gain[size_t(I)];
}

void TDeclicker::Process_32FS(TDeclickerMem& DeclickerMem, float* Buffer, int32_t Length) const
{
    // The attack goes first, so a decay starting in the same block captures or filters frames that
    // are already shaped.
    ProcessAttack(DeclickerMem, Buffer, Length);
    if (DeclickerMem.DecPos >= 0)
        ProcessDecay(DeclickerMem, Buffer, Length);
}

void TDeclicker::ProcessAttack(TDeclickerMem& M, float* Buffer, int32_t Length) const
{
    const TSide& Side = ADParams[Attack];
    if (M.AttPos >= Side.Length)
        return;
    const int32_t N = std::min(Side.Length - M.AttPos, Length);
    const float* Gain = Side.Gain.data() + M.AttPos;
    if (Side.Mode == DM_Offset) {
        if (M.AttPos == 0) {
            // Adding the negated first frame at nearly full gain starts the voice close to zero;
            // the correction then fades out.
            M.Mem[0] = -Buffer[0];
            M.Mem[1] = -Buffer[1];
        }
        for (int32_t I = 0; I < N; ++I) {
            Buffer[2 * I] += Gain[I] * M.Mem[0];
            Buffer[2 * I + 1] += Gain[I] * M.Mem[1];
        }
    } else {
        for (int32_t I = 0; I < N; ++I) {
            Buffer[2 * I] *= Gain[I];
            Buffer[2 * I + 1] *= Gain[I];
        }
    }
    M.AttPos += N;
}

void TDeclicker::ProcessDecay(TDeclickerMem& M, float* Buffer, int32_t Length) const
{
    // The wait may span several calls: with DecDelay 100 and blocks of 64, the first call only
    // waits and the second skips 36 frames and shapes 28.
    const int32_t Skip = std::min(Length, M.DecDelay);
    M.DecDelay -= Skip;
    Buffer += 2 * Skip;
    const int32_t Left = Length - Skip;
    if (Left <= 0)
        return;
    const TSide& Side = ADParams[Decay];
    const int32_t Curve = std::clamp(Side.Length - M.DecPos, 0, Left);  // frames still on the curve
    // Capped so that the pointer never goes beyond the table's end when the decay has already run
    // out.
    const float* Gain = Side.Gain.data() + std::min(M.DecPos, Side.Length);
    switch (Side.Mode) {
    case DM_Filter:
        for (int32_t F = 0; F < Left; ++F) {
            // Past the end the last coefficient and gain stay in use. DecPos is counted per frame
            // here, so this case returns before the shared addition below.
            const size_t I = size_t(std::min(M.DecPos, Side.Length - 1));
            ++M.DecPos;
            for (int32_t C = 0; C < 2; ++C) {
                float& X = Buffer[2 * F + C];
                float& Memory = M.Mem[2 + C];
                Memory += Side.Coef[I] * (X - Memory);
                X = (X - Memory) * Side.Gain[I];
            }
        }
        return;
    case DM_Offset:
        if (M.DecPos == 0) {
            M.Mem[2] = Buffer[0];
            M.Mem[3] = Buffer[1];
        }
        // The voice's own signal is dropped; only the held first frame remains, fading along the
        // curve, then silence.
        std::memset(Buffer, 0, size_t(Left) * 2 * sizeof(float));
        for (int32_t I = 0; I < Curve; ++I) {
            Buffer[2 * I] += Gain[I] * M.Mem[2];
            Buffer[2 * I + 1] += Gain[I] * M.Mem[3];
        }
        break;
    case DM_Fade:
        for (int32_t I = 0; I < Curve; ++I) {
            Buffer[2 * I] *= Gain[I];
            Buffer[2 * I + 1] *= Gain[I];
        }
        std::memset(Buffer + 2 * Curve, 0, size_t(Left - Curve) * 2 * sizeof(float));
        break;
    case DM_None:
        return;
    }
    M.DecPos += Left;
}
