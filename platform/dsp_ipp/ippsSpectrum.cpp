/*
 * Works on spectra and sample blocks: complex to real conversions, products of packed spectra,
 * channel interleaving, a Kaiser window and direct convolution. The packed product uses the layout
 * that the real FFTs produce, so it can sit between a forward and an inverse transform. Bad
 * pointers and lengths are reported by status.
 */
#include "platform/dsp_ipp/ipps.h"

#include <cmath>

namespace {

// Callers write if (IppStatus S = CheckLength(len)), which relies on ippStsNoErr being zero.
inline IppStatus CheckLength(int len) { return len > 0 ? ippStsNoErr : ippStsSizeErr; }

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double X)
{
    // Term k is Q^k / (k!)^2, made from the one before by a factor Q / k^2. For X = 2, Q is 1 and
    // the sum runs 1 + 1 + 0.25 + 0.0278 + ..., about 2.2796.
    double Sum = 1, Term = 1;
    const double Q = X * X / 4;
    // Stops once a term is too small to alter a double sum; the cap bounds the work for large X.
    for (int k = 1; k < 500 && Term > Sum * 1e-17; k++) {
        Term *= Q / (double(k) * k);
        Sum += Term;
    }
    return Sum;
}

} // namespace

IppStatus ippsPowerSpectr_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (IppStatus S = CheckLength(len))
        return S;
    // No square root is taken: (3, 4) gives 25, where ippsMagnitude_32fc gives 5.
    for (int i = 0; i < len; i++)
        pDst[i] = pSrc[i].re * pSrc[i].re + pSrc[i].im * pSrc[i].im;
    return ippStsNoErr;
}

IppStatus ippsMagnitude_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (IppStatus S = CheckLength(len))
        return S;
    for (int i = 0; i < len; i++)
        pDst[i] = std::sqrt(pSrc[i].re * pSrc[i].re + pSrc[i].im * pSrc[i].im);
    return ippStsNoErr;
}

IppStatus ippsCplxToReal_32fc(const Ipp32fc* pSrc, Ipp32f* pDstRe, Ipp32f* pDstIm, int len)
{
    if (!pSrc || !pDstRe || !pDstIm)
        return ippStsNullPtrErr;
    if (IppStatus S = CheckLength(len))
        return S;
    for (int i = 0; i < len; i++) {
        pDstRe[i] = pSrc[i].re;
        pDstIm[i] = pSrc[i].im;
    }
    return ippStsNoErr;
}

IppStatus ippsRealToCplx_32f(const Ipp32f* pSrcRe, const Ipp32f* pSrcIm, Ipp32fc* pDst, int len)
{
    // pSrcIm is left out of the check because null is allowed and means an imaginary part of zero.
    if (!pSrcRe || !pDst)
        return ippStsNullPtrErr;
    if (IppStatus S = CheckLength(len))
        return S;
    // Two loops, so that each vectorises (interleaving stereo sample blocks goes through here).
    if (pSrcIm)
        for (int i = 0; i < len; i++)
            pDst[i] = {pSrcRe[i], pSrcIm[i]};
    else
        for (int i = 0; i < len; i++)
            pDst[i] = {pSrcRe[i], 0.0f};
    return ippStsNoErr;
}

IppStatus ippsMulPack_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    if (!pSrc1 || !pSrc2 || !pDst)
        return ippStsNullPtrErr;
    if (IppStatus S = CheckLength(len))
        return S;
    // DC and (for even lengths) the value at N/2 are real; the pairs between are complex.
    pDst[0] = pSrc1[0] * pSrc2[0];
    // For len = 8 there are 3 pairs at indices 1 to 6, leaving index 7 for N/2. For len = 7 the
    // same 3 pairs reach the end.
    const int Pairs = (len - 1) / 2;
    for (int k = 0; k < Pairs; k++) {
        const int i = 1 + 2 * k;
        // All four values are loaded before either store, so pDst may be one of the sources;
        // ippsMulPack_32f_I depends on this.
        const float Re1 = pSrc1[i], Im1 = pSrc1[i + 1], Re2 = pSrc2[i], Im2 = pSrc2[i + 1];
        pDst[i] = Re1 * Re2 - Im1 * Im2;
        pDst[i + 1] = Re1 * Im2 + Im1 * Re2;
    }
    if (len % 2 == 0)
        pDst[len - 1] = pSrc1[len - 1] * pSrc2[len - 1];
    return ippStsNoErr;
}

