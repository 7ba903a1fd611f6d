#include "platform/dsp_ipp/ipps.h"

#include <cmath>

#include "platform/win/ByteOrder.h"

namespace {

IppStatus CheckArgs(const void* pSrc, const void* pDst, int len)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    return ippStsNoErr;
}

// Adding and taking away 1.5 x 2^52 rounds a double of magnitude below 2^51 to an integer in the
// current rounding mode (to nearest, ties to even): a form the compiler vectorises, unlike rint.
constexpr double RoundMagic = 6755399441055744.0;

inline double RoundNear(double X) { return (X + RoundMagic) - RoundMagic; }

inline double RoundBy(double X, IppRoundMode Mode)
{
    switch (Mode) {
    case ippRndZero: return std::trunc(X);
    case ippRndFinancial: return std::round(X);
    default: return RoundNear(X);
    }
}

inline double Clamp(double X, double Lo, double Hi) { return X < Lo ? Lo : (X > Hi ? Hi : X); }

// The same for floats of magnitude below 2^22 (1.5 x 2^23).
constexpr float RoundMagicF = 12582912.0f;

inline float RoundNearF(float X) { return (X + RoundMagicF) - RoundMagicF; }

// Float to a saturated integer type; NaN gives 0. Round-to-nearest has its own loop so that it
// vectorises; the other modes are rare.
// Plain element conversions: widening, or double to float rounding to nearest.
template <typename TFrom, typename TTo>
IppStatus CastEach(const TFrom* pSrc, TTo* pDst, int len)
{
    if (IppStatus Status = CheckArgs(pSrc, pDst, len))
        return Status;
    for (int i = 0; i < len; i++)
        pDst[i] = TTo(pSrc[i]);
    return ippStsNoErr;
}

template <typename TInt>
IppStatus FloatToInt(const Ipp32f* __restrict pSrc, TInt* __restrict pDst, int len, IppRoundMode rndMode,
                     int scaleFactor, double Lo, double Hi)
{
    if (IppStatus Status = CheckArgs(pSrc, pDst, len))
        return Status;
    const double Scale = std::ldexp(1.0, -scaleFactor);
    if (rndMode == ippRndNear) {
        for (int i = 0; i < len; i++) {
            double X = double(pSrc[i]) * Scale;
            X = X == X ? Clamp(X, Lo, Hi) : 0.0;
            pDst[i] = TInt(RoundNear(X));
        }
    } else {
        for (int i = 0; i < len; i++) {
            double X = double(pSrc[i]) * Scale;
            pDst[i] = X == X ? TInt(Clamp(RoundBy(X, rndMode), Lo, Hi)) : TInt(0);
        }
    }
    return ippStsNoErr;
}

template <typename TInt>
IppStatus IntToFloat(const TInt* __restrict pSrc, Ipp32f* __restrict pDst, int len, int scaleFactor)
{
    if (IppStatus Status = CheckArgs(pSrc, pDst, len))
        return Status;
    const double Scale = std::ldexp(1.0, -scaleFactor);
    for (int i = 0; i < len; i++)
        pDst[i] = Ipp32f(double(pSrc[i]) * Scale);
    return ippStsNoErr;
}

} // namespace

IppStatus ippsConvert_16s32f(const Ipp16s* pSrc, Ipp32f* pDst, int len) { return IntToFloat(pSrc, pDst, len, 0); }

IppStatus ippsConvert_16s32f_Sfs(const Ipp16s* pSrc, Ipp32f* pDst, int len, int scaleFactor)
{
    // Where the scale is a normal float, a 16-bit value times it is exact in single precision:
    // the same result as through double, in a loop the compiler keeps in float vectors.
    if (scaleFactor < -126 || scaleFactor > 126)
        return IntToFloat(pSrc, pDst, len, scaleFactor);
    if (IppStatus Status = CheckArgs(pSrc, pDst, len))
        return Status;
    const float Scale = std::ldexp(1.0f, -scaleFactor);
    const Ipp16s* __restrict Src = pSrc;
    Ipp32f* __restrict Dst = pDst;
    for (int i = 0; i < len; i++)
        Dst[i] = float(Src[i]) * Scale;
    return ippStsNoErr;
}

