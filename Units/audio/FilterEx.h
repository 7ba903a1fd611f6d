#pragma once
// The general biquad filter: eight classic kinds designed in 64-bit precision from kind, gain,
// frequency and Q, run by block kernels over mono or stereo frames.
#include <cstdint>

class TAudioRenderer;

enum : int32_t {
    FilterEx_LowPass = 1,
    FilterEx_BandPass = 2,
    FilterEx_BandStop = 3,
    FilterEx_HighPass = 4,
    FilterEx_AllPass = 5,
    FilterEx_LowShelf = 6,
    FilterEx_Peaking = 7,
    FilterEx_HighShelf = 8,
};

// Positions in the filter state: inputs and outputs one and two frames back, left and right.
// The mono kernel uses the left ones.
enum : int32_t { FX_x1L, FX_x1R, FX_x2L, FX_x2R, FX_y1L, FX_y1R, FX_y2L, FX_y2R, FX_StateCount };

struct TFilterExParams {
    int32_t FType = 0;  // 1..8 above; other values keep the coefficients
    float Gain = 0.0f;  // dB
    float Freq = 0.0f;  // Hz
    float Q = 0.0f;     // 0..1 knob
    double State[FX_StateCount] = {};
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0; // a0 = 1
};

// Coefficients of kind FType from A, alpha (beta for the shelves) and the sine and cosine of w.
void FilterEx_Design(TFilterExParams& Params, double A, double AlphaOrBeta, double SinW, double CosW);
// Limits Freq to the renderer's highest filter frequency (stored back), maps Q and Gain, designs.
void FilterEx_Update(TFilterExParams& Params, const TAudioRenderer& Renderer);

// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 per channel in 64-bit floats. Source and destination
// may be the same block. Every kernel flushes state values below 2^-24 to 0 after the block, so
// silence leaves no denormals behind.
void FilterEx_32FM(const TFilterExParams& Params, double* State, const float* Src, float* Dst, int32_t Frames);
void FilterEx_32FS(const TFilterExParams& Params, double* State, const float* Src, float* Dst, int32_t Frames);
void FilterEx_64FS(const TFilterExParams& Params, double* State, const double* Src, double* Dst, int32_t Frames);
// Without the b1 term, for the kinds whose b1 is 0.
void FilterEx_NoB1_32FS(const TFilterExParams& Params, double* State, const float* Src, float* Dst, int32_t Frames);
void FilterEx_NoB1_64FS(const TFilterExParams& Params, double* State, const double* Src, double* Dst, int32_t Frames);
