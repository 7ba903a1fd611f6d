#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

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
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j];
}

// The affine map taking the first three corners of From onto those of To.
void AffineMap(const double From[4][2], const double To[4][2], TMatrix M)
{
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
    int Sign(int i, double x) const
    {
        const double c = Across[i] - Rise[i] * (x - Left[i]);
        return c > 0 ? 1 : c < 0 ? -1 : 0;
    }
    bool Inside(double x) const
    {
        int Seen = 0;
        for (int i = 0; i < 4; ++i) {
            const int s = Sign(i, x);
            if (s && Seen && s != Seen)
                return false;
            if (s)
                Seen = s;
        }
        return true;
    }
    double Across[4], Rise[4], Left[4];
};

// The runs of pixels a <= x < b of the row whose centres are inside, into Runs; answers how
// many. Each edge's result, rounded as it is, never falls or never rises along the row, so its
// sign changes at most twice: the inside test holds or fails between the places where they
// change, found by bisection.
constexpr int MaxRuns = 5; // nine stretches between eight changes, every other one inside

int InsideRuns(const TQuadRow& Row, int x0, int x1, int Runs[MaxRuns][2])
{
    int Cuts[10];
    int n = 0;
    Cuts[n++] = x0;
    for (int i = 0; i < 4; ++i)
        for (int From = x0, k = 0; k < 2 && From < x1; ++k) {
            // The first pixel after From whose sign differs from From's.
            const int s = Row.Sign(i, From + 0.5);
            int Lo = From + 1, Hi = x1;
            while (Lo < Hi) {
                const int Mid = Lo + (Hi - Lo) / 2;
                if (Row.Sign(i, Mid + 0.5) != s)
                    Hi = Mid;
                else
                    Lo = Mid + 1;
            }
            if (Lo < x1) { // put in order as they come
                int At = n++;
                for (; Cuts[At - 1] > Lo; --At)
                    Cuts[At] = Cuts[At - 1];
                Cuts[At] = Lo;
            }
            From = Lo;
        }
    Cuts[n++] = x1;
    int Count = 0;
    const auto Add = [&](int a, int b) {
        if (Count && Runs[Count - 1][1] == a)
            Runs[Count - 1][1] = b;
        else
            Runs[Count][0] = a, Runs[Count++][1] = b;
    };
    for (int k = 0; k + 1 < n; ++k)
        if (Cuts[k] < Cuts[k + 1] && Row.Inside(Cuts[k] + 0.5))
            Add(Cuts[k], Cuts[k + 1]);
    return Count;
}

__m128i Load4(const Ipp8u* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// The four pixels of one bilinear mix, p00 p10 p01 p11, from p00 and the steps to its right and
// lower neighbours (0 where the source region's edge repeats it).
__m128i Corners(const Ipp8u* p00, intptr_t Right, intptr_t Down)
{
    const Ipp8u* p01 = p00 + Down;
    if (Right)
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p00)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p01)));
    return _mm_unpacklo_epi64(_mm_shuffle_epi32(Load4(p00), 0), _mm_shuffle_epi32(Load4(p01), 0));
}

// The weights of a bilinear mix as the vector steps take them, for each weight f of 0..256:
// (256 - f) four times then f four times, for a row's two corners, and (256 - f, f) four times,
// for the two rows.
struct TMixWeights {
    alignas(16) int16_t Across[257][8];
    alignas(16) int16_t Down[257][8];
};

constexpr TMixWeights MakeMixWeights()
{
    TMixWeights T{};
    for (int f = 0; f <= 256; ++f)
        for (int k = 0; k < 8; ++k) {
            T.Across[f][k] = int16_t(k < 4 ? 256 - f : f);
            T.Down[f][k] = int16_t(k % 2 ? f : 256 - f);
        }
    return T;
}

constexpr TMixWeights MixWeights = MakeMixWeights();

__m128i Weights8(const int16_t* w) { return _mm_load_si128(reinterpret_cast<const __m128i*>(w)); }