IppStatus ippsConvert_32f16s_Sfs(const Ipp32f* pSrc, Ipp16s* pDst, int len, IppRoundMode rndMode,
                                 int scaleFactor)
{
    if (rndMode != ippRndNear || scaleFactor < -126 || scaleFactor > 126)
        return FloatToInt(pSrc, pDst, len, rndMode, scaleFactor, -32768.0, 32767.0);
    if (IppStatus Status = CheckArgs(pSrc, pDst, len))
        return Status;
    // The hot path of every 16-bit render: single precision is exact here, as scaling by a
    // power of two only loses values far below the rounding step.
    const float Scale = std::ldexp(1.0f, -scaleFactor);
    const Ipp32f* __restrict Src = pSrc;
    Ipp16s* __restrict Dst = pDst;
    for (int i = 0; i < len; i++) {
        float X = Src[i] * Scale;
        X = X == X ? X : 0.0f;
        X = X < -32768.0f ? -32768.0f : (X > 32767.0f ? 32767.0f : X);
        Dst[i] = Ipp16s(int32_t(RoundNearF(X)));
    }
    return ippStsNoErr;
}

IppStatus ippsConvert_16s32s(const Ipp16s* pSrc, Ipp32s* pDst, int len) { return CastEach(pSrc, pDst, len); }

IppStatus ippsConvert_32s16s_Sfs(const Ipp32s* pSrc, Ipp16s* pDst, int len, int scaleFactor)
{
    if (IppStatus Status = CheckArgs(pSrc, pDst, len))
        return Status;
    // Exact in double for every 32-bit value and scale, so rounding matches the integer result.
    const double Scale = std::ldexp(1.0, -scaleFactor);
    for (int i = 0; i < len; i++)
        pDst[i] = Ipp16s(RoundNear(Clamp(double(pSrc[i]) * Scale, -32768.0, 32767.0)));
    return ippStsNoErr;
}

IppStatus ippsConvert_32s32f(const Ipp32s* pSrc, Ipp32f* pDst, int len) { return IntToFloat(pSrc, pDst, len, 0); }

IppStatus ippsConvert_32s32f_Sfs(const Ipp32s* pSrc, Ipp32f* pDst, int len, int scaleFactor)
{
    return IntToFloat(pSrc, pDst, len, scaleFactor);
}

IppStatus ippsConvert_32f32s_Sfs(const Ipp32f* pSrc, Ipp32s* pDst, int len, IppRoundMode rndMode,
                                 int scaleFactor)
{
    return FloatToInt(pSrc, pDst, len, rndMode, scaleFactor, -2147483648.0, 2147483647.0);
}

IppStatus ippsConvert_24s32f(const Ipp8u* pSrc, Ipp32f* pDst, int len)
{
    return ippsConvert_24s32f_Sfs(pSrc, pDst, len, 0);
}

IppStatus ippsConvert_24s32f_Sfs(const Ipp8u* pSrc, Ipp32f* pDst, int len, int scaleFactor)
{
    if (IppStatus Status = CheckArgs(pSrc, pDst, len))
        return Status;
    const double Scale = std::ldexp(1.0, -scaleFactor);
    for (int i = 0; i < len; i++)
        pDst[i] = Ipp32f(double(GetLE24S(pSrc + 3 * i)) * Scale);
    return ippStsNoErr;
}

IppStatus ippsConvert_32f24s_Sfs(const Ipp32f* pSrc, Ipp8u* pDst, int len, int scaleFactor)
{
    if (IppStatus Status = CheckArgs(pSrc, pDst, len))
        return Status;
    const double Scale = std::ldexp(1.0, -scaleFactor);
    for (int i = 0; i < len; i++) {
        double X = double(pSrc[i]) * Scale;
        X = X == X ? Clamp(X, -8388608.0, 8388607.0) : 0.0;
        const uint32_t V = uint32_t(int32_t(RoundNear(X)));
        pDst[3 * i] = Ipp8u(V);
        pDst[3 * i + 1] = Ipp8u(V >> 8);
        pDst[3 * i + 2] = Ipp8u(V >> 16);
    }
    return ippStsNoErr;
}

IppStatus ippsConvert_32f64f(const Ipp32f* pSrc, Ipp64f* pDst, int len) { return CastEach(pSrc, pDst, len); }

IppStatus ippsConvert_64f32f(const Ipp64f* pSrc, Ipp32f* pDst, int len) { return CastEach(pSrc, pDst, len); }
