#include "Units/audio/IIRParams.h"

#include <cmath>

namespace {
inline double FlushTinyCoefficient(double X) { return std::fabs(X) <= 5.9604644775390625e-8 ? 0.0 : X; }
} // namespace

void ResetFilterState(TIIRParams& Params)
{
    Params.Mem = {};
    Params.Mem2 = {};
}

void SpringFollow_32FS(TIIRParams& Params, const float* Src, float* Dst, int32_t Frames, float StartStiffness,
                       float StiffnessInc)
{
    TIIRMem_S& M = Params.Mem;
    double TL = M.LPos, TR = M.RPos, VL = M.LSpeed, VR = M.RSpeed;
    const double D = Params.Q;
    float U = StartStiffness;
    for (int32_t i = 0; i < Frames; i++) {
        const double FL = VL + U * (Src[2 * i] - TL);
        const double FR = VR + U * (Src[2 * i + 1] - TR);
        TL += FL;
        TR += FR;
        VL = D * FL;
        VR = D * FR;
        Dst[2 * i] = float(TL);
        Dst[2 * i + 1] = float(TR);
        U += StiffnessInc;
    }
    M.LPos = FlushTinyCoefficient(TL);
    M.RPos = FlushTinyCoefficient(TR);
    M.LSpeed = FlushTinyCoefficient(VL);
    M.RSpeed = FlushTinyCoefficient(VR);
}

void SpringHighPass_32FM(TIIRParams& Params, const float* Src, float* Dst, int32_t Count)
{
    TIIRMem_S& M = Params.Mem;
    double T = M.LPos, V = M.LSpeed;
    const double U = Params.Freq, D = Params.Q;
    for (int32_t i = 0; i < Count; i++) {
        const double X = Src[i];
        const double F = V + U * (X - T);
        T += F;
        V = D * F;
        Dst[i] = float(X - T);
    }
    M.LPos = FlushTinyCoefficient(T);
    M.LSpeed = FlushTinyCoefficient(V);
}
