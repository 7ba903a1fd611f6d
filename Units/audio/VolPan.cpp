/*
 * Turns pan, volume and stereo separation into channel gains, and moves those gains to new targets
 * over a block of frames without a jump. The ramp set-ups share one rule: a straight line to the
 * target, its slope limited by MaxStep, so a large change takes several blocks. The level reached
 * at the end of a block is written back to the caller's state, and the next block starts from it;
 * a set-up therefore runs once per block. The two mixers at the end set up left and right this
 * way, then pick the cheapest loop that fits.
 */
#include "Units/audio/VolPan.h"

#include "Units/audio/AudioRenderer.h"

#include <cmath>
#include <cstring>

namespace {

inline uint32_t FloatBits(float X)
{
    uint32_t U;
    std::memcpy(&U, &X, sizeof U);
    return U;
}

inline bool IsPlusZero(float X) { return FloatBits(X) == 0; }
// With the sign bit cleared, float bit patterns order like their magnitudes, so an integer compare
// is enough.
inline bool BelowSilence(float X) { return (FloatBits(X) & 0x7FFFFFFFu) < FloatBits(NearSilence); }

// Steps 2 to 4 of the ramp rule from Start toward Target; D = Target - Start is not +0.
void RampFrom(float& Inc, float& End, float Start, float Target, float D, float MaxStep, int32_t Length)
{
    const float N = float(Length);
    End = Target;
    Inc = D / N;
    // From 0 to 1 over 256 frames with MaxStep 0.001, the slope 0.0039 is cut to 0.001 and End
    // becomes 0.256; the fourth block arrives at 1.
    if (std::fabs(Inc) > MaxStep) {
        Inc = std::copysign(MaxStep, D);
        End = Start + Inc * N;
    }
    // The slope is worked out again so that the line ends on exactly 0 rather than on a tiny
    // leftover.
    if (BelowSilence(End)) {
        End = 0;
        Inc = (0 - Start) / N;
    }
}

} // namespace

void PanCircular(float& L, float& R, float Pan, float Vol)
{
    // Pan -1..1 becomes 0..pi/2, so the squares of L and R add up to Vol squared; the centre gives
    // each about 0.707 Vol.
    const double Angle = (double(Pan) + 1) * M_PI / 4;
    L = float(std::cos(Angle) * Vol);
    R = float(std::sin(Angle) * Vol);
}

void PanTriangular(float& L, float& R, float Pan, float Vol)
{
    // The near side stays at Vol and only the far side falls: Pan -0.25 gives L = Vol, R = 0.75
    // Vol.
    if (std::signbit(Pan)) {
        L = Vol;
        R = Vol * (Pan + 1);
    } else {
        R = Vol;
        L = Vol * (1 - Pan);
    }
}

void PanVolToLR(float& L, float& R, float Pan, float Vol)
{
    Pan = Pan < -1 ? -1 : (Pan > 1 ? 1 : Pan);
    if (PanLawIndex == 1)
        PanTriangular(L, R, Pan, Vol * SinPi4);
    else
        PanCircular(L, R, Pan, Vol);
}

void SetPanLaw(int32_t Law) { PanLawIndex = Law; }

void SetupRamp(float& Inc, float& Current, float& Start, float Target, float MaxStep, int32_t Length)
{
    // Saved first, because RampFrom overwrites Current with the level at the block's end.
    Start = Current;
    const float D = Target - Start;
    if (IsPlusZero(D)) {
        Inc = 0;
        return;
    }
    RampFrom(Inc, Current, Start, Target, D, MaxStep, Length);
}

void SetupVoiceRamp(float& Inc, float& Goal, float Current, float MaxStep, int32_t Length)
{
    const float D = Goal - Current;
    if (IsPlusZero(D)) {
        Inc = 0;
        return;
    }
    // Goal is replaced by the level this block really reaches, which falls short of the request
    // when the slope was limited.
    RampFrom(Inc, Goal, Current, Goal, D, MaxStep, Length);
}

void SetupMatrixRamp(TVolTable& Matrix, TMatrixGains& Gains, float MaxStep, int32_t Length)
{
    // Both tables must keep the gain order of Gains.Current and Gains.Target.
    float* Start[4] = {&Matrix.LVol, &Matrix.RVol, &Matrix.LRVol, &Matrix.RLVol};
    float* Inc[4] = {&Matrix.LRamp, &Matrix.RRamp, &Matrix.LRRamp, &Matrix.RLRamp};
    for (int k = 0; k < 4; k++)
        SetupRamp(*Inc[k], Gains.Current[k], *Start[k], Gains.Target[k], MaxStep, Length);
}

