/*
 * Warps four-byte pixels from a source quadrilateral onto a destination one by walking the
 * destination and looking backwards into the source, so no holes appear in the result. Each entry
 * point builds a 3x3 homogeneous matrix from destination to source, affine from three corners or
 * projective from four, and hands it to the shared Warp loop. Warp tests pixel centres against the
 * destination quadrilateral a row at a time, maps the survivors through the matrix, and samples by
 * nearest neighbour or bilinearly. Matrices are defined only up to a scale factor, which the
 * division by w removes.
 */
#include <algorithm>
#include <cmath>

#include "platform/dsp_ipp/ippi.h"

namespace {

using TMatrix = double[3][3];

// The projective map of the unit square's corners (0,0), (1,0), (1,1), (0,1) onto Quad.
void SquareToQuad(const double Q[4][2], TMatrix M)
{
    const double x0 = Q[0][0], y0 = Q[0][1], x1 = Q[1][0], y1 = Q[1][1];
    const double x2 = Q[2][0], y2 = Q[2][1], x3 = Q[3][0], y3 = Q[3][1];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double g = 0, h = 0;
    // For a parallelogram both sums vanish and g = h = 0 leaves the map affine: corners (0,0),
    // (2,0), (2,2), (0,2) give sx = 0 - 2 + 2 - 0 = 0.
    if (std::fabs(sx) > 1e-12 || std::fabs(sy) > 1e-12) {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double Den = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / Den;
        h = (dx1 * sy - sx * dy1) / Den;
    }
    const double R[3][3] = {{x1 - x0 + g * x1, x3 - x0 + h * x3, x0}, {y1 - y0 + g * y1, y3 - y0 + h * y3, y0}, {g, h, 1}};
    std::copy(&R[0][0], &R[0][0] + 9, &M[0][0]);
}

void Invert(const TMatrix M, TMatrix R)
{
    // This is the adjugate, the inverse times the determinant, with no division; the factor
    // cancels when Warp divides by w. R must not be the same array as M, which is still read while
    // R is filled.
    R[0][0] = M[1][1] * M[2][2] - M[1][2] * M[2][1];
    R[0][1] = M[0][2] * M[2][1] - M[0][1] * M[2][2];
    R[0][2] = M[0][1] * M[1][2] - M[0][2] * M[1][1];
    R[1][0] = M[1][2] * M[2][0] - M[1][0] * M[2][2];
    R[1][1] = M[0][0] * M[2][2] - M[0][2] * M[2][0];
    R[1][2] = M[0][2] * M[1][0] - M[0][0] * M[1][2];
    R[2][0] = M[1][0] * M[2][1] - M[1][1] * M[2][0];
    R[2][1] = M[0][1] * M[2][0] - M[0][0] * M[2][1];
    R[2][2] = M[0][0] * M[1][1] - M[0][1] * M[1][0];
}

void Multiply(const TMatrix A, const TMatrix B, TMatrix R)
{
    // The product applies B first, then A. R must be distinct from both, since their elements are
    // read after R's first ones are written.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j];
}

// The affine map taking the first three corners of From onto those of To.
void AffineMap(const double From[4][2], const double To[4][2], TMatrix M)
{
    // F takes (1,0), (0,1) and (0,0) to corners 1, 2 and 0, and T does the same for To, so T times
    // the inverse of F carries corner to corner.
    const TMatrix F = {{From[1][0] - From[0][0], From[2][0] - From[0][0], From[0][0]},
                       {From[1][1] - From[0][1], From[2][1] - From[0][1], From[0][1]},
                       {0, 0, 1}};
    const TMatrix T = {{To[1][0] - To[0][0], To[2][0] - To[0][0], To[0][0]},
                       {To[1][1] - To[0][1], To[2][1] - To[0][1], To[0][1]},
                       {0, 0, 1}};
    TMatrix FI;
    Invert(F, FI);
    Multiply(T, FI, M);
}

// The inside test of the quadrilateral's edges along one row: for a point (x, y) of the row,
// edge i gives (b.x - a.x)(y - a.y) - (b.y - a.y)(x - a.x) with a, b its corners; the point is
// inside unless two edges give results of opposite signs.
struct TQuadRow {
    TQuadRow(const double Q[4][2], double y)
    {
        for (int i = 0; i < 4; ++i) {
            const double* a = Q[i];
            const double* b = Q[(i + 1) % 4];
            Across[i] = (b[0] - a[0]) * (y - a[1]);
            Rise[i] = b[1] - a[1];
            Left[i] = a[0];
        }
    }
    bool Inside(double x) const
    {
        // Requiring agreement rather than a given sign accepts corners listed in either direction.
        // A point exactly on an edge's line gives 0, which conflicts with neither sign.
        int Sign = 0;
        for (int i = 0; i < 4; ++i) {
            const double c = Across[i] - Rise[i] * (x - Left[i]);
            const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
            if (s && Sign && s != Sign)
                return false;
            if (s)
                Sign = s;
        }
        return true;
    }
    double Across[4], Rise[4], Left[4];
};

// round(f x 256) for 0 <= f <= 1, halves upwards.
int Weight256(double f)
{
    // The result can reach 256: f = 0.999 scales to 255.744 and rounds up. The blend's 256 - w is
    // then 0, so each pair of weights still sums to 256.
    const double Scaled = f * 256;
    const int w = int(Scaled);
    return Scaled - w >= 0.5 ? w + 1 : w;
}

// Writes each destination pixel whose centre lies in DstQuad from the source point that the
// map Back (destination to source) gives.
IppStatus Warp(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep,
               IppiRect dstRoi, const double DstQuad[4][2], const TMatrix Back, int interpolation)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    // The source rectangle is clipped to the image, and sx1 and sy1 are inclusive. The destination
    // rectangle is not clipped, so pDst must have room for all of it.
    const int sx0 = std::max(srcRoi.x, 0), sy0 = std::max(srcRoi.y, 0);
    const int sx1 = std::min(srcRoi.x + srcRoi.width, srcSize.width) - 1;
    const int sy1 = std::min(srcRoi.y + srcRoi.height, srcSize.height) - 1;
    if (sx1 < sx0 || sy1 < sy0 || dstRoi.width <= 0 || dstRoi.height <= 0)
        return ippStsSizeErr;
    const auto Pixel = [&](int x, int y) {
        // Clamping repeats the rectangle's edge pixels for neighbours that fall outside it.
        return pSrc + intptr_t(std::clamp(y, sy0, sy1)) * srcStep + std::clamp(x, sx0, sx1) * 4;
    };
    for (int y = dstRoi.y; y < dstRoi.y + dstRoi.height; ++y) {
        const double cy = y + 0.5;
        const TQuadRow Row(DstQuad, cy);
        const double RowU = Back[0][1] * cy, RowV = Back[1][1] * cy, RowW = Back[2][1] * cy;
        for (int x = dstRoi.x; x < dstRoi.x + dstRoi.width; ++x) {
            const double cx = x + 0.5;
            if (!Row.Inside(cx))
                continue;
            const double w = Back[2][0] * cx + RowW + Back[2][2];
            // In the affine case w is the same for every pixel, the determinant of the destination
            // corners' matrix, so three corners on one line write nothing.
            if (std::fabs(w) < 1e-12)
                continue;
            // Subtracting 0.5 turns a position into pixel indices: the centre of source pixel 3,
            // at 3.5, becomes u = 3.
            const double u = (Back[0][0] * cx + RowU + Back[0][2]) / w - 0.5;
            const double v = (Back[1][0] * cx + RowV + Back[1][2]) / w - 0.5;
            // Points up to one pixel beyond the outermost centres still sample, through clamping;
            // others leave the destination untouched. The negated form also rejects NaN, and it
            // keeps the conversions to int below in range.
            if (!(u > sx0 - 1 && u < sx1 + 1 && v > sy0 - 1 && v < sy1 + 1))
                continue;
            Ipp8u* d = pDst + intptr_t(y) * dstStep + x * 4;
            // Any other interpolation value takes the bilinear path.
            if (interpolation == IPPI_INTER_NN) {
                const Ipp8u* s = Pixel(int(std::floor(u + 0.5)), int(std::floor(v + 0.5)));
                std::copy(s, s + 4, d);
                continue;
            }
            const int iu = int(std::floor(u)), iv = int(std::floor(v));
            const int fu = Weight256(u - iu), fv = Weight256(v - iv);
            const Ipp8u *p00, *p10, *p01, *p11;
            // With all four neighbours inside the rectangle, plain pointer steps replace four
            // clamped lookups. iu = sx1 is excluded because iu + 1 would pass the edge.
            if (iu >= sx0 && iu < sx1 && iv >= sy0 && iv < sy1) {
                p00 = pSrc + intptr_t(iv) * srcStep + iu * 4;
                p10 = p00 + 4;
                p01 = p00 + srcStep;
                p11 = p01 + 4;
            } else {
                p00 = Pixel(iu, iv), p10 = Pixel(iu + 1, iv), p01 = Pixel(iu, iv + 1), p11 = Pixel(iu + 1, iv + 1);
            }
            for (int k = 0; k < 4; ++k) {
                const int Top = p00[k] * (256 - fu) + p10[k] * fu, Bottom = p01[k] * (256 - fu) + p11[k] * fu;
                // The weights total 65536, so the sum fits an int and the result stays within
                // 0..255. Values 10 and 20 with fu = 128, fv = 0 give Top = 3840, then (983040 +
                // 32768) >> 16 = 15.
                d[k] = Ipp8u((Top * (256 - fv) + Bottom * fv + 32768) >> 16);
            }
        }
    }
    return ippStsNoErr;
}

} // namespace