// Two bilinear mixes at once, A's and B's corners at weights fu (fu of A, fu of B) and fv
// alike, 0..256: Top = p00 (256 - fu) + p10 fu and Bottom alike, then (Top (256 - fv) +
// Bottom fv + 2^15) >> 16. A's pixel lands in the low four bytes, B's in the next four.
__m128i Bilinear2(__m128i A, __m128i B, const int32_t fu[2], const int32_t fv[2])
{
    const __m128i Zero = _mm_setzero_si128();
    const __m128i WuA = Weights8(MixWeights.Across[fu[0]]), WuB = Weights8(MixWeights.Across[fu[1]]);
    // Each product and sum is at most 255 x 256 and fits 16 unsigned bits.
    const __m128i AUp = _mm_mullo_epi16(_mm_unpacklo_epi8(A, Zero), WuA);
    const __m128i ALow = _mm_mullo_epi16(_mm_unpackhi_epi8(A, Zero), WuA);
    const __m128i BUp = _mm_mullo_epi16(_mm_unpacklo_epi8(B, Zero), WuB);
    const __m128i BLow = _mm_mullo_epi16(_mm_unpackhi_epi8(B, Zero), WuB);
    // Top and Bottom less 2^15 as signed words, so that one multiply-add takes both; the
    // 2^15 x 256 it leaves out comes back with the rounding.
    const __m128i Bias = _mm_set1_epi16(int16_t(0x8000));
    const __m128i Top = _mm_xor_si128(_mm_add_epi16(_mm_unpacklo_epi64(AUp, BUp), _mm_unpackhi_epi64(AUp, BUp)), Bias);
    const __m128i Bottom =
        _mm_xor_si128(_mm_add_epi16(_mm_unpacklo_epi64(ALow, BLow), _mm_unpackhi_epi64(ALow, BLow)), Bias);
    const __m128i Round = _mm_set1_epi32((32768 << 8) + 32768);
    const __m128i SumA = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(Top, Bottom), Weights8(MixWeights.Down[fv[0]])), Round);
    const __m128i SumB = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(Top, Bottom), Weights8(MixWeights.Down[fv[1]])), Round);
    return _mm_packus_epi16(_mm_packs_epi32(_mm_srli_epi32(SumA, 16), _mm_srli_epi32(SumB, 16)), Zero);
}

template <int k>
int Lane(__m128i v)
{
    return _mm_cvtsi128_si32(_mm_srli_si128(v, 4 * k));
}

// floor(v) of two lanes whose values fit 32 bits, in the low two 32-bit lanes.
__m128i Floor2(__m128d v)
{
    const __m128i t = _mm_cvttpd_epi32(v);
    const __m128d Below = _mm_cmplt_pd(v, _mm_cvtepi32_pd(t));
    return _mm_add_epi32(t, _mm_shuffle_epi32(_mm_castpd_si128(Below), 0x08));
}

// round(f x 256) for 0 <= f <= 1, halves upwards, of two lanes.
__m128i Weight256(__m128d f)
{
    const __m128d Scaled = _mm_mul_pd(f, _mm_set1_pd(256));
    const __m128i w = _mm_cvttpd_epi32(Scaled);
    const __m128d Up = _mm_cmpge_pd(_mm_sub_pd(Scaled, _mm_cvtepi32_pd(w)), _mm_set1_pd(0.5));
    return _mm_sub_epi32(w, _mm_shuffle_epi32(_mm_castpd_si128(Up), 0x08));
}

// Lanes 0 and 1 of a and of b, as 32-bit lanes 0 to 3.
__m128i Join(__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); }

// The place floor(c) of two pixels along one axis and its weight Weight256(c - floor(c)), in
// 32-bit lanes 0 and 1.
void PlaceAndWeight(__m128d c, __m128i& Place, __m128i& Weight)
{
    Place = Floor2(c);
    Weight = Weight256(_mm_sub_pd(c, _mm_cvtepi32_pd(Place)));
}

// The same for -1 < c < 2^22 from one truncation of 256 c: for c >= 0, c - floor(c) is exact,
// and so 256 (c - floor(c)) is 256 c less 256 floor(c). Below 0 the place and weight may
// differ, but not the mix: c > -1 only where the region starts at 0, and there both corners
// repeat its first pixel whatever the weight, or the place is 0 at weight 0.
void SmallPlaceAndWeight(__m128d c, __m128i& Place, __m128i& Weight)
{
    const __m128d Scaled = _mm_mul_pd(c, _mm_set1_pd(256));
    const __m128i t = _mm_cvttpd_epi32(Scaled);
    const __m128d Up = _mm_cmpge_pd(_mm_sub_pd(Scaled, _mm_cvtepi32_pd(t)), _mm_set1_pd(0.5));
    Place = _mm_srai_epi32(t, 8);
    // Up is all ones where the weight rounds up.
    Weight = _mm_sub_epi32(_mm_and_si128(t, _mm_set1_epi32(255)), _mm_shuffle_epi32(_mm_castpd_si128(Up), 0x08));
}

