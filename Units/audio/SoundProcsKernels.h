#pragma once
// The vector versions of the mixing and 16-bit conversion kernels, one set per instruction set.
// SoundProcs installs the widest set the processor runs at start-up; tests check every set the
// processor can run against the same scalar reference.
#include <cstdint>

#include "Units/audio/SoundProcs.h"

using TToInt16Proc = void (*)(const float* Src, int16_t* Dst, int32_t Count, float Scale);
using TToFloatProc = void (*)(const int16_t* Src, float* Dst, int32_t Count, float Scale);

struct TSoundProcsKernels {
    const char* Name;
    TAddGainLRProc AddGainLR_32FS;
    TAddRampLRProc AddRampLR_32FS;
    TAddGainLRProc AddGainLR_32FM_32FS;
    TAddRampLRProc AddRampLR_32FM_32FS;
    TGainProc AddGain_32FM;
    TToInt16Proc FloatToInt16;
    TToFloatProc Int16ToFloat;
};

extern const TSoundProcsKernels SSE2Kernels;
extern const TSoundProcsKernels AVX2Kernels;

// Whether this processor runs AVX2Kernels.
bool ProcessorHasAVX2();
