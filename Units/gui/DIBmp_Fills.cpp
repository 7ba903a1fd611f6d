/*
 * Fills rectangles, frames, gradients and patterns at 24 or 32 bits a pixel, with 256 as full
 * opacity. Solid shapes end in FillRect, which clips and then picks a row routine by bit count,
 * pixel mode and opacity; frames are built from strips passed to it. FillRect_A adds partly
 * covered edges around a solid middle. Gradients, dithered rows and patterns work at 32 bits and
 * build a four-pixel block for each row, placed by the dither origin, which WriteBlockRow repeats
 * along the row.
 */
#include <algorithm>
#include <cstring>

#include "Units/base/Rounding.h"
#include "Units/gui/DIBArith.h"
#include "Units/gui/DIBKernels.h"
#include "Units/gui/DIBmp.h"
#include "platform/dsp_ipp/ippi.h"

namespace {

// The remainder of a negative number is negative in C++; this brings it into 0..3, so -1 gives 3.
int32_t Mod4(int32_t v) { return ((v % 4) + 4) % 4; }

uint8_t ByteOf(uint32_t C, int k) { return uint8_t(C >> (8 * k)); }

// floor(c x A / 256) limited to a byte, the amount the add and subtract modes move by.
uint8_t Amount(uint8_t c, int32_t Alpha) { return Sat8(MulHi16(c, Alpha)); }

// The plain fill of one byte at a bit count: 32 bits blend by weights, 24 bits add the parts.
uint8_t NormalFillByte(uint8_t d, uint8_t c, int32_t Alpha, int32_t BitCount)
{
    if (Alpha >= 256)
        return c;
    // The 32-bit form rounds down once, the 24-bit form once for each part. With c = d = 255 and
    // Alpha 128 the first gives 255, the second 127 + 127 = 254.
    if (BitCount == 32)
        return uint8_t((c * Alpha + d * (256 - Alpha)) >> 8);
    return Sat8(MulHi16(c, Alpha) + MulHi16(d, 256 - Alpha));
}

// Writes a row from a four-pixel block, pixel i taking block pixel i mod 4, by pixel mode;
// Alpha below 256 in the plain mode keeps floor(d x (256 - Alpha) / 256) of the pixel.
void WriteBlockRow(uint8_t* Row, int32_t Count, const uint32_t Block[4], TPixelMode Mode, int32_t Alpha)
{
    // Below 256 the block must already be scaled by Alpha, as the plain mode scales the old pixel
    // alone. The add and subtract modes do not look at Alpha at all, and other modes leave the row
    // unchanged.
    switch (Mode) {
    case PM_Normal:
        if (Alpha >= 256) {
            FillBlockRow(Block, Row, Count);
        } else {
            const auto* B = reinterpret_cast<const uint8_t*>(Block);
            for (int32_t i = 0; i < 4 * Count; ++i)
                Row[i] = Sat8(MulHi16(Row[i], 256 - Alpha) + B[i % 16]);
        }
        break;
    case PM_Add: AddBlockRow(Row, Row, Count, Block); break;
    case PM_Sub: SubBlockRow(Row, Row, Count, Block); break;
    default: break;
    }
}

} // namespace

