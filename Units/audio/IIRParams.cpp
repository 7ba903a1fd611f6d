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

namespace {

// As F is the step t(n+1) - t(n), t(n+1) = (1 - u + D) t(n) + P(n) + u x with P(n) = v(n) - D t(n)
// = -D t(n-1): so written, a frame waits on one multiply and add of the frame before instead of
// three operations in a row. C channels interleaved; a mono follower keeps the right state equal
// to the left, as a stereo one fed the same on both sides would.
template <int C>
void SpringFollow(TIIRParams& Params, const float* Src, float* Dst, int32_t Frames, float StartStiffness,
                  float StiffnessInc)
{
    TIIRMem_S& M = Params.Mem;
    const double D = Params.Q;
    double T[2] = {M.LPos, M.RPos};
    double P[2] = {M.LSpeed - D * T[0], M.RSpeed - D * T[1]};
    float U = StartStiffness;
    for (int32_t i = 0; i < Frames; i++) {
        const double A = 1 - double(U) + D;
        for (int Ch = 0; Ch < C; ++Ch) {
            const double Next = A * T[Ch] + (P[Ch] + U * double(Src[C * i + Ch]));
            P[Ch] = -D * T[Ch];
            T[Ch] = Next;
            Dst[C * i + Ch] = float(Next);
        }
        U += StiffnessInc;
    }
    M.LPos = FlushTinyCoefficient(T[0]);
    M.LSpeed = FlushTinyCoefficient(P[0] + D * T[0]);
    M.RPos = C == 2 ? FlushTinyCoefficient(T[1]) : M.LPos;
    M.RSpeed = C == 2 ? FlushTinyCoefficient(P[1] + D * T[1]) : M.LSpeed;
}

} // namespace

void SpringFollow_32FS(TIIRParams& Params, const float* Src, float* Dst, int32_t Frames, float StartStiffness,
                       float StiffnessInc)
{
    SpringFollow<2>(Params, Src, Dst, Frames, StartStiffness, StiffnessInc);
}

void SpringFollow_32FM(TIIRParams& Params, const float* Src, float* Dst, int32_t Frames, float StartStiffness,
                       float StiffnessInc)
{
    SpringFollow<1>(Params, Src, Dst, Frames, StartStiffness, StiffnessInc);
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
