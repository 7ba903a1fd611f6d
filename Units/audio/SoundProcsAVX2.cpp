// The AVX2 kernel set: eight lanes, installed only where the processor has AVX2. FMA stays off
// on purpose: a fused multiply-add would round differently from the SSE2 set.
#include <immintrin.h>

#include "Units/audio/SoundProcsKernels.h"

namespace {

struct TAVX2 {
    using T = __m256;
    static constexpr int32_t Width = 8;
    static constexpr int32_t Frames = 4;
    static T Load(const float* P) { return _mm256_loadu_ps(P); }
    static void Store(float* P, T V) { _mm256_storeu_ps(P, V); }
    static T Add(T A, T B) { return _mm256_add_ps(A, B); }
    static T Mul(T A, T B) { return _mm256_mul_ps(A, B); }
    static T Set(float X) { return _mm256_set1_ps(X); }
    static T Pairs(float L, float R) { return _mm256_setr_ps(L, R, L, R, L, R, L, R); }
    static T FrameIndexes() { return _mm256_setr_ps(0, 0, 1, 1, 2, 2, 3, 3); }
    // Mono values m0..m7 as the stereo frames of m0..m3 and of m4..m7 (unpacking works within
    // each 128-bit half, the permutes put the halves in order).
    static void Widen(T V, T& A, T& B)
    {
        const T Lo = _mm256_unpacklo_ps(V, V), Hi = _mm256_unpackhi_ps(V, V);
        A = _mm256_permute2f128_ps(Lo, Hi, 0x20);
        B = _mm256_permute2f128_ps(Lo, Hi, 0x31);
    }
    static __m256i RoundSaturate(T X)
    {
        X = _mm256_and_ps(X, _mm256_cmp_ps(X, X, _CMP_ORD_Q));
        X = _mm256_min_ps(_mm256_max_ps(X, _mm256_set1_ps(-32768.0f)), _mm256_set1_ps(32767.0f));
        return _mm256_cvtps_epi32(X);
    }
    static void StoreInt16(int16_t* P, T A, T B)
    {
        // Packing interleaves the 128-bit halves of A and B; the permute restores their order.
        const __m256i Packed = _mm256_packs_epi32(RoundSaturate(A), RoundSaturate(B));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(P), _mm256_permute4x64_epi64(Packed, 0xD8));
    }
    static void LoadInt16(const int16_t* P, T& A, T& B)
    {
        const __m128i Lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        const __m128i Hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 8));
        A = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(Lo));
        B = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(Hi));
    }
};

#include "Units/audio/SoundProcsLoops.h"

} // namespace

const TSoundProcsKernels AVX2Kernels = KernelsOf<TAVX2>("AVX2");
