/*
 * Blends a bitmap onto another bitmap or a device context with one overall alpha, and combines two
 * bitmaps into a third. Each route first clips the rectangles, moving source and destination
 * together so that pixels stay paired, and gives up quietly if nothing is left. Bitmaps of equal
 * depth go to the IPP routines or the row kernels; mixed depths and device contexts go through the
 * pixel loop of AlphaBlendToDC. What a negative or large Alpha means differs between the methods.
 */
#include <algorithm>
#include <vector>

#include "Units/gui/DIBKernels.h"
#include "Units/gui/DIBRegions.h"
#include "Units/gui/DIBmp.h"
#include "platform/dsp_ipp/ippi.h"

namespace {

} // namespace

// Draws nothing unless the destination has 24 or 32 bits and Alpha is above 0. Callers cap Alpha
// at 255, which the arithmetic relies on. With PerPixel the source colours count as already
// multiplied by their own alpha, since only Alpha scales them while the pixel's alpha also lowers
// the share the destination keeps.
void AlphaBlendToDC(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& Source, int32_t SX,
                    int32_t SY, int32_t Alpha, bool PerPixel)
{
    const TDCSurface* D = GetDCSurface(Dest);
    if (!D || (D->BitCount != 24 && D->BitCount != 32) || Alpha <= 0)
        return;
    const TRect Clip = GetClipBox(Dest);
    const int32_t dx = SX - X, dy = SY - Y; // source = destination + (dx, dy)
    // Each bound is in destination coordinates, the source edges being shifted by -dx. With X =
    // -5, SX = 0 and W = 20, dx is 5 and x0 becomes 0, which reads source column 5.
    const int32_t x0 = std::max({X, Clip.Left, 0, -dx}), x1 = std::min({X + W, Clip.Right, D->Width, Source.Width - dx});
    const int32_t y0 = std::max({Y, Clip.Top, 0, -dy}), y1 = std::min({Y + H, Clip.Bottom, D->Height, Source.Height - dy});
    if (x0 >= x1 || y0 >= y1)
        return;
    const int32_t w = x1 - x0, h = y1 - y0;
    // Sources without 32-bit pixels are widened first, with alpha 255.
    std::vector<uint8_t> Wide;
    const uint8_t* Src = Source.Bits + (y0 + dy) * Source.Stride + int64_t(x0 + dx) * 4;
    int64_t SrcStride = Source.Stride;
    if (Source.BitCount != 32) {
        Wide.resize(size_t(w) * size_t(h) * 4);
        TDCSurface T;
        T.Bits = Wide.data();
        T.Width = w;
        T.Height = h;
        T.Stride = int64_t(w) * 4;
        T.BitCount = 32;
        // This context draws into Wide, which is declared outside the block because Src points
        // into it until the loop ends.
        HDC TDC = CreateSurfaceDC(T);
        CopySurfaceToDC(TDC, 0, 0, w, h, Source, x0 + dx, y0 + dy);
        DeleteDC(TDC);
        Src = Wide.data();
        SrcStride = T.Stride;
        PerPixel = false;
    }
    const int32_t Bytes = D->BitCount / 8;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = Src + y * SrcStride;
        uint8_t* d = D->Bits + (y0 + y) * D->Stride + int64_t(x0) * Bytes;
        for (int32_t x = 0; x < w; ++x, s += 4, d += Bytes) {
            // With pixel alpha 128 and Alpha 255, Keep is 65025 - 32640 = 32385, so the
            // destination keeps just under half.
            const int32_t Keep = 65025 - (PerPixel ? s[3] : 255) * Alpha; // of the destination, in 1/65025
            // Adding 32512, half the divisor, rounds to nearest. The cap matters when a colour
            // exceeds its own alpha, which would carry the sum past 255. In a 32-bit destination
            // the alpha byte is blended by the same formula.
            for (int32_t k = 0; k < Bytes; ++k)
                d[k] = uint8_t(std::min(255, (s[k] * Alpha * 255 + d[k] * Keep + 32512) / 65025));
        }
    }
}

// Alpha above 255 counts as 255, and a negative one draws nothing here, unlike in the device
// context overload.
void TDIB::AlphaBlend(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect, int32_t Alpha) const
{
    int32_t X = DestX, Y = DestY;
    TRect S = SourceRect;
    // Clipping changes X, Y and S in place, so everything below must use these and not the
    // parameters.
    if (Alpha == 0 || !ClipDestPointSourceRect(DestDIB, X, Y, S))
        return;
    const int32_t a = std::min(Alpha, 255);
    if (a < 0)
        return;
    if (FBitCount == DestDIB.FBitCount && (FBitCount == 24 || FBitCount == 32)) {
        // The destination is passed both as the second image and as the result, so the blend
        // happens in place.
        uint8_t* To = DestDIB.GetPixelP(X, Y);
        const int DestStep = int(DestDIB.FWidthBytes);
        (FBitCount == 24 ? ippiAlphaCompC_8u_C3R : ippiAlphaCompC_8u_C4R)(GetPixelP(S.Left, S.Top), int(FWidthBytes),
                                                                            Ipp8u(a), To, DestStep, 255, To, DestStep,
                                                                            SizeOf(S), ippAlphaOver);
        return;
    }
    HDC DC = CreateSurfaceDC(DestDIB.FImage->Surface());
    // Surfaces count from the corner of the store, so both origins are added. A destination that
    // is neither 24 nor 32 bits deep is left unchanged by the call.
    AlphaBlendToDC(DC, X + DestDIB.FOrgP.X, Y + DestDIB.FOrgP.Y, S.Right - S.Left, S.Bottom - S.Top, FImage->Surface(),
                   S.Left + FOrgP.X, S.Top + FOrgP.Y, a, FBitCount == 32);
    DeleteDC(DC);
}

