#include <algorithm>

#include "platform/dsp_ipp/ippi.h"

namespace {

// The weights of the two pixels in units of 1 / 65025.
void Weights(IppiAlphaType Type, int a1, int a2, int& WA, int& WB)
{
    const int Full = 255 * 255;
    switch (Type) {
    case ippAlphaOver: WA = a1 * 255, WB = a2 * (255 - a1); break;
    case ippAlphaIn: WA = a1 * a2, WB = 0; break;
    case ippAlphaOut: WA = a1 * (255 - a2), WB = 0; break;
    case ippAlphaATop: WA = a1 * a2, WB = a2 * (255 - a1); break;
    case ippAlphaXor: WA = a1 * (255 - a2), WB = a2 * (255 - a1); break;
    case ippAlphaPlus: WA = a1 * 255, WB = a2 * 255; break;
    case ippAlphaOverPremul: WA = Full, WB = 255 * (255 - a1); break;
    case ippAlphaInPremul: WA = 255 * a2, WB = 0; break;
    case ippAlphaOutPremul: WA = 255 * (255 - a2), WB = 0; break;
    case ippAlphaATopPremul: WA = 255 * a2, WB = 255 * (255 - a1); break;
    case ippAlphaXorPremul: WA = 255 * (255 - a2), WB = 255 * (255 - a1); break;
    default: WA = Full, WB = Full; break;
    }
}

IppStatus AlphaCompC(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step, Ipp8u alpha2,
                     Ipp8u* pDst, int dstStep, IppiSize roi, IppiAlphaType Type, int Channels)
{
    if (!pSrc1 || !pSrc2 || !pDst)
        return ippStsNullPtrErr;
    if (roi.width <= 0 || roi.height <= 0)
        return ippStsSizeErr;
    if (Type < ippAlphaOver || Type > ippAlphaPlusPremul)
        return ippStsAlphaTypeErr;
    int WA, WB;
    Weights(Type, alpha1, alpha2, WA, WB);
    const int Count = roi.width * Channels;
    for (int y = 0; y < roi.height; ++y) {
        const Ipp8u* A = pSrc1 + intptr_t(y) * src1Step;
        const Ipp8u* B = pSrc2 + intptr_t(y) * src2Step;
        Ipp8u* D = pDst + intptr_t(y) * dstStep;
        for (int i = 0; i < Count; ++i)
            D[i] = Ipp8u(std::min(255, (A[i] * WA + B[i] * WB + 32512) / 65025));
    }
    return ippStsNoErr;
}

} // namespace

IppStatus ippiAlphaCompC_8u_C3R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step,
                                Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType)
{
    return AlphaCompC(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType, 3);
}

IppStatus ippiAlphaCompC_8u_C4R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step,
                                Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType)
{
    return AlphaCompC(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType, 4);
}