// Writes each destination pixel whose centre lies in DstQuad from the source point that the
// map Back (destination to source) gives. A run of pixels goes a chunk at a time: first where
// each pixel maps, two at once with the same operations in the same order as one at a time,
// then the pixels those places give. Where Back takes each destination row onto one source row
// (as for trapezoids with level sides), the row's v and w are the same for all its pixels and
// are worked out once.
IppStatus Warp(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst, int dstStep,
               IppiRect dstRoi, const double DstQuad[4][2], const TMatrix Back, int interpolation)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    const int sx0 = std::max(srcRoi.x, 0), sy0 = std::max(srcRoi.y, 0);
    const int sx1 = std::min(srcRoi.x + srcRoi.width, srcSize.width) - 1;
    const int sy1 = std::min(srcRoi.y + srcRoi.height, srcSize.height) - 1;
    if (sx1 < sx0 || sy1 < sy0 || dstRoi.width <= 0 || dstRoi.height <= 0)
        return ippStsSizeErr;
    const bool Nearest = interpolation == IPPI_INTER_NN;
    const bool Small = sx1 < (1 << 22) && sy1 < (1 << 22); // the places of written pixels qualify
    const auto Pixel = [&](int x, int y) {
        return pSrc + intptr_t(std::clamp(y, sy0, sy1)) * srcStep + std::clamp(x, sx0, sx1) * 4;
    };
    // At the region's edges a mix's corners repeat.
    const auto EdgeCorners = [&](int i, int j) {
        return Corners(Pixel(i, j), i >= sx0 && i < sx1 ? 4 : 0, j >= sy0 && j < sy1 ? srcStep : 0);
    };
    const __m128d Half = _mm_set1_pd(0.5), Two = _mm_set1_pd(2), Tiny = _mm_set1_pd(1e-12);
    const __m128d AbsMask = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
    const auto PlaceOf = [&](__m128d c, __m128i& Place, __m128i& Weight) {
        if (Nearest)
            Place = Floor2(_mm_add_pd(c, Half)), Weight = _mm_setzero_si128();
        else if (Small)
            SmallPlaceAndWeight(c, Place, Weight);
        else
            PlaceAndWeight(c, Place, Weight);
    };
    // Pixels within a pixel of the region, with w not near 0.
    const __m128d ULow = _mm_set1_pd(sx0 - 1), UHigh = _mm_set1_pd(sx1 + 1);
    const __m128d VLow = _mm_set1_pd(sy0 - 1), VHigh = _mm_set1_pd(sy1 + 1);
    const auto UseU = [&](__m128d u) { return _mm_and_pd(_mm_cmpgt_pd(u, ULow), _mm_cmplt_pd(u, UHigh)); };
    const auto UseVW = [&](__m128d v, __m128d w) {
        return _mm_and_pd(_mm_cmpge_pd(_mm_and_pd(w, AbsMask), Tiny), _mm_and_pd(_mm_cmpgt_pd(v, VLow), _mm_cmplt_pd(v, VHigh)));
    };
    const __m128d B00 = _mm_set1_pd(Back[0][0]), B02 = _mm_set1_pd(Back[0][2]);
    const __m128d B10 = _mm_set1_pd(Back[1][0]), B12 = _mm_set1_pd(Back[1][2]);
    const __m128d B20 = _mm_set1_pd(Back[2][0]), B22 = _mm_set1_pd(Back[2][2]);
    const bool RowsStay = Back[1][0] == 0 && Back[2][0] == 0; // then 0 x cx adds nothing to v and w
    // Places (i, i, j, j) of two mixes whose corners need no repeating lie above InnerLow, below InnerHigh.
    const __m128i InnerLow = _mm_setr_epi32(sx0 - 1, sx0 - 1, sy0 - 1, sy0 - 1);
    const __m128i InnerHigh = _mm_setr_epi32(sx1, sx1, sy1, sy1);
    // A chunk's pixels: where they map, then for each pair the places (the mixes' first
    // corners) and weights, and bits 0 and 1 where the pixels are written, bit 2 where both
    // mixes are inner.
    constexpr int Chunk = 64;
    alignas(16) double SourceU[Chunk], SourceV[Chunk], Divisor[Chunk];
    alignas(16) int32_t Places[2 * Chunk], Weights[2 * Chunk];
    uint8_t Pairs[Chunk / 2];
    for (int y = dstRoi.y; y < dstRoi.y + dstRoi.height; ++y) {
        const double cy = y + 0.5;
        const __m128d RowU = _mm_set1_pd(Back[0][1] * cy), RowV = _mm_set1_pd(Back[1][1] * cy);
        const __m128d RowW = _mm_set1_pd(Back[2][1] * cy);
        const auto MapW = [&](__m128d cx) { return _mm_add_pd(_mm_add_pd(_mm_mul_pd(B20, cx), RowW), B22); };
        const auto MapU = [&](__m128d cx, __m128d w) {
            return _mm_sub_pd(_mm_div_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(B00, cx), RowU), B02), w), Half);
        };
        const auto MapV = [&](__m128d cx, __m128d w) {
            return _mm_sub_pd(_mm_div_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(B10, cx), RowV), B12), w), Half);
        };
        // A row that stays on one source row: its v, w and what they decide, from any pixel.
        const __m128d RowCx = _mm_set1_pd(dstRoi.x + 0.5), RowOfW = MapW(RowCx), RowOfV = MapV(RowCx, RowOfW);
        __m128i RowPlace, RowWeight;
        PlaceOf(RowOfV, RowPlace, RowWeight);
        const __m128d RowUse = UseVW(RowOfV, RowOfW);
        if (RowsStay && !_mm_movemask_pd(RowUse))
            continue;
        int Runs[MaxRuns][2];
        const int Count = InsideRuns(TQuadRow(DstQuad, cy), dstRoi.x, dstRoi.x + dstRoi.width, Runs);
        for (int r = 0; r < Count; ++r)
            for (int First = Runs[r][0]; First < Runs[r][1]; First += Chunk) {
                const int n = std::min(Chunk, Runs[r][1] - First);
                // Where the pixels map, apart from what follows, so that the divisions overlap.
                __m128d cx = _mm_set_pd(First + 1.5, First + 0.5); // pixel centres, exactly
                for (int k = 0; k < n; k += 2, cx = _mm_add_pd(cx, Two)) {
                    if (RowsStay) {
                        _mm_store_pd(SourceU + k, MapU(cx, RowOfW));
                        continue;
                    }
                    const __m128d w = MapW(cx);
                    _mm_store_pd(Divisor + k, w);
                    _mm_store_pd(SourceU + k, MapU(cx, w));
                    _mm_store_pd(SourceV + k, MapV(cx, w));
                }
                for (int k = 0; k < n; k += 2) {
                    const __m128d u = _mm_load_pd(SourceU + k);
                    __m128i U, Fu, V = RowPlace, Fv = RowWeight;
                    PlaceOf(u, U, Fu);
                    __m128d Use = UseU(u);
                    if (RowsStay) {
                        Use = _mm_and_pd(Use, RowUse);
                    } else {
                        const __m128d v = _mm_load_pd(SourceV + k);
                        PlaceOf(v, V, Fv);
                        Use = _mm_and_pd(Use, UseVW(v, _mm_load_pd(Divisor + k)));
                    }
                    int Written = _mm_movemask_pd(Use) & (k + 1 < n ? 3 : 1);
                    const __m128i P = Join(U, V);
                    const __m128i Inner = _mm_and_si128(_mm_cmpgt_epi32(P, InnerLow), _mm_cmplt_epi32(P, InnerHigh));
                    if (Written == 3 && _mm_movemask_ps(_mm_castsi128_ps(Inner)) == 15)
                        Written |= 4;
                    _mm_store_si128(reinterpret_cast<__m128i*>(Places + 2 * k), P);
                    _mm_store_si128(reinterpret_cast<__m128i*>(Weights + 2 * k), Join(Fu, Fv));
                    Pairs[k / 2] = uint8_t(Written);
                }
                Ipp8u* d = pDst + intptr_t(y) * dstStep + intptr_t(First) * 4;
                for (int k = 0; k < n; k += 2, d += 8) {
                    const int Written = Pairs[k / 2];
                    const int32_t* P = Places + 2 * k; // i0 i1 j0 j1
                    if (Nearest) {
                        for (int m = 0; m < 2; ++m)
                            if (Written >> m & 1)
                                std::memcpy(d + 4 * m, Pixel(P[m], P[2 + m]), 4);
                        continue;
                    }
                    if (!Written)
                        continue;
                    // A pixel not written still reads inside the region.
                    const __m128i A = Written == 7 ? Corners(pSrc + intptr_t(P[2]) * srcStep + intptr_t(P[0]) * 4, 4, srcStep)
                                                   : EdgeCorners(P[0], P[2]);
                    const __m128i B = Written == 7 ? Corners(pSrc + intptr_t(P[3]) * srcStep + intptr_t(P[1]) * 4, 4, srcStep)
                                                   : EdgeCorners(P[1], P[3]);
                    const int32_t* F = Weights + 2 * k; // fu0 fu1 fv0 fv1
                    const __m128i Mixed = Bilinear2(A, B, F, F + 2);
                    if ((Written & 3) == 3) {
                        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), Mixed);
                    } else {
                        const int32_t Pixels[2] = {Lane<0>(Mixed), Lane<1>(Mixed)};
                        const int m = Written == 2;
                        std::memcpy(d + 4 * m, &Pixels[m], 4);
                    }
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
    Multiply(SrcM, DstInv, Back);
    return Warp(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, dstQuad, Back, interpolation);
}
