#pragma once
// Range tests and clamps, wide integer arithmetic for time and position conversions, block
// memory operations, a grow-only scratch buffer, a repeatable hash value, the black-key test
// and the interlocked counters of lock-free code.
#include <cstdint>

bool ValueBetween(int64_t V, int64_t A, int64_t B); // inclusive, whichever bound is larger
inline bool ValueInRange(int64_t V, int64_t Min, int64_t Max) { return Min <= V && V <= Max; }
inline int64_t Min64(int64_t A, int64_t B) { return A < B ? A : B; }
inline int64_t Max64(int64_t A, int64_t B) { return A > B ? A : B; }
int64_t Clamp64(int64_t V, int64_t Lo, int64_t Hi);
float ClampSingle(float V, float Lo, float Hi);
inline float MinSingle(float A, float B) { return B > A ? A : B; }
float Min3Single(float A, float B, float C);
float Max3Single(float A, float B, float C);
// A made odd when B is odd, else A rounded up to even.
int64_t MatchParity(int64_t A, int64_t B);

// A * B / C through a 128-bit product, truncated toward zero.
int64_t MulDiv64(int64_t A, int64_t B, int64_t C);
// (A * B + C div 2) / C, for positive C.
int64_t MulDivRound64(int64_t A, int64_t B, int64_t C);
// Hi:Lo / D; Hi must be below D so that the quotient fits.
uint32_t Div64To32(uint32_t Lo, uint32_t Hi, uint32_t D);
uint32_t DivMod32(uint32_t A, uint32_t B, uint32_t& Rem);
inline int64_t ShiftRight64(int64_t A, int N) { return A >> (N & 63); }
// 2^32 div A, for A >= 2.
inline uint32_t Reciprocal32(uint32_t A) { return uint32_t((uint64_t(1) << 32) / A); }
inline int64_t Mul64(int64_t A, int64_t B) { return int64_t(uint64_t(A) * uint64_t(B)); }

// Block operations on the vector library's byte routines; counts above what one call takes
// are done in pieces.
void MoveMem(const void* Source, void* Dest, int64_t Count); // overlap-safe
void ZeroMem(void* Dest, int64_t Count);
void SwapMem(void* A, void* B, int64_t Count);

// A scratch buffer that only grows; its contents are not kept when it does.
struct TGrowBuffer {
    void* Buffer = nullptr;
    int32_t BufferLength = 0;

    void* GetBuffer(int32_t Len);
    void FreeBuffer();
};

// Entry i (-256..512) of ByteClamp is i limited to 0..255.
extern const uint8_t* const ByteClamp;

inline constexpr double InvSqrt2 = 0.70710678118654752440;       // 1/sqrt(2)
inline constexpr double InvSqrt3 = 0.57735026918962576451;       // 1/sqrt(3)
inline constexpr double InvTwoSqrtHalf = 0.70710678118654752440; // 1/(2 sqrt(0.5))
inline constexpr double SqrtHalf = 0.70710678118654752440;       // sqrt(0.5)

void SinCosSingle(float Theta, float& Sin, float& Cos);
// A repeatable value in 0 <= r < 1 for each X.
float HashRandom(double X);
bool IsBlackKey(int32_t Note); // notes down to -1200

// Full-barrier 32-bit interlocked operations.
int32_t InterlockedIncrementInt(int32_t& X);            // the new value
int32_t InterlockedDecrementInt(int32_t& X);            // the new value
int32_t InterlockedExchangeInt(int32_t& X, int32_t V);   // the old value
int32_t InterlockedExchangeAddInt(int32_t& X, int32_t N); // the old value