IppStatus ippiWarpAffineQuad_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                    const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi,
                                    const double dstQuad[4][2], int interpolation)
{
    TMatrix Back;
    // The destination comes first because the map runs backwards. Corner 3 of either quadrilateral
    // is not read.
    AffineMap(dstQuad, srcQuad, Back);
    // The destination parallelogram the three corners span.
    const double Quad[4][2] = {{dstQuad[0][0], dstQuad[0][1]},
                               {dstQuad[1][0], dstQuad[1][1]},
                               {dstQuad[2][0], dstQuad[2][1]},
                               {dstQuad[0][0] + dstQuad[2][0] - dstQuad[1][0], dstQuad[0][1] + dstQuad[2][1] - dstQuad[1][1]}};
    return Warp(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, Quad, Back, interpolation);
}

IppStatus ippiWarpPerspectiveQuad_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                         const double srcQuad[4][2], Ipp8u* pDst, int dstStep, IppiRect dstRoi,
                                         const double dstQuad[4][2], int interpolation)
{
    TMatrix SrcM, DstM, DstInv, Back;
    SquareToQuad(srcQuad, SrcM);
    SquareToQuad(dstQuad, DstM);
    Invert(DstM, DstInv);
    // Read right to left: destination to unit square, then unit square to source.
    Multiply(SrcM, DstInv, Back);
    return Warp(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, dstQuad, Back, interpolation);
}