void SetupVolPanMatrix(TVolTable& Matrix, float Pan, float Vol, float Separation, int32_t PanLaw)
{
    if (IsPlusZero(Pan) && IsPlusZero(Separation)) {
        Matrix.LVol = Matrix.RVol = Vol;
        Matrix.LRVol = Matrix.RLVol = 0;
        return;
    }
    // Leaves early because the folds below divide by Vol.
    if (Vol == 0) {
        Matrix.LVol = Matrix.RVol = Matrix.LRVol = Matrix.RLVol = 0;
        return;
    }
    float L, R;
    if (PanLaw == 0)
        PanCircular(L, R, Pan, Vol * InvSinPi4);  // the centre stays at Vol
    else
        PanTriangular(L, R, Pan, Vol);
    // The share of the far input folded into the near output as the pan moves over.
    float FoldL = 0, FoldR = 0;
    // Triangular law, Vol 1, Pan 0.5: L = 0.5, so FoldR = 0.5, RVol = 0.75 and RLVol = 0.25.
    if (Pan > 0)
        FoldR = 1 - L / Vol;
    else if (Pan < 0)
        FoldL = 1 - R / Vol;
    if (Separation != 0) {
        // Positive separation follows (5^s - 1) / 4, from 0 at 0 to 1 at 1; a negative one is used
        // as it is and makes the cross gains negative when the fold ends below 0.
        const float Amount = Separation > 0 ? float((std::exp(Separation * std::log(5.0)) - 1) * 0.25) : Separation;
        FoldL = std::fmin(FoldL + Amount, 1.0f);
        FoldR = std::fmin(FoldR + Amount, 1.0f);
    }
    // Each pair still sums to L or R; a fold of 1 splits it into equal halves.
    Matrix.LVol = L * (1 - FoldL / 2);
    Matrix.LRVol = L * FoldL / 2;
    Matrix.RVol = R * (1 - FoldR / 2);
    Matrix.RLVol = R * FoldR / 2;
}

void SetupPanMatrix(TVolTable& Matrix, float Pan, float Vol, int32_t PanLaw)
{
    SetupVolPanMatrix(Matrix, Pan, Vol, 0.0f, PanLaw);
}

void MixWave_32FM_32FS_Ramp(const float* Src, float* Dst, int32_t Frames, float TargetL, float TargetR,
                            float& CurrentL, float& CurrentR, float MaxStep)
{
    float IncL, IncR, StartL, StartR;
    SetupRamp(IncL, CurrentL, StartL, TargetL, MaxStep, Frames);
    SetupRamp(IncR, CurrentR, StartR, TargetR, MaxStep, Frames);
    // A ramp on either side sends both through the ramp loop; the constant cases below may use the
    // start gains for the whole block.
    if (IncL != 0 || IncR != 0)
        AddRampLR_32FM_32FS(Src, Dst, Frames, StartL, StartR, IncL, IncR);
    else if (StartL == 0 && StartR == 0)
        return;
    else if (StartL == 1 && StartR == 1)
        for (int32_t i = 0; i < Frames; i++) {
            Dst[2 * i] += Src[i];
            Dst[2 * i + 1] += Src[i];
        }
    else
        AddGainLR_32FM_32FS(Src, Dst, Frames, StartL, StartR);
}

void MixWave_32FS_32FS_Ramp(const float* Src, float* Dst, int32_t Frames, float TargetL, float TargetR,
                            float& CurrentL, float& CurrentR, float MaxStep)
{
    float IncL, IncR, StartL, StartR;
    SetupRamp(IncL, CurrentL, StartL, TargetL, MaxStep, Frames);
    SetupRamp(IncR, CurrentR, StartR, TargetR, MaxStep, Frames);
    if (IncL != 0 || IncR != 0)
        AddRampLR_32FS(Src, Dst, Frames, StartL, StartR, IncL, IncR);
    else if (StartL == 0 && StartR == 0)
        return;
    else if (StartL == 1 && StartR == 1)
        for (int32_t i = 0; i < 2 * Frames; i++)
            Dst[i] += Src[i];
    else
        AddGainLR_32FS(Src, Dst, Frames, StartL, StartR);
}
