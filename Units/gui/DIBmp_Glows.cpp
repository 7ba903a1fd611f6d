#include <algorithm>
#include <bit>
#include <cmath>

#include "Units/gui/DIBAABox.h"
#include "Units/gui/DIBArith.h"
#include "Units/gui/DIBKernels.h"
#include "Units/gui/DIBOpacityWrite.h"
#include "Units/gui/DIBScratch.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

// Ordered dither offsets of the multiplying glow, in 1/64.
constexpr int32_t MulDither[16] = {32, 36, 40, 44, 0, 4, 8, 12, 48, 52, 56, 60, 16, 20, 24, 28};

int32_t Mod16(int32_t v) { return ((v % 16) + 16) % 16; }

// The squared (elliptical) distances of every pixel of Box from (x, y), row after row: dx^2 +
// (dy / a)^2 in single precision.
void SquaredDistances(const TRect& Box, float x, float y, float a, float* R2)
{
    const int32_t W = BoxWidth(Box);
    ippsVectorSlope_32f(R2, W, double(Box.Left) - x, 1.0);
    ippsSqr_32f_I(R2, W);
    for (int32_t j = Box.Bottom - 1; j >= Box.Top; --j) {
        const float q = float((double(j) - y) / a);
        ippsAddC_32f(R2, q * q, R2 + int64_t(j - Box.Top) * W, W);
    }
}

// The tension profile p(u) = ((T + 1)^(1 - u) - 1) / T, at most 1, of distances R
// with u = (R - Inner) / (Outer - Inner), into P.
void TensionProfile(float* R, float* P, int32_t N, float Inner, float Outer, float T)
{
    ippsSubCRev_32f(R, Outer, P, N);
    ippsMulC_32f_I(std::log(T + 1) / (Outer - Inner), P, N);
    ippsExp_32f_A11(P, P, N);
    ippsSubC_32f_I(1.0f, P, N);
    ippsMulC_32f_I(1 / T, P, N);
    ippsThreshold_GT_32f_I(P, N, 1.0f);
}

// Noise depending only on a pixel's place about the centre: a hash of its squared distance.
uint32_t DistanceNoise(float R2)
{
    return ((std::bit_cast<uint32_t>(R2) * 1428303377u) ^ 1345603073u) * 1659403457u >> 24;
}

// Values v as integers v x Scale / 256, rounded, or noise-dithered to floor((trunc(v x Scale) +
// n) / 256). V is overwritten.
void ToOpacities(float* V, const float* R2, int32_t* Out, int32_t N, float Scale, bool Dither)
{
    if (!Dither) {
        ippsMulC_32f_I(Scale / 256, V, N);
        ippsConvert_32f32s_Sfs(V, Out, N, ippRndNear, 0);
        return;
    }
    for (int32_t k = 0; k < N; ++k)
        Out[k] = (TruncToPixel(double(V[k]) * Scale) + int32_t(DistanceNoise(R2[k]))) >> 8;
}


} // namespace

void TDIB::DrawGlowCircle_A(float x, float y, float d1, float d2, uint32_t Color, float Alpha, float Tension)
{
    // Without a positive tension the fade is 0 / 0.
    TRect Box;
    if (!(d2 - d1 > 0) || !(Tension > 0) || !AABox(*this, x - double(d2), y - double(d2), x + double(d2),
                                                   y + double(d2), 0.5, Box))
        return;
    const int32_t N = BoxWidth(Box) * BoxHeight(Box);
    const TScratchArrays S(4, N, 4);
    float *R = S.F(0), *P = S.F(1), *Q = S.F(2);
    SquaredDistances(Box, x, y, 1, R);
    ippsSqrt_32f_A11(R, R, N);
    ippsSubC_32f(R, d1 - 1, Q, N); // the inner rim r - d1 + 1
    ippsThreshold_GT_32f_I(Q, N, 1.0f);
    TensionProfile(R, P, N, d1, d2, Tension);
    ippsMul_32f_I(Q, P, N);
    ippsMulC_32f_I(256 * Alpha, P, N);
    ippsConvert_32f32s_Sfs(P, S.I(3), N, ippRndNear, 0);
    PutBoxOpacities(*this, Box, S.I(3), Color, false);
}

