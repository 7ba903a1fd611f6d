#pragma once
// Image primitives under their conventional ippi names and signatures: our own code. Images are
// a first-pixel pointer and a row step in bytes; a region (width, height) of <= 0 does nothing
// and answers ippStsSizeErr. C3 and C4 are three- and four-byte pixels; AC4 four-byte pixels
// whose fourth byte is left alone.
#include "platform/dsp_ipp/ipps.h"

struct IppiSize {
    int width;
    int height;
};

IppStatus ippiCopy_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
IppStatus ippiCopy_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
IppStatus ippiCopy_8u_C3AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
IppStatus ippiCopy_8u_AC4C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
// One byte a pixel into the byte of four-byte pixels that pDst points at.
IppStatus ippiCopy_8u_C1C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
// Byte rows; flags 1 asks for stores that bypass the cache (a hint only).
IppStatus ippiCopyManaged_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                 int flags);
IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize);

// The source region is copied into the larger destination region at (leftBorderWidth,
// topBorderHeight); the border around it is the constant pixel, or repeats the nearest edge pixel.
IppStatus ippiCopyConstBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep,
                                     IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth,
                                     const Ipp8u value[3]);
IppStatus ippiCopyConstBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep,
                                     IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth,
                                     const Ipp8u value[4]);
IppStatus ippiCopyReplicateBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                         int dstStep, IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth);
IppStatus ippiCopyReplicateBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                         int dstStep, IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth);

// In place, saturating, per-channel constant; the result is scaled by 2^-scaleFactor and
// rounded to nearest, ties to even.
IppStatus ippiAddC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor);
IppStatus ippiAddC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor);
IppStatus ippiSubC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor);
IppStatus ippiSubC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor);
IppStatus ippiMulC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor);
// Colour bytes become c x alpha / 255, rounded to nearest; alpha stays.
IppStatus ippiAlphaPremul_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);

// Porter-Duff compositing of two images at constant opacities alpha1 and alpha2 (0..255 for 0..1),
// every channel a colour; the Premul kinds take the pixels as already multiplied by their
// opacity. Results are rounded to nearest and limited to 255.
constexpr IppStatus ippStsAlphaTypeErr = -90;
enum IppiAlphaType {
    ippAlphaOver,
    ippAlphaIn,
    ippAlphaOut,
    ippAlphaATop,
    ippAlphaXor,
    ippAlphaPlus,
    ippAlphaOverPremul,
    ippAlphaInPremul,
    ippAlphaOutPremul,
    ippAlphaATopPremul,
    ippAlphaXorPremul,
    ippAlphaPlusPremul
};
IppStatus ippiAlphaCompC_8u_C3R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step,
                                Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType);
IppStatus ippiAlphaCompC_8u_C4R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step,
                                Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType);

// Resampling. A source region is mapped by destination = source x factor + shift (whole-image
// coordinates) and written inside the destination region wherever a pixel's centre falls in the
// mapped region (with IPPI_SUBPIXEL_EDGE also the partly covered pixels around it, blended by
// coverage). Reads stay inside the source region, its edge pixels repeated. Shrinking widens
// the filters; supersampling averages the area each destination pixel covers (linear when
// enlarging).
struct IppiRect {
    int x;
    int y;
    int width;
    int height;
};
constexpr int IPPI_INTER_NN = 1;
constexpr int IPPI_INTER_LINEAR = 2;
constexpr int IPPI_INTER_CUBIC = 4; // Catmull-Rom
constexpr int IPPI_INTER_SUPER = 8;
constexpr int IPPI_INTER_LANCZOS = 16; // three lobes
constexpr int IPPI_SUBPIXEL_EDGE = 0x40000000;
constexpr IppStatus ippStsInterpolationErr = -22;
// The work buffer ResizeSqrPixel needs (a byte: it keeps the few rows it filters at a time
// itself, as many as the vertical filter's taps); ippStsInterpolationErr for an unknown method.
IppStatus ippiResizeGetBufSize(IppiRect srcROI, IppiRect dstROI, int nChannel, int interpolation, int* pSize);
IppStatus ippiResizeSqrPixel_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                                    int dstStep, IppiRect dstROI, double xFactor, double yFactor, double xShift,
                                    double yShift, int interpolation, Ipp8u* pBuffer);
IppStatus ippiResizeSqrPixel_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                                    int dstStep, IppiRect dstROI, double xFactor, double yFactor, double xShift,
                                    double yShift, int interpolation, Ipp8u* pBuffer);
IppStatus ippiResizeSqrPixel_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                                    int dstStep, IppiRect dstROI, double xFactor, double yFactor, double xShift,
                                    double yShift, int interpolation, Ipp8u* pBuffer);
// The older form: the source region's top-left to the destination's first pixel, no shift.
IppStatus ippiResize_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                            int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation);
IppStatus ippiResize_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                            int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation);

// Quadrilateral warps of four-byte pixels: the source region is mapped so that srcQuad lands on
// dstQuad (affine from their first three corners, or perspective), written inside the
// destination region where a pixel's centre falls inside dstQuad. Nearest neighbour for
// IPPI_INTER_NN, bilinear otherwise; reads stay inside the source region.
IppStatus ippiWarpAffineQuad_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                    const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi,
                                    const double dstQuad[4][2], int interpolation);
IppStatus ippiWarpPerspectiveQuad_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                         const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi,
                                         const double dstQuad[4][2], int interpolation);

// Neighbourhood filters. A mask of maskSize cells is placed with its anchor cell on each pixel
// of the region; the in-place forms read the pixels the mask covers around the region, so the
// caller keeps those inside the image. Box results are the mean of the mask, rounded to nearest,
// ties to even; every channel is filtered (alpha too).
struct IppiPoint {
    int x;
    int y;
};
enum IppiBorderType { ippBorderConst = 0, ippBorderRepl = 1 };
enum IppDataType { ipp8u = 1 };
constexpr IppStatus ippStsMaskSizeErr = -33;
constexpr IppStatus ippStsAnchorErr = -34;
constexpr IppStatus ippStsBorderErr = -225;
constexpr IppStatus ippStsDivisorErr = -51;
constexpr IppStatus ippStsDataTypeErr = -12;
IppStatus ippiFilterBox_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor);
IppStatus ippiFilterBox_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor);
IppStatus ippiFilterBox_8u_C4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor);
// The bordered box filter centres the mask (anchor (maskSize - 1) / 2) and supplies the pixels
// outside the source region by the border rule: the constant borderValue, or the nearest edge
// pixel. The work buffer's size comes from the GetBufferSize call. The source is read as the
// results are written: the destination must not overlap it.
IppStatus ippiFilterBoxBorderGetBufferSize(IppiSize roiSize, IppiSize maskSize, IppDataType dataType, int numChannels,
                                           int* pBufferSize);
IppStatus ippiFilterBoxBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                     IppiSize maskSize, IppiBorderType border, const Ipp8u borderValue[4],
                                     Ipp8u* pBuffer);
// General integer filter of four-byte pixels: the weighted sum of the covered pixels with the
// kernel applied in reverse order (the last weight on the first cell), divided by divisor,
// rounded to nearest (ties to even) and limited to 0..255.
IppStatus ippiFilter_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,
                            const Ipp32s* pKernel, IppiSize kernelSize, IppiPoint anchor, int divisor);
