#pragma once
// The small filter record of the voice filter and the spring followers, and the spring
// followers themselves: a mass on a spring that follows the input (stiffness u, damping D).
#include <cstdint>

// 32 bytes of filter memory: biquad memories, or the 64-bit positions and speeds of a follower.
struct TIIRMem_S {
    union {
        struct {
            float Lx1, Rx1, Lx2, Rx2, Ly1, Ry1, Ly2, Ry2;
        };
        struct {
            double LPos, RPos, LSpeed, RSpeed;
        };
    };
};

struct TIIRParams {
    int32_t FType = 0;
    float Freq = 0;  // the followers' stiffness u
    float Q = 0;     // the followers' damping D
    float Gain = 0;
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    int32_t Dummy = 0;
    TIIRMem_S Mem = {};
    TIIRMem_S Mem2 = {};
};

void ResetFilterState(TIIRParams& Params);

// Per frame and channel: F := v + u (x - t); t := t + F; v := D x F. Afterwards positions and
// speeds of magnitude at most 2^-24 are stored as 0. Source and destination may be the same.
// Stereo, output the position; u starts at StartStiffness and rises by StiffnessInc per frame.
void SpringFollow_32FS(TIIRParams& Params, const float* Src, float* Dst, int32_t Frames, float StartStiffness,
                       float StiffnessInc);
// The same on mono frames; the right channel's state is set to the left's.
void SpringFollow_32FM(TIIRParams& Params, const float* Src, float* Dst, int32_t Frames, float StartStiffness,
                       float StiffnessInc);
// Mono, output the input minus the position, u = Freq.
void SpringHighPass_32FM(TIIRParams& Params, const float* Src, float* Dst, int32_t Count);