void TDIB::FillRect(const TRect& R, uint32_t Color, int32_t Alpha)
{
    TRect C;
    if (Alpha <= 0 || (FBitCount != 24 && FBitCount != 32) || !IntersectClipR(R, C))
        return;
    const int32_t W = C.Right - C.Left, H = C.Bottom - C.Top;
    // Multiply mode has no fill of its own here and is drawn as a plain fill.
    const TPixelMode Mode = FPixelMode == PM_Mul ? PM_Normal : FPixelMode;
    if (FBitCount == 32 && Mode == PM_Normal) {
        if (Alpha >= 256 && W == 1) {
            FillColumn32(GetPixelP(C.Left, C.Top), Color, H, FWidthBytes);
            return;
        }
        // Each colour byte times Alpha sits in its own 16-bit lane. The value is used when Alpha
        // is below 256, where 255 x 255 = 65025 still fits; a byte of 200 at Alpha 128 gives
        // 25600.
        uint64_t CA = 0;
        for (int k = 0; k < 4; ++k)
            CA |= uint64_t(ByteOf(Color, k) * Alpha) << (16 * k);
        for (int32_t y = C.Top; y < C.Bottom; ++y) {
            uint8_t* Row = GetPixelP(C.Left, y);
            if (Alpha >= 256)
                FillRow32(Row, Color, W);
            else
                BlendFillRow32(Row, Row, W, CA, 256 - Alpha);
        }
        return;
    }
    if (FBitCount == 24 && Mode == PM_Normal) {
        if (Alpha >= 256) {
            const Ipp8u Value[3] = {ByteOf(Color, 0), ByteOf(Color, 1), ByteOf(Color, 2)};
            ippiSet_8u_C3R(Value, GetPixelP(C.Left, C.Top), int(FWidthBytes), {W, H});
            return;
        }
        // The colour's share is the same for each pixel, so it is worked out once; the row routine
        // scales the old pixels by 256 - Alpha.
        const uint32_t K = uint32_t(Amount(ByteOf(Color, 0), Alpha)) | uint32_t(Amount(ByteOf(Color, 1), Alpha)) << 8 |
                           uint32_t(Amount(ByteOf(Color, 2), Alpha)) << 16;
        for (int32_t y = C.Top; y < C.Bottom; ++y) {
            uint8_t* Row = GetPixelP(C.Left, y);
            BlendFillRow24(Row, Row, W, K, 256 - Alpha);
        }
        return;
    }
    // The modes left over go byte by byte. Add and subtract stop at 255 and 0 and move the alpha
    // byte too at 32 bits, while PM_ColPlane changes a single byte of each pixel.
    const int32_t Bytes = FByteCount;
    for (int32_t y = C.Top; y < C.Bottom; ++y) {
        uint8_t* p = GetPixelP(C.Left, y);
        for (int32_t x = 0; x < W; ++x, p += Bytes) {
            switch (Mode) {
            case PM_Add:
                for (int k = 0; k < Bytes; ++k)
                    p[k] = Sat8(p[k] + Amount(ByteOf(Color, k), Alpha));
                break;
            case PM_Sub:
                for (int k = 0; k < Bytes; ++k)
                    p[k] = Sat8(p[k] - Amount(ByteOf(Color, k), Alpha));
                break;
            case PM_ColPlane:
                p[PixelMode_ColPlane] =
                    NormalFillByte(p[PixelMode_ColPlane], ByteOf(Color, PixelMode_ColPlane), Alpha, FBitCount);
                break;
            default: return;
            }
        }
    }
}

void TDIB::DrawRect(const TRect& R, uint32_t Color, int32_t Alpha, int32_t w)
{
    // The top and bottom strips take the corners and the sides fit between them, so no pixel is
    // blended twice as long as R is at least 2 w wide and high. The limits keep a thick frame from
    // reaching outside a small R.
    FillRect({R.Left, R.Top, R.Right, std::min(R.Bottom, R.Top + w)}, Color, Alpha);
    FillRect({R.Left, std::max(R.Top, R.Bottom - w), R.Right, R.Bottom}, Color, Alpha);
    FillRect({R.Left, R.Top + w, std::min(R.Right, R.Left + w), R.Bottom - w}, Color, Alpha);
    FillRect({std::max(R.Left, R.Right - w), R.Top + w, R.Right, R.Bottom - w}, Color, Alpha);
}

void TDIB::FramedRect(const TRect& R, uint32_t FrameColor, uint32_t FillColor, int32_t Alpha, int32_t w)
{
    DrawRect(R, FrameColor, Alpha, w);
    FillRect({R.Left + w, R.Top + w, R.Right - w, R.Bottom - w}, FillColor, Alpha);
}

void TDIB::Frame3D(const TRect& R, uint32_t TLColor, uint32_t BRColor, int32_t Alpha)
{
    // The strips share no pixel: the top right and bottom left corners take BRColor, the top left
    // one TLColor.
    FillRect({R.Left, R.Top, R.Right - 1, R.Top + 1}, TLColor, Alpha);
    FillRect({R.Left, R.Bottom - 1, R.Right, R.Bottom}, BRColor, Alpha);
    FillRect({R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1}, TLColor, Alpha);
    FillRect({R.Right - 1, R.Top, R.Right, R.Bottom - 1}, BRColor, Alpha);
}

void TDIB::FillOutsideRect(const TRect& R, uint32_t Color, int32_t Alpha)
{
    // The strips above and below span the clip's width, and the side strips cover just the rows of
    // R. Parts of R beyond the clip do no harm, since FillRect clips each strip.
    const TRect c = FClipR;
    FillRect({c.Left, c.Top, c.Right, R.Top}, Color, Alpha);
    FillRect({c.Left, R.Bottom, c.Right, c.Bottom}, Color, Alpha);
    FillRect({c.Left, R.Top, R.Left, R.Bottom}, Color, Alpha);
    FillRect({R.Right, R.Top, c.Right, R.Bottom}, Color, Alpha);
}

