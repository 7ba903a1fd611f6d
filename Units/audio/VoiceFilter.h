#pragma once
// The voice filter: every playing note's resonant filter. Maps cut-off and resonance (0..1, with
// their envelopes added by the voice) to one of three designs (a fast resonant low-pass, a
// biquad, a state-variable low-pass) and runs them on the voice's stereo or mono frames.
#include <cstdint>

#include "Units/audio/IIRParams.h"

// FType of a voice filter.
enum : int32_t {
    IIR_FastLP = 0,
    IIR_LowPass = 1,
    IIR_BandPass = 2,
    IIR_HighPass = 3,
    IIR_BandStop = 4,
    IIR_SVF_LP = 6,
};

// The channel's filter selection: entry 0 the fast low-pass, then "LP", "BP", "HP", "BS",
// "LPx2", "SVF LP", "SVF LPx2". A doubled filter runs a second pass on Mem2.
struct TVoiceFilterKind {
    int32_t FType;
    bool Doubled;
};
inline constexpr TVoiceFilterKind VoiceFilterKinds[8] = {
    {IIR_FastLP, false}, {IIR_LowPass, false}, {IIR_BandPass, false}, {IIR_HighPass, false},
    {IIR_BandStop, false}, {IIR_LowPass, true}, {IIR_SVF_LP, false}, {IIR_SVF_LP, true},
};

// Angular frequency per hertz and the highest cut-off in Hz at the mixing rate, for the
// engine's filter users; set by IIR_SetVoiceRate.
extern double IIR_OmegaPerHz;
extern double IIR_MaxCutoffHz;
void IIR_SetVoiceRate(double Rate);

// The biquad kinds 1..4 by FType; other kinds keep the coefficients. Computes in 64-bit and
// stores 32-bit floats.
void IIR_Design(TIIRParams& Params, double A, double AlphaOrBeta, double SinW, double CosW);

// Set-ups, once per processing block; a block whose values did not change costs no design.
void IIR_SetupBiquad(TIIRParams& Params, float Cutoff, float Resonance);
void IIR_SetupFastLP(TIIRParams& Params, float Cutoff, float Resonance);
void IIR_SetupSVF(TIIRParams& Params, float Cutoff, float Resonance);

// Stereo kernels; source and destination may be the same block. State values below 2^-24 become
// 0 after the block, so silence leaves no denormals behind.
void IIR_Biquad_32FS(const TIIRParams& Params, TIIRMem_S& State, const float* Src, float* Dst, int32_t Frames);
void IIR_SVF_32FS(const TIIRParams& Params, TIIRMem_S& State, const float* Src, float* Dst, int32_t Frames);
// Mono kernels on the left half of the state, for a mono voice filtered before it is widened.
void IIR_Biquad_32FM(const TIIRParams& Params, TIIRMem_S& State, const float* Src, float* Dst, int32_t Frames);
void IIR_SVF_32FM(const TIIRParams& Params, TIIRMem_S& State, const float* Src, float* Dst, int32_t Frames);
