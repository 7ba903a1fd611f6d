#pragma once
// A 32.32 fixed-point phase accumulator, embedded in its users' records.
#include <cstdint>

struct TPhaseAcc {
    int32_t PhaseInt = 0;
    uint32_t PhaseFrac = 0;  // units of 2^-32
    int32_t StepInt = 0;
    uint32_t StepFrac = 0;
};

// Step := round(X x 2^32); returns X x 2^32.
double Phase_SetStep(TPhaseAcc& Acc, double X);
void Phase_Advance(TPhaseAcc& Acc);
// N steps at once, the same as N calls of Phase_Advance.
void Phase_AdvanceBy(TPhaseAcc& Acc, uint32_t N);
void Phase_Reset(TPhaseAcc& Acc);