void TDIB::DrawInvGlowCircle_A(float x, float y, float d1, float d2, uint32_t Color, float Alpha, bool Squared)
{
    TRect Box;
    if (!(d2 - d1 > 0) || !AABox(*this, x - double(d2), y - double(d2), x + double(d2), y + double(d2), 0.5, Box))
        return;
    const int32_t N = BoxWidth(Box) * BoxHeight(Box);
    const TScratchArrays S(3, N, 4);
    float *R = S.F(0), *U = S.F(1);
    SquaredDistances(Box, x, y, 1, R);
    ippsSqrt_32f_A11(R, R, N);
    ippsSubC_32f(R, d1, U, N);
    ippsMulC_32f_I(1 / (d2 - d1), U, N);
    if (Squared) {
        ippsSqr_32f_I(U, N);
        ippsSqr_32f_I(U, N);
    }
    ippsSubCRev_32f_I(d2, R, N); // the outer rim d2 - r
    ippsThreshold_GT_32f_I(R, N, 1.0f);
    ippsMul_32f_I(R, U, N);
    ippsMulC_32f_I(256 * Alpha, U, N);
    ippsConvert_32f32s_Sfs(U, S.I(2), N, ippRndNear, 0);
    PutBoxOpacities(*this, Box, S.I(2), Color, true);
}

void TDIB::DrawAspectGlowCircle_A(float x, float y, float d2, float a, uint32_t Color, float Alpha, float Tension)
{
    // A flat or negative aspect has no ellipse.
    if (!(d2 > 0) || !(a > 0))
        return;
    TRect Box;
    const double h = double(d2) * a;
    if (FPixelMode == PM_Mul) {
        if ((FBitCount != 24 && FBitCount != 32) || !IntersectClipR(FClipR, Box))
            return;
    } else if (!AABox(*this, x - double(d2), y - h, x + double(d2), y + h, 0.5, Box)) {
        return;
    }
    const int32_t W = BoxWidth(Box), N = W * BoxHeight(Box);
    const TScratchArrays S(4, N, 4);
    float *R2 = S.F(0), *R = S.F(1), *P = S.F(2);
    int32_t* Out = S.I(3);
    SquaredDistances(Box, x, y, a, R2);
    ippsSqrt_32f_A11(R2, R, N);
    if (Tension != 0) {
        TensionProfile(R, P, N, 0, d2, Tension);
    } else {
        ippsMulC_32f(R, -1 / d2, P, N);
        ippsAddC_32f_I(1.0f, P, N);
        ippsThreshold_GT_32f_I(P, N, 1.0f);
    }
    const float APrime = 256 * Alpha;
    const bool Dither = DitherMode >= 1;

    if (AddsGrey(*this, Color)) {
        ToOpacities(P, R2, Out, N, APrime * float(Color & 255), Dither);
        for (int32_t j = Box.Top; j < Box.Bottom; ++j) {
            uint8_t* Row = GetPixelP(Box.Left, j);
            AddGreyRow(Row, Row, W, Out + int64_t(j - Box.Top) * W);
        }
        return;
    }
    if (FPixelMode == PM_Mul) {
        // Each byte times (g + p A') / 256 plus the ordered dither; outside the glow times g / 256.
        ippsThreshold_LT_32f_I(P, N, 0.0f);
        ippsMulC_32f_I(APrime / 256, P, N);
        ippsAddC_32f_I(float(Color >> 24) / 256, P, N);
        const int32_t s0 = 4 * (Box.Left - DitherX);
        for (int32_t j = Box.Top; j < Box.Bottom; ++j) {
            const float* F = P + int64_t(j - Box.Top) * W;
            const int32_t s = Mod16(s0 + 7 * (j - DitherY));
            uint8_t* p = GetPixelP(Box.Left, j);
            for (int32_t i = 0; i < W; ++i, p += FByteCount)
                for (int k = 0; k < FByteCount; ++k) {
                    const float t = float(MulDither[(s + 4 * (i % 4) + k) % 16]) / 64;
                    p[k] = Sat8(TruncToPixel(p[k] * F[i] + t));
                }
        }
        return;
    }
    ToOpacities(P, R2, Out, N, APrime * 256, Dither);
    PutBoxOpacities(*this, Box, Out, Color, false);
}