// The sign of Alpha picks the mode and its size the strength: 128 also applies the alpha of 32-bit
// pixels, while -128 blends at the same strength and ignores it. Sizes above 255 are capped. DestX
// and DestY are passed on as they are, since only the source has a bitmap origin to add.
void TDIB::AlphaBlend(HDC DestDC, int32_t DestX, int32_t DestY, const TRect& SourceRect, int32_t Alpha) const
{
    if (Alpha == 0 || SourceRect.Left >= SourceRect.Right || SourceRect.Top >= SourceRect.Bottom || !FImage->FPBits)
        return;
    AlphaBlendToDC(DestDC, DestX, DestY, SourceRect.Right - SourceRect.Left, SourceRect.Bottom - SourceRect.Top,
                   FImage->Surface(), SourceRect.Left + FOrgP.X, SourceRect.Top + FOrgP.Y, std::min(std::abs(Alpha), 255),
                   FBitCount == 32 && Alpha >= 0);
}

void TDIB::AlphaBlend_Alt(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect, int32_t Alpha) const
{
    int32_t X = DestX, Y = DestY;
    TRect S = SourceRect;
    if (Alpha == 0 || FBitCount != 32 || DestDIB.FBitCount != 32 || !ClipDestPointSourceRect(DestDIB, X, Y, S))
        return;
    const uint8_t* From = GetPixelP(S.Left, S.Top);
    uint8_t* To = DestDIB.GetPixelP(X, Y);
    const int32_t W = S.Right - S.Left, H = S.Bottom - S.Top;
    // Alpha picks the kernel: 256 and up needs no scaling, 1 to 255 is passed on as a factor, and
    // a negative value goes to BlendRowAlpha with its sign removed, so -64 arrives as 64.
    if (Alpha >= 256)
        BlendPremulRow(From, To, W, H, FWidthBytes, DestDIB.FWidthBytes);
    else if (Alpha > 0)
        BlendPremulRowAlpha(From, To, W, H, FWidthBytes, DestDIB.FWidthBytes, Alpha);
    else
        BlendRowAlpha(From, To, W, H, FWidthBytes, DestDIB.FWidthBytes, -Alpha);
}

void TDIB::Composite(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& SourceRect, int32_t Mode,
                     int32_t Alpha) const
{
    // The destination doubles as the intermediate image, at the same point and with full alpha.
    Composite(DestDIB, DestX, DestY, DestDIB, DestX, DestY, SourceRect, Mode, Alpha, 255);
}

void TDIB::Composite(const TDIB& IntDIB, int32_t IntX, int32_t IntY, TDIB& DestDIB, int32_t DestX, int32_t DestY,
                     const TRect& SourceRect, int32_t Mode, int32_t SourceAlpha, int32_t IntAlpha) const
{
    if ((FBitCount != 24 && FBitCount != 32) || IntDIB.FBitCount != FBitCount || DestDIB.FBitCount != FBitCount)
        return;
    int32_t X = DestX, Y = DestY;
    TRect S = SourceRect;
    if (!ClipDestPointSourceRect(DestDIB, X, Y, S))
        return;
    // Whatever clipping cut from the left and top must be skipped in the intermediate image too.
    IntX += X - DestX;
    IntY += Y - DestY;
    // The intermediate image is read only inside its store.
    const int32_t IX0 = std::max(IntX, -IntDIB.FOrgP.X), IY0 = std::max(IntY, -IntDIB.FOrgP.Y);
    // Coordinates inside the store run from -FOrgP.X up to FWidth - FOrgP.X. With IntX = -3,
    // origin 0, an intermediate width of 10 and a source 20 wide, IX0 is 0 and W is min(20, 13) -
    // 3 = 10; source and destination then move right by 3.
    const int32_t W = std::min(S.Right - S.Left, IntDIB.FWidth - IntDIB.FOrgP.X - IntX) - (IX0 - IntX);
    const int32_t H = std::min(S.Bottom - S.Top, IntDIB.FHeight - IntDIB.FOrgP.Y - IntY) - (IY0 - IntY);
    if (W <= 0 || H <= 0)
        return;
    S.Left += IX0 - IntX;
    S.Top += IY0 - IntY;
    X += IX0 - IntX;
    Y += IY0 - IntY;
    const auto Op = IppiAlphaType(PremulAlpha ? Mode : Mode + 6);
    (FBitCount == 24 ? ippiAlphaCompC_8u_C3R : ippiAlphaCompC_8u_C4R)(
        GetPixelP(S.Left, S.Top), int(FWidthBytes), Ipp8u(SourceAlpha), IntDIB.GetPixelP(IX0, IY0),
        int(IntDIB.FWidthBytes), Ipp8u(IntAlpha), DestDIB.GetPixelP(X, Y), int(DestDIB.FWidthBytes), {W, H}, Op);
}