void TDIB::FillRect_A(const TRectA<float>& R, uint32_t Color, int32_t Alpha, TSegWeight Weight)
{
    // 1/256-pixel units: the pixel and the fraction of each edge.
    const auto Split = [](float v, int32_t& Pixel, int32_t& Fraction) {
        // The offset makes rounding act as rounding down: 2.5 gives 640, pixel 2 and fraction 128.
        // Negative values are divided towards minus infinity, so q = -1 is pixel -1 with fraction
        // 255.
        const int64_t q = Round(256.0 * double(v) - 0.49999997);
        Pixel = int32_t(q >= 0 ? q / 256 : -((-q + 255) / 256));
        Fraction = int32_t(q - int64_t(Pixel) * 256);
    };
    int32_t pL, fL, pT, fT, pR, fR, pB, fB;
    Split(R.Left, pL, fL);
    Split(R.Top, pT, fT);
    Split(R.Right, pR, fR);
    Split(R.Bottom, pB, fB);
    // The wholly covered pixels are filled first and the edge pixels separately. From 2.5 to 5.25,
    // pixels 3 and 4 are solid, pixel 2 has coverage 127 and pixel 5 has 64.
    FillRect({pL + 1, pT + 1, pR, pB}, Color, Alpha);
    int32_t aL = 255 - fL, aT = 255 - fT, aR = fR, aB = fB;
    // Both edges fall in one pixel, so their coverages merge: 2.25 to 2.75 gives 191 + 192 = 383,
    // and modulo 256 that is 127, about half.
    if (pR < pL + 1) {
        aL = (aL + aR) % 256;
        aR = 0;
    }
    if (pB < pT + 1) {
        aT = (aT + aB) % 256;
        aB = 0;
    }
    const auto& Wt = SegWeights[std::clamp(Weight, 0, 3)];
    const auto Opacity = [&](int32_t Coverage) { return Alpha * Wt[Coverage] >> 8; };
    // Checks rows alone, because the loop below has already dropped columns outside the clip.
    const auto Corner = [&](int32_t x, int32_t y, int32_t Coverage) {
        if (y >= FClipR.Top && y < FClipR.Bottom)
            BlendPixel(x, y, Color, Opacity(Coverage));
    };
    for (const auto& [p, a] : {std::pair{pL, aL}, std::pair{pR, aR}}) {
        if (p < FClipR.Left || p >= FClipR.Right)
            continue;
        FillRect({p, pT + 1, p + 1, pB}, Color, Opacity(a));
        // A corner's coverage is the product of its two edges: 127 and 127 give 63.
        Corner(p, pT, a * aT >> 8);
        Corner(p, pB, a * aB >> 8);
    }
    FillRect({pL + 1, pT, pR, pT + 1}, Color, Opacity(aT));
    FillRect({pL + 1, pB, pR, pB + 1}, Color, Opacity(aB));
}

void TDIB::FillDitheredRow(int32_t y, int32_t x0, int32_t x1, const TFColor& Color, float Scale, int32_t Alpha)
{
    // Together with e / 16 these quarters give the sixteen offsets 0 to 15/16. A value of 100.5
    // thus becomes 101 at half of the places and 100 at the others, which keeps the average.
    static const float T[4] = {0.25f, 0.0f, 0.75f, 0.5f};
    const float C[4] = {Color.R, Color.G, Color.B, Color.A};
    uint32_t Block[4] = {};
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t k = 0; k < 4; ++k) {
            // The channel number shifts the pattern, so the colour channels do not all step up at
            // the same pixel.
            const int32_t e = Mod4(y + k - DitherY);
            const int32_t x = x0 + j;
            const double v = double(C[k]) * Scale + e / 16.0 - 0.49999997 + T[Mod4(x + 2 * e - DitherX)];
            Block[j] |= uint32_t(std::clamp<int64_t>(Round(v), 0, 255)) << (8 * k);
        }
    // Nothing is clipped here: callers pass a row and ends already inside the clip, in a 32-bit
    // bitmap.
    WriteBlockRow(GetPixelP(x0, y), x1 - x0, Block, FPixelMode, Alpha);
}

void TDIB::FillRow_Dithered(const TRect& R, const TFColor& Color, int32_t Alpha)
{
    TRect C;
    // Draws the top row of R alone; if the clip cuts that row off, nothing is drawn.
    if (FBitCount != 32 || !IntersectClipR(R, C) || C.Top != R.Top)
        return;
    FillDitheredRow(C.Top, C.Left, C.Right, Color, float(Alpha) / 256.0f, Alpha);
}

