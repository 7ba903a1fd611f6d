/*
 * Draws antialiased, nearly vertical line segments and fills single columns with soft ends. Each
 * method clips first, then walks the rows, works out a coverage from 0 to 256, passes it through
 * the weight table and blends the colour with the result. BlendPixel does the blending in general;
 * on normal 32-bit bitmaps FillVSegment_GradUpDown uses the finer BlendFine instead.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <emmintrin.h>

#include "Units/gui/DIBFloatInt.h"
#include "Units/gui/DIBmp.h"

namespace {

const std::array<int32_t, 257>& WeightRow(TSegWeight Weight) { return SegWeights[std::clamp(Weight, 0, 3)]; }

int32_t CoverageIndex(double v) { return std::clamp(RoundToPixel(v), 0, 256); }

// The column fast path: d + floor(16 (c - d) a / 65536) on all four bytes, a up to 4096.
[[gnu::always_inline]] inline void BlendFine(uint8_t* p, uint32_t Color, int32_t a)
{
    // The weights 4096 - a and a add up to 4096, so the sum needs no clamping: d 100 and c 200 at
    // a 2048 give 150. Other values of a take the loop below, which clamps; there a has to stay
    // under about 526,000, or the product overflows.
    if (a >= 0 && a <= 4096) {
        // The same as (d (4096 - a) + c a) >> 12: each byte and the colour's as a pair of words,
        // weighted and summed in one step.
        int32_t d;
        std::memcpy(&d, p, 4);
        const __m128i Zero = _mm_setzero_si128();
        const __m128i D = _mm_unpacklo_epi8(_mm_cvtsi32_si128(d), Zero);
        const __m128i C = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(Color)), Zero);
        const __m128i Weights = _mm_set1_epi32(int32_t(uint32_t(4096 - a) | uint32_t(a) << 16));
        const __m128i Sum = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(D, C), Weights), 12);
        const int32_t r = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(Sum, Zero), Zero));
        std::memcpy(p, &r, 4);
        return;
    }
    for (int k = 0; k < 4; ++k) {
        const int32_t d = p[k], c = uint8_t(Color >> (8 * k));
        p[k] = uint8_t(std::clamp(d + ((16 * (c - d) * a) >> 16), 0, 255));
    }
}

} // namespace

// The segment starts at (x, y1) and ends at (x + XSkew, y2), and the rows are walked in that
// direction.
void TDIB::DrawVSegment(float x, float XSkew, float y1, float y2, uint32_t Color, TSegWeight Weight, int32_t Alpha,
                        int32_t ConnectMode)
{
    if (FBitCount != 24 && FBitCount != 32)
        return;
    // Columns from the leftmost to the rightmost end, so that a segment slanting left draws too.
    const double xLeft = std::min(double(x), double(x) + XSkew), xRight = std::max(double(x), double(x) + XSkew);
    int32_t xs = RoundToPixel(xLeft - 0.5), xe = RoundToPixel(xRight - 0.5) + 1;
    if (xs >= FClipR.Right || xe < FClipR.Left)
        return;
    xs = std::max(xs, FClipR.Left);
    xe = std::min(xe, FClipR.Right - 1);

    const bool Up = y1 > y2;
    // Both end rows belong to the segment, hence the added 1.
    double Top = Up ? y2 : y1, Bottom = Up ? double(y1) + 1 : double(y2) + 1;
    const double h = Bottom - Top;
    double s = XSkew / h, k = 0.5;
    // Short segments lose less at the ends, so that one pixel of height remains after the trim
    // below.
    if (!(h > 2)) {
        k = (h - 1) * 0.5;
        s *= h - 1;
    }
    double cx = x;
    // Mode 1 cuts half a pixel from each end so that joined segments do not cover a row twice. One
    // from 10 to 14 spans 10.5 to 14.5, and the next one, from 14 down, starts at 14.5.
    if (ConnectMode == 1) {
        Top += k;
        Bottom -= k;
        cx += s * k;
    }
    const int32_t LowRow = RoundToPixel(Bottom - 0.5), UpRow = RoundToPixel(Top - 0.5);
    if (LowRow < FClipR.Top || UpRow >= FClipR.Bottom)
        return;
    const int32_t First = Up ? std::min(LowRow, FClipR.Bottom - 1) : std::max(UpRow, FClipR.Top);
    const int32_t Last = Up ? std::max(UpRow, FClipR.Top) : std::min(LowRow, FClipR.Bottom - 1);
    // The centre moves on over the height of rows clipped away at the start.
    if (Up && First < LowRow)
        cx += s * (Bottom - (First + 1));
    else if (!Up && First > UpRow)
        cx += s * (First - Top);

    const auto& W = WeightRow(Weight);
    const int32_t Dir = Up ? -1 : 1, Count = (Last - First) * Dir + 1;
    for (int32_t n = 0, Row = First; n < Count; ++n, Row += Dir) {
        // f is the part of the row's height inside the segment: with Top 10.25, row 10 gets 0.75.
        double f = 1;
        if (Row == LowRow)
            f *= Bottom - Row;
        if (Row == UpRow)
            f *= Row + 1 - Top;
        const double J = 256 * f;
        for (int32_t i = xs; i <= xe; ++i) {
            // Coverage falls off linearly with the distance from the centre and is shared by two
            // columns. A centre at 10.3 gives column 10 a value of 179 and column 11 one of 77,
            // together 256.
            const int32_t N = RoundToPixel(J - std::fabs((i - cx) * J));
            if (N > 0)
                BlendPixel(i, Row, Color, Alpha * W[std::min(N, 256)] >> 8);
        }
        cx += s * f;
    }
}

// Fills column x from the edge between y1 and y2 down to row y3 inclusive, fading in across the
// edge.
void TDIB::FillVSegment_GradUp(int32_t x, float y1, float y2, int32_t y3, uint32_t Color, TSegWeight Weight,
                               int32_t Alpha)
{
    if ((FBitCount != 24 && FBitCount != 32) || x < FClipR.Left || x >= FClipR.Right)
        return;
    if (y1 > y2)
        std::swap(y1, y2);
    int32_t First = RoundToPixel(double(y1) - 0.5);
    if (First >= FClipR.Bottom || y3 < FClipR.Top)
        return;
    First = std::max(First, FClipR.Top);
    y3 = std::min(y3, FClipR.Bottom - 1);
    // For y1 10 and y2 13 the step is 64, and rows 10 to 13 get 64, 128, 192 and 256. Equal ends
    // give a step of 256, a hard edge.
    const double Step = 256.0 / (double(y2) - y1 + 1);
    // Computed from the clipped First, so clipping does not shift the ramp.
    double c = (First - double(y1) + 1) * Step;
    if (c < 0) {
        c += Step;
        ++First;
    }
    const auto& W = WeightRow(Weight);
    for (int32_t Row = First; Row <= y3; ++Row, c += Step) {
        const int32_t N = CoverageIndex(std::min(c, 256.0));
        if (N > 0)
            BlendPixel(x, Row, Color, Alpha * W[N] >> 8);
    }
}

// Fills column x between an upper edge, yMax1 to yMax2, and a lower edge, yMin1 to yMin2, fading
// at both. Where the fades overlap, they are multiplied.
void TDIB::FillVSegment_GradUpDown(int32_t x, float yMax1, float yMax2, float yMin1, float yMin2, uint32_t Color,
                                   TSegWeight Weight, int32_t Alpha)
{
    if ((FBitCount != 24 && FBitCount != 32) || x < FClipR.Left || x >= FClipR.Right)
        return;
    if (yMax1 > yMax2)
        std::swap(yMax1, yMax2);
    if (yMin1 < yMin2)
        std::swap(yMin1, yMin2);
    int32_t First = RoundToPixel(double(yMax1) - 0.49999997), Last = RoundToPixel(double(yMin1) + 0.49999997);
    if (First >= FClipR.Bottom || Last < FClipR.Top)
        return;
    First = std::max(First, FClipR.Top);
    Last = std::min(Last, FClipR.Bottom - 1);
    // After the swaps above the first divisor is at least 1 and the second at most -1, so neither
    // can be zero. For yMin2 20 and yMin1 23 s2 is -0.25, and rows 20 to 23 get 1, 0.75, 0.5 and
    // 0.25.
    const double s1 = 256.0 / (double(yMax2) - yMax1 + 1), s2 = 1.0 / (double(yMin2) - yMin1 - 1);
    double r1 = (First - double(yMax1) + 1) * s1, r2 = (First - double(yMin2)) * s2 + 1;
    const auto& W = WeightRow(Weight);
    // BlendFine writes straight to memory, so x and the rows must already be clipped here.
    const bool Fast = FBitCount == 32 && FPixelMode == PM_Normal;
    // Without weights the fast path folds the opacity into the second ramp.
    const double FoldedAlpha = std::max(Alpha, 0) / 16.0;
    // Rows between both ramps are fully covered: one opacity for all of them, as the general
    // path computes it.
    const int32_t FullA = Weight <= 0 ? RoundToPixel(256 * FoldedAlpha) : Alpha * W[256] >> 4;
    for (int32_t Row = First; Row <= Last; ++Row, r1 += s1, r2 += s2) {
        if (Fast && r1 >= 256 && r2 >= 1) {
            // The second ramp goes on row by row as below, so that the rows it reaches stay the
            // same; the first stays full from here.
            uint8_t* p = GetPixelP(x, Row);
            const int64_t Stride = FWidthBytes;
            double Ramp = r2;
            int32_t n = Row;
            if (Weight > 0 || FullA > 0)
                for (; n <= Last && Ramp >= 1; ++n, Ramp += s2, p += Stride)
                    BlendFine(p, Color, FullA);
            else
                for (; n <= Last && Ramp >= 1; ++n)
                    Ramp += s2;
            Row = n;
            r2 = Ramp;
            // If rows remain, the current one is the first on the falling ramp and is blended
            // below.
            if (Row > Last)
                break;
        }
        const double In = std::clamp(r1, 0.0, 256.0);
        if (Fast && Weight <= 0) {
            const int32_t a = RoundToPixel(In * std::clamp(r2 * FoldedAlpha, 0.0, FoldedAlpha));
            if (a > 0)
                BlendFine(GetPixelP(x, Row), Color, a);
            continue;
        }
        const int32_t N = CoverageIndex(In * std::clamp(r2, 0.0, 1.0));
        if (N == 0)
            continue;
        // The shift is 4 for BlendFine's range of 4096 and 8 for BlendPixel's range of 256.
        if (Fast)
            BlendFine(GetPixelP(x, Row), Color, Alpha * W[N] >> 4);
        else
            BlendPixel(x, Row, Color, Alpha * W[N] >> 8);
    }
}
