#pragma once
// Parameter smoothers (64-bit) and attack/release followers. A smoothing time of T samples is
// the one-pole coefficient exp(ln 0.01 / T): after T samples 1 % of a step remains.
#include <cstdint>

inline constexpr double Ln001 = -4.60517018598809136804; // ln 0.01

double SmoothCoef(double T);

struct TSmoothingParams {
    double Coef[3] = {0, 0, 0};
    double Gain[3] = {0, 0, 0};  // output weights of type 1
    int32_t SType = -1;          // -1 none, 0 one-pole, 1 weighted parallel, 2 three stages, 3 two stages
};

struct TSmoothingMem {
    double Mem[3] = {0, 0, 0};
    double InitValue = 0;  // the running value of type 0, the reference value of types 1 to 3
};

// Types 0 to 3 as SType, and 4: Shape stages (may be fractional), stored as type 2. Shape is the
// stage ratio of type 1 (strictly between 0 and 1). A time of 0 or less gives type -1.
void SetupSmoother(TSmoothingParams& Params, int32_t SType, double Time, double Shape);
void ResetSmoother(TSmoothingMem& Mem, double Value);
// The smoothed value for the next input X.
double ProcessSmoother(const TSmoothingParams& Params, TSmoothingMem& Mem, double X);

struct TSmoothingAR {
    double CoefUp = 0;
    double CoefDown = 0;
    double MemL = 0;
    double MemR = 0;
    int32_t Symmetric = 0;  // 32-bit boolean: both coefficients equal
};

// Times in samples; 0 or less means immediate. Leaves the memories as they are.
void SetupAttackRelease(TSmoothingAR& Follower, double UpTime, double DownTime);
double FollowValue(TSmoothingAR& Follower, double X);

// Buffer followers, in place, filled before any audio thread runs. Each channel rises with CoefUp
// and falls with CoefDown; its memory is stored at the end, 0 once at or below 2^-24.
using TFollowBuffer32Proc = void (*)(TSmoothingAR& Follower, float* Buffer, int32_t Count);
using TFollowBuffer64Proc = void (*)(TSmoothingAR& Follower, double* Buffer, int32_t Count);
extern TFollowBuffer32Proc FollowBuffer_32FM;  // Count values, memory MemL
extern TFollowBuffer32Proc FollowBuffer_32FS;  // Count stereo frames
extern TFollowBuffer64Proc FollowBuffer_64FS;
