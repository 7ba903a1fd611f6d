#include "Units/audio/PhaseAcc.h"

#include "Units/base/Rounding.h"

// The integer part wraps as a 32-bit value; the arithmetic is unsigned so that wrapping is defined.
double Phase_SetStep(TPhaseAcc& Acc, double X)
{
    const double Scaled = X * 4294967296.0;
    const uint64_t Step = uint64_t(Round(Scaled));
    Acc.StepInt = int32_t(uint32_t(Step >> 32));
    Acc.StepFrac = uint32_t(Step);
    return Scaled;
}

void Phase_Advance(TPhaseAcc& Acc)
{
    const uint64_t Frac = uint64_t(Acc.PhaseFrac) + Acc.StepFrac;
    Acc.PhaseFrac = uint32_t(Frac);
    Acc.PhaseInt = int32_t(uint32_t(Acc.PhaseInt) + uint32_t(Acc.StepInt) + uint32_t(Frac >> 32));
}

void Phase_AdvanceBy(TPhaseAcc& Acc, uint32_t N)
{
    // StepFrac x N stays below 2^64 - 2^32, so adding PhaseFrac cannot overflow.
    const uint64_t Frac = uint64_t(Acc.PhaseFrac) + uint64_t(Acc.StepFrac) * N;
    Acc.PhaseFrac = uint32_t(Frac);
    Acc.PhaseInt = int32_t(uint32_t(Acc.PhaseInt) + uint32_t(Acc.StepInt) * N + uint32_t(Frac >> 32));
}

void Phase_Reset(TPhaseAcc& Acc)
{
    Acc.PhaseInt = 0;
    Acc.PhaseFrac = 0;
}