void TDIB::FillRectVGrad(const TRect& R, uint32_t Color1, uint32_t Color2, int32_t Alpha, TFillRectVGradFlags Flags)
{
    const bool SetOrigin = !(Flags & FRVG_NoDitherOrigin);
    // Anchoring the dither at R's corner makes the pattern move with the rectangle.
    // FRVG_NoDitherOrigin keeps the current origin, and then it is not reset at the end either.
    if (SetOrigin)
        SetDitherOrigin(R.Left, R.Top);
    TRect C;
    if (FBitCount == 32 && Alpha > 0 && IntersectClipR(R, C)) {
        const int32_t H = R.Bottom - R.Top;
        const bool Alt = Flags & FRVG_Alt;
        // Normally the first row has t = 0 and the last t = 1. With FRVG_Alt both ends are left
        // out: three rows get 1/4, 2/4 and 3/4. Rows count from R, not from the clipped C, so
        // clipping does not shift the colours, and the limit of 1 avoids dividing by zero for a
        // single row.
        const int32_t Base = Alt ? R.Top - 1 : R.Top;
        const double Step = 1.0 / std::max(Alt ? H + 1 : H - 1, 1);
        const TFColor C1 = TFColor::FromPixel(Color1), Diff = TFColor::FromPixel(Color2).Sub(C1);
        for (int32_t y = C.Top; y < C.Bottom; ++y) {
            double t = (y - Base) * Step;
            // Squaring holds the colours near Color1 for longer: halfway down, t is 0.25.
            if (Flags & FRVG_AltCurve)
                t *= t;
            FillDitheredRow(y, C.Left, C.Right, C1.Add(Diff.Lighten_Mul(float(t))), float(Alpha) / 256.0f,
                            Alpha);
        }
    }
    if (SetOrigin)
        ResetDitherOrigin();
}

void TDIB::FillRect_Pattern(const TRect& R, uint32_t Color1, uint32_t Color2, uint32_t Color3, int32_t Pattern)
{
    TRect C;
    if (FBitCount != 32 || !IntersectClipR(R, C))
        return;
    const uint32_t C1 = Color1, C2 = Color2, C3 = Color3;
    static const int8_t Pattern2[4][4] = {{2, 3, 1, 3}, {3, 2, 3, 2}, {1, 3, 2, 3}, {3, 2, 3, 2}};
    static const int8_t Pattern3[4][4] = {{1, 3, 1, 1}, {3, 2, 3, 1}, {1, 3, 1, 1}, {1, 1, 1, 1}};
    static const int8_t Pattern4[4][4] = {{1, 1, 1, 1}, {1, 2, 3, 1}, {1, 3, 3, 1}, {1, 1, 1, 1}};
    // The tables hold indexes 1 to 3 into this array; entry 0 is a filler.
    const uint32_t Colors[4] = {0, C1, C2, C3};
    const uint32_t Stripes[4] = {C1, C3, C2, C3};
    for (int32_t y = C.Top; y < C.Bottom; ++y) {
        // Positions count from the dither origin, so neighbouring fills with the same origin join
        // without a seam.
        const int32_t v = Mod4(y - DitherY);
        uint32_t Block[4];
        for (int32_t j = 0; j < 4; ++j) {
            const int32_t u = Mod4(C.Left + j - DitherX);
            switch (Pattern) {
            case 1: Block[j] = Stripes[Mod4(u - v)]; break;
            // Mod4(-v) walks the table rows upwards: v = 1 reads row 3.
            case 2: Block[j] = Colors[Pattern2[Mod4(-v)][u]]; break;
            case 3: Block[j] = Colors[Pattern3[Mod4(-v)][u]]; break;
            case 4: Block[j] = Colors[Pattern4[v][u]]; break;
            // Other numbers give a checkerboard: Color1 where u - v is even, Color2 where it is
            // odd.
            default: Block[j] = Mod4(u - v) % 2 ? C2 : C1; break;
            }
        }
        WriteBlockRow(GetPixelP(C.Left, y), C.Right - C.Left, Block, FPixelMode, 256);
    }
}

void TDIB::DrawPixel_Safe(int32_t x, int32_t y, uint32_t Color)
{
    if (x >= FClipR.Left && x < FClipR.Right && y >= FClipR.Top && y < FClipR.Bottom)
        DrawPixel(x, y, Color);
}

void TDIB::ForceAlpha(const TRect& R)
{
    TRect C;
    if (FBitCount != 32 || !IntersectClipR(R, C))
        return;
    // Sets the top byte to 255 and keeps the colour bytes.
    for (int32_t y = C.Top; y < C.Bottom; ++y)
        ippsOrC_32u_I(0xFF000000u, reinterpret_cast<Ipp32u*>(GetPixelP(C.Left, y)), C.Right - C.Left);
}