IppStatus ippsMulPack_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
{
    return ippsMulPack_32f(pSrc, pSrcDst, pSrcDst, len);
}

IppStatus ippsInterleave_32f(const Ipp32f* const* pSrc, int numChannels, int len, Ipp32f* pDst)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (numChannels <= 0 || len <= 0)
        return ippStsSizeErr;
    for (int c = 0; c < numChannels; c++) {
        // Checked channel by channel, so channels before a null one have already been written when
        // the error returns.
        if (!pSrc[c])
            return ippStsNullPtrErr;
        // With 2 channels, sample 3 of channel 1 lands at 3 * 2 + 1 = 7.
        for (int i = 0; i < len; i++)
            pDst[size_t(i) * numChannels + c] = pSrc[c][i];
    }
    return ippStsNoErr;
}

IppStatus ippsDeinterleave_32f(const Ipp32f* pSrc, int numChannels, int len, Ipp32f** pDst)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (numChannels <= 0 || len <= 0)
        return ippStsSizeErr;
    for (int c = 0; c < numChannels; c++) {
        // As in ippsInterleave_32f, earlier channels are already filled if a later pointer is
        // null.
        if (!pDst[c])
            return ippStsNullPtrErr;
        for (int i = 0; i < len; i++)
            pDst[c][i] = pSrc[size_t(i) * numChannels + c];
    }
    return ippStsNoErr;
}

// Multiplies the window into the data. The shape parameter is alpha * Half, so for a fixed alpha
// it grows with the length.
IppStatus ippsWinKaiser_32f_I(Ipp32f* pSrcDst, int len, Ipp32f alpha)
{
    if (!pSrcDst)
        return ippStsNullPtrErr;
    if (IppStatus S = CheckLength(len))
        return S;
    // A single sample is the window's centre, where the weight is 1.
    if (len == 1)
        return ippStsNoErr;
    const double Half = (len - 1) / 2.0;
    const double Norm = 1 / BesselI0(double(alpha) * Half);
    for (int i = 0; i < len; i++) {
        // For len = 5, Half is 2 and D runs from -2 to 2: the ends get weight 1 / I0(2 * alpha)
        // and the centre gets 1.
        const double D = i - Half;
        pSrcDst[i] = Ipp32f(pSrcDst[i] * BesselI0(alpha * std::sqrt(std::fmax(Half * Half - D * D, 0.0))) * Norm);
    }
    return ippStsNoErr;
}

// Full convolution: pDst needs len1 + len2 - 1 values and must not overlap the inputs, which are
// read again for later outputs.
IppStatus ippsConv_32f(const Ipp32f* pSrc1, int len1, const Ipp32f* pSrc2, int len2, Ipp32f* pDst)
{
    if (!pSrc1 || !pSrc2 || !pDst)
        return ippStsNullPtrErr;
    if (len1 <= 0 || len2 <= 0)
        return ippStsSizeErr;
    for (int n = 0; n < len1 + len2 - 1; n++) {
        // Lo and Hi keep both indices in range. For len1 = 4, len2 = 3 and n = 4, k runs from 2 to
        // 3 and pairs with pSrc2[2] and pSrc2[1].
        const int Lo = n - len2 + 1 > 0 ? n - len2 + 1 : 0;
        const int Hi = n < len1 - 1 ? n : len1 - 1;
        // Summed in double, then rounded to float once per output.
        double Sum = 0;
        for (int k = Lo; k <= Hi; k++)
            Sum += double(pSrc1[k]) * pSrc2[n - k];
        pDst[n] = Ipp32f(Sum);
    }
    return ippStsNoErr;
}
