// The SSE2 kernel set: four lanes, the baseline of every x86-64 processor.
#include <emmintrin.h>

#include "Units/audio/SoundProcsKernels.h"

namespace {

struct TSSE2 {
    using T = __m128;
    static constexpr int32_t Width = 4;
    static constexpr int32_t Frames = 2;
    static T Load(const float* P) { return _mm_loadu_ps(P); }
    static void Store(float* P, T V) { _mm_storeu_ps(P, V); }
    static T Add(T A, T B) { return _mm_add_ps(A, B); }
    static T Mul(T A, T B) { return _mm_mul_ps(A, B); }
    static T Set(float X) { return _mm_set1_ps(X); }
    static T Pairs(float L, float R) { return _mm_setr_ps(L, R, L, R); }
    static T FrameIndexes() { return _mm_setr_ps(0, 0, 1, 1); }
    // Mono values m0..m3 as the stereo frames (m0, m0, m1, m1) and (m2, m2, m3, m3).
    static void Widen(T V, T& A, T& B)
    {
        A = _mm_unpacklo_ps(V, V);
        B = _mm_unpackhi_ps(V, V);
    }
    static __m128i RoundSaturate(T X)
    {
        X = _mm_and_ps(X, _mm_cmpord_ps(X, X));
        X = _mm_min_ps(_mm_max_ps(X, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
        return _mm_cvtps_epi32(X);
    }
    static void StoreInt16(int16_t* P, T A, T B)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(P), _mm_packs_epi32(RoundSaturate(A), RoundSaturate(B)));
    }
    static void LoadInt16(const int16_t* P, T& A, T& B)
    {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        A = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(V, V), 16));
        B = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(V, V), 16));
    }
};

// For buffers aligned to 16 bytes.
struct TSSE2Aligned : TSSE2 {
    static T Load(const float* P) { return _mm_load_ps(P); }
};

#include "Units/audio/SoundProcsLoops.h"

} // namespace

const TSoundProcsKernels SSE2Kernels = KernelsOf<TSSE2, TSSE2Aligned>("SSE2");
