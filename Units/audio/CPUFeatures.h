#pragma once
// Whether this processor runs the kernels built for AVX2 with fused multiply-adds: tested once
// at start-up, so every caller picks the same path.
inline const bool ProcessorHasAVX2FMA = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
