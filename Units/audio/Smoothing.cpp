/*
 * Turns smoothing times into filter coefficients and applies them, to single parameter values and
 * to whole audio buffers. SetupSmoother fills the parameters, ResetSmoother sets the starting
 * value, and ProcessSmoother then advances the memory by one input per call. The followers work
 * alike, with one coefficient for rising and one for falling; their buffer versions keep the state
 * in locals and store it back at the end.
 */
#include "Units/audio/Smoothing.h"

#include "Units/base/Rounding.h"

#include <algorithm>
#include <cmath>

double SmoothCoef(double T) { return std::exp(Ln001 / T); }

void SetupSmoother(TSmoothingParams& Params, int32_t SType, double Time, double Shape)
{
    if (Time <= 0) {
        // Only the type is changed; ProcessSmoother then passes its input through without reading
        // the coefficients.
        Params.SType = -1;
        return;
    }
    switch (SType) {
    case 0:
        Params.Coef[0] = SmoothCoef(std::max(Time, 1.0));
        break;
    case 1: {
        // The floor of 10 keeps F at 0.52 or more, so its logarithm below stays finite. A time of
        // 100 gives 0.952.
        const double F = 1 - 4.8 / std::max(Time, 10.0);
        Params.Coef[0] = F;
        Params.Coef[1] = F * Shape;
        Params.Coef[2] = F * Shape * Shape;
        const double L = std::log(F), K = std::log(Shape);
        // Scales the weights 1, -2, 1 so that the decays' areas, each -1 / ln(coefficient), add up
        // to 1. A Shape of 1 would make K and the whole divisor 0.
        const double E = 1 / (-1 / (L + 2 * K) + 2 / (L + K) - 1 / L);
        // The general weights of three decays reduce to e, -2e, e for ratios 1, s, s^2.
        Params.Gain[0] = E;
        Params.Gain[1] = -2 * E;
        Params.Gain[2] = E;
        break;
    }
    case 2:
    case 3: {
        const int Stages = SType == 2 ? 3 : 2;
        // Each stage gets a share of the time by the square root of the stage count: 300 samples
        // over three stages give about 173 each.
        const double T = std::max(Time / std::sqrt(double(Stages)), 1.0);
        for (int i = 0; i < Stages; i++)
            Params.Coef[i] = SmoothCoef(T);
        break;
    }
    case 4: {
        // The sum is formed in 64 bits on purpose: it decides the stage count of whole shapes.
        const int64_t N = Round(Shape + 0.49999999999999994);
        const double T = Time / std::sqrt(Shape);
        for (int64_t i = 0; i < 3; i++) {
            double StageTime = T;
            if (i >= N)
                StageTime = 0;
            else if (i == N - 1)
                StageTime *= 1 - (double(N) - Shape);
            Params.Coef[i] = StageTime <= 0 ? 0 : SmoothCoef(StageTime);
        }
        // Stored as three stages, since ProcessSmoother has no case for type 4.
        SType = 2;
        break;
    }
    default:
        break;
    }
    Params.SType = SType;
}

void ResetSmoother(TSmoothingMem& Mem, double Value)
{
    // With empty memories types 1 to 3 start out from Value, and type 0 takes it as its running
    // value.
    Mem.Mem[0] = Mem.Mem[1] = Mem.Mem[2] = 0;
    Mem.InitValue = Value;
}

double ProcessSmoother(const TSmoothingParams& Params, TSmoothingMem& Mem, double X)
{
    const double* C = Params.Coef;
    double* M = Mem.Mem;
    const double A = Mem.InitValue;
    switch (Params.SType) {
    case 0:
        Mem.InitValue = X + (A - X) * C[0];
        return Mem.InitValue;
    case 1:
        for (int k = 0; k < 3; k++)
            M[k] = C[k] * M[k] + (X - A);
        return A + Params.Gain[0] * M[0] + Params.Gain[1] * M[1] + Params.Gain[2] * M[2];
    case 2:
    case 3: {
        const double D = X - A;
        M[0] = D + (M[0] - D) * C[0];
        M[1] = M[0] + (M[1] - M[0]) * C[1];
        if (Params.SType == 3)
            return A + M[1];
        M[2] = M[1] + (M[2] - M[1]) * C[2];
        return A + M[2];
    }
    default:
        return X;
    }
}

void SetupAttackRelease(TSmoothingAR& Follower, double UpTime, double DownTime)
{
    // Positive times below 1 count as 1, giving 0.01; only 0 or less jumps at once.
    Follower.CoefUp = UpTime <= 0 ? 0 : SmoothCoef(std::max(UpTime, 1.0));
    Follower.CoefDown = DownTime <= 0 ? 0 : SmoothCoef(std::max(DownTime, 1.0));
    Follower.Symmetric = Follower.CoefUp == Follower.CoefDown;
}

double FollowValue(TSmoothingAR& Follower, double X)
{
    const double C = X > Follower.MemL ? Follower.CoefUp : Follower.CoefDown;
    Follower.MemL = X + (Follower.MemL - X) * C;
    return Follower.MemL;
}

namespace {

// Lets a decay towards silence end at exactly 0 instead of carrying an ever smaller rest into the
// next buffer.
inline double FlushTiny(double M) { return std::fabs(M) <= 5.9604644775390625e-8 ? 0.0 : M; }

template <typename T>
inline T Follow(double& M, T X, double Up, double Down)
{
    const double C = M <= X ? Up : Down;
    M = X + (M - X) * C;
    // The sample is narrowed to T, but M keeps double precision for the next step.
    return T(M);
}

template <typename T>
void FollowStereo(TSmoothingAR& F, T* Buffer, int32_t Count)
{
    double L = F.MemL, R = F.MemR;
    // While Symmetric is set CoefDown is ignored, so code that changes one coefficient must update
    // the flag too.
    const double Up = F.CoefUp, Down = F.Symmetric ? F.CoefUp : F.CoefDown;
    for (int32_t i = 0; i < Count; i++) {
        Buffer[2 * i] = Follow(L, Buffer[2 * i], Up, Down);
        Buffer[2 * i + 1] = Follow(R, Buffer[2 * i + 1], Up, Down);
    }
    F.MemL = FlushTiny(L);
    F.MemR = FlushTiny(R);
}

void FollowBuffer_32FM_SSE(TSmoothingAR& F, float* Buffer, int32_t Count)
{
    double M = F.MemL;
    const double Up = F.CoefUp, Down = F.Symmetric ? F.CoefUp : F.CoefDown;
    for (int32_t i = 0; i < Count; i++)
        Buffer[i] = Follow(M, Buffer[i], Up, Down);
    F.MemL = FlushTiny(M);
}

void FollowBuffer_32FS_SSE(TSmoothingAR& F, float* Buffer, int32_t Count) { FollowStereo(F, Buffer, Count); }
void FollowBuffer_64FS_SSE(TSmoothingAR& F, double* Buffer, int32_t Count) { FollowStereo(F, Buffer, Count); }

} // namespace

TFollowBuffer32Proc FollowBuffer_32FM = FollowBuffer_32FM_SSE;
TFollowBuffer32Proc FollowBuffer_32FS = FollowBuffer_32FS_SSE;
TFollowBuffer64Proc FollowBuffer_64FS = FollowBuffer_64FS_SSE;
