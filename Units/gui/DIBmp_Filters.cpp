/*
 * Changes bitmap pixels: scales and shifts brightness, moves alpha between 32-bit and 8-bit
 * bitmaps, multiplies colour by alpha and back, builds a drop shadow and runs box and weighted
 * blurs. An unsupported bit depth or an empty area makes the rectangle methods leave the pixels
 * alone. The plain box blurs and FilterRect share BoxArea, which shrinks the rectangle until each
 * mask stays on stored pixels. Shadow chains the alpha copies, the 8-bit blur and the brightness
 * scale; BlurRectEx_Safe widens a copy with a border before it calls FilterRect.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Units/base/Rounding.h"
#include "Units/gui/DIBKernels.h"
#include "Units/gui/DIBRegions.h"
#include "Units/gui/DIBmp.h"
#include "platform/dsp_ipp/ippi.h"


// Lightening.

void TDIB::Lighten_Mul(const TRect& R, float Mul)
{
    if (FBitCount == 32) {
        // The factor is passed in 1/256 units, so 1.0 is 256 and 0.5 is 128. Without the clamp a
        // negative or huge Mul would wrap in the uint16_t.
        ScaleRect(*this, R, uint16_t(std::clamp<int64_t>(Round(double(Mul) * 256), 0, 0xFFFF)));
        return;
    }
    TRect C;
    if (FBitCount != 24 || !IntersectClipR(R, C))
        return;
    int64_t v = std::max<int64_t>(Round(double(Mul) * 256), 0);
    int Scale = 8;
    // The multiplier must fit one byte, so it is halved while the right shift drops by one to make
    // up for it. Mul 1.5 gives 384, then 192 with Scale 7, and a byte of 100 becomes 100 * 192 /
    // 128 = 150.
    while (v > 255) {
        v /= 2;
        --Scale;
    }
    const Ipp8u Value[3] = {Ipp8u(v), Ipp8u(v), Ipp8u(v)};
    ippiMulC_8u_C3IRSfs(Value, GetPixelP(C.Left, C.Top), int(FWidthBytes), SizeOf(C), Scale);
}

// Multiplying by 0x01010101 copies the byte v into all four channels: a Value of 40 becomes Color
// 0x28282828, and -40 becomes the same number as Center. Steps beyond 255 either way act as 255.
// In a 32-bit bitmap alpha shifts too.
void TDIB::Lighten_Add(const TRect& R, int32_t Value)
{
    const uint8_t v = uint8_t(std::min(std::abs(Value), 255));
    Lighten_RGBAdd(R, Value > 0 ? v * 0x01010101u : 0, Value > 0 ? 0 : v * 0x01010101u);
}

void TDIB::Lighten_RGBAdd(const TRect& R, uint32_t Color, uint32_t Center)
{
    TRect C;
    if ((FBitCount != 24 && FBitCount != 32) || !IntersectClipR(R, C))
        return;
    Ipp8u Up[4], Down[4];
    bool AnyUp = false, AnyDown = false;
    for (int k = 0; k < FByteCount; ++k) {
        // Pixel bytes are unsigned, so the signed difference is split into an add and a subtract
        // pass. Color 0x80 with Center 0x90 gives -16, which goes to Down as 16. A channel is
        // nonzero in at most one of the two, so the passes cannot disturb each other, and both
        // saturate.
        const int Delta = int(Color >> (8 * k) & 0xFF) - int(Center >> (8 * k) & 0xFF);
        Up[k] = Ipp8u(std::max(Delta, 0));
        Down[k] = Ipp8u(std::max(-Delta, 0));
        AnyUp |= Delta > 0;
        AnyDown |= Delta < 0;
    }
    Ipp8u* p = GetPixelP(C.Left, C.Top);
    const int Step = int(FWidthBytes);
    const IppiSize Size = SizeOf(C);
    if (AnyUp)
        (FBitCount == 32 ? ippiAddC_8u_C4IRSfs : ippiAddC_8u_C3IRSfs)(Up, p, Step, Size, 0);
    if (AnyDown)
        (FBitCount == 32 ? ippiSubC_8u_C4IRSfs : ippiSubC_8u_C3IRSfs)(Down, p, Step, Size, 0);
}

// Alpha handling.

void TDIB::RGBAToAlpha(const TDIB& SourceDIB)
{
    if (FBitCount != 8 || SourceDIB.FBitCount != 32)
        return;
    const int32_t W = std::min(FWidth, SourceDIB.FWidth), H = std::min(FHeight, SourceDIB.FHeight);
    for (int32_t y = 0; y < H; ++y) {
        // The + 3 starts s on the alpha byte of the first pixel, and 4 * x then steps whole
        // pixels. Rows are paired from the start of both stores, whatever the origins, and pixels
        // beyond the common size keep their values.
        const uint8_t* s = SourceDIB.ImagePBits() + y * SourceDIB.FWidthBytes + 3;
        uint8_t* d = ImagePBits() + y * FWidthBytes;
        for (int32_t x = 0; x < W; ++x)
            d[x] = s[4 * x];
    }
}

// Writes whole pixels, so the colour bytes become 0 and only the alpha carries the source. Shadow
// depends on this for its black silhouette.
void TDIB::AlphaToRGBA(const TDIB& SourceDIB)
{
    if (FBitCount != 32 || SourceDIB.FBitCount != 8)
        return;
    const int32_t W = std::min(FWidth, SourceDIB.FWidth), H = std::min(FHeight, SourceDIB.FHeight);
    for (int32_t y = 0; y < H; ++y) {
        const uint8_t* s = SourceDIB.ImagePBits() + y * SourceDIB.FWidthBytes;
        uint32_t* d = reinterpret_cast<uint32_t*>(ImagePBits() + y * FWidthBytes);
        for (int32_t x = 0; x < W; ++x)
            d[x] = uint32_t(s[x]) << 24;
    }
}

void TDIB::AlphaPreMul(const TRect& R)
{
    // Cut to the store only: pixels outside the clip rectangle are multiplied as well.
    const TRect C = Intersection(R, {-FOrgP.X, -FOrgP.Y, FWidth - FOrgP.X, FHeight - FOrgP.Y});
    if (FBitCount != 32 || IsEmpty(C))
        return;
    ippiAlphaPremul_8u_AC4IR(GetPixelP(C.Left, C.Top), int(FWidthBytes), SizeOf(C));
}

void TDIB::AlphaPreMul_Invert(const TRect& R)
{
    const TRect C = Intersection(R, {-FOrgP.X, -FOrgP.Y, FWidth - FOrgP.X, FHeight - FOrgP.Y});
    if (FBitCount != 32 || IsEmpty(C))
        return;
    for (int32_t y = C.Top; y < C.Bottom; ++y)
        for (int32_t x = C.Left; x < C.Right; ++x) {
            const uint32_t p = ReadPixel_32(x, y);
            const uint32_t a = p >> 24;
            // Alpha 0 would divide by zero, and alpha 255 would give the same colour back.
            if (a == 0 || a == 255)
                continue;
            uint32_t Out = p & 0xFF000000u;
            // Colour 64 at alpha 128 becomes 64 * 255 / 128 = 127. The cap matters when a colour
            // byte exceeds its alpha: the quotient would pass 255 and spill into the next channel.
            for (int k = 0; k < 3; ++k)
                Out |= std::min<uint32_t>(255, (p >> (8 * k) & 0xFF) * 255 / a) << (8 * k);
            DrawPixel(x, y, Out);
        }
}

void TDIB::ConvertTo24Bit()
{
    // Must be taken before SetSize, because the 24-bit store is filled from this copy.
    const TDIB Copy(*this, true);
    SetSize(FWidth, FHeight, 24);
    Copy.DrawPart(*this, 0, 0, Copy.GetRect());
}

// Shadow.

void TDIB::Shadow(int32_t Size, int32_t Opacity, int32_t XOfs, int32_t YOfs)
{
    SetBitCount(32);
    // The margin has to hold the spread of the blur plus the rim that the box filter cannot write.
    // Size 3 spreads 3 pixels and needs 1 for the rim, so b is 4; Size -3 spreads 3 and needs 3,
    // so b is 6.
    const int32_t b = Size < 0 ? -2 * Size : Size + 1;
    // Saved before the enlarging, since AlphaToRGBA later replaces the colours of this bitmap.
    const TDIB Picture(*this, true);
    Inflate({b, b, b, b}, 0, 0);
    const TRect r{-FOrgP.X, -FOrgP.Y, FWidth - FOrgP.X, FHeight - FOrgP.Y};
    TDIB Mask(FWidth, FHeight, 8, true);
    Mask.RGBAToAlpha(*this);
    const TRect Whole = Mask.GetRect();
    // A negative Size runs one wide box, 7 x 7 for -3, centred by the anchor 3. A positive Size
    // runs that many 3 x 3 boxes, which gives a softer falloff; 0 leaves the silhouette sharp.
    if (Size < 0)
        Mask.BlurRect_8(Whole, {1 - 2 * Size, 1 - 2 * Size}, {-Size, -Size});
    for (int32_t i = 0; i < Size; ++i)
        Mask.BlurRect_8(Whole, {3, 3}, {1, 1});
    AlphaToRGBA(Mask);
    // Opacity counts in sixteenths: 16 gives the factor 1, and 8 gives one half.
    Lighten_Mul(r, float(Opacity) * 0.0625f);
    // The offsets are subtracted from the picture's place, so the shadow stays put and appears
    // shifted by +XOfs, +YOfs relative to the picture.
    Picture.AlphaBlend_Alt(*this, r.Left + b - XOfs, r.Top + b - YOfs, Picture.GetRect(), 256);
    // Trims the rim the blur could not write, 1 pixel or -Size pixels, which leaves a margin as
    // wide as the spread.
    const int32_t Cut = Size < 0 ? Size : -1;
    Inflate({Cut, Cut, Cut, Cut}, 0, 0);
}

// Blurs and filters.

namespace {

// The area whose boxes lie inside R (already cut to the store), or an empty one when the
// bounds rule refuses it.
TRect BoxArea(const TDIB& DIB, TRect R, TPoint MaskSize, TPoint Anchor)
{
    const TPoint Org = DIB.OrgP();
    R = Intersection(R, {-Org.X, -Org.Y, DIB.Width() - Org.X, DIB.Height() - Org.Y});
    if (IsEmpty(R) || MaskSize.X <= 0 || MaskSize.Y <= 0 || Anchor.X < 0 || Anchor.Y < 0 ||
        Anchor.X >= MaskSize.X || Anchor.Y >= MaskSize.Y)
        return {};
    // This rule is stricter than fitting one mask: it counts the anchor twice from the left and
    // top edges. The sums are 64-bit so that large anchors and masks cannot overflow.
    if (int64_t(R.Left) + Org.X + 2 * int64_t(Anchor.X) + MaskSize.X > DIB.Width() ||
        int64_t(R.Top) + Org.Y + 2 * int64_t(Anchor.Y) + MaskSize.Y > DIB.Height())
        return {};
    // A mask of 3 with anchor 1 on columns 0 to 9 leaves 10 - 3 + 1 = 8 columns, 1 to 8. The
    // result keeps the origin-relative coordinates of R.
    const TRect Area{R.Left + Anchor.X, R.Top + Anchor.Y, R.Left + Anchor.X + (R.Right - R.Left - MaskSize.X + 1),
                     R.Top + Anchor.Y + (R.Bottom - R.Top - MaskSize.Y + 1)};
    return IsEmpty(Area) ? TRect{} : Area;
}

} // namespace

// Blurs in place and ignores the clip rectangle. The rim of R where the mask would reach outside
// keeps its old pixels.
void TDIB::BlurRect(const TRect& R, TPoint MaskSize, TPoint Anchor)
{
    const TRect A = BoxArea(*this, R, MaskSize, Anchor);
    if (IsEmpty(A) || (FBitCount != 24 && FBitCount != 32))
        return;
    (FBitCount == 32 ? ippiFilterBox_8u_C4IR : ippiFilterBox_8u_C3IR)(
        GetPixelP(A.Left, A.Top), int(FWidthBytes), SizeOf(A), {MaskSize.X, MaskSize.Y}, {Anchor.X, Anchor.Y});
}

void TDIB::BlurRect_8(const TRect& R, TPoint MaskSize, TPoint Anchor)
{
    const TRect A = BoxArea(*this, R, MaskSize, Anchor);
    if (IsEmpty(A) || FBitCount != 8)
        return;
    ippiFilterBox_8u_C1IR(GetPixelP(A.Left, A.Top), int(FWidthBytes), SizeOf(A), {MaskSize.X, MaskSize.Y},
                          {Anchor.X, Anchor.Y});
}

void TDIB::BlurRectWithBorder(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& R, TPoint MaskSize,
                              int32_t Mode) const
{
    TRect C;
    if (FBitCount != 32 || DestDIB.FBitCount != 32 || !IntersectClipR(R, C))
        return;
    const IppiSize Size = SizeOf(C);
    int BufferSize = 0;
    // An unusable mask size also fails here, before anything is drawn.
    if (ippiFilterBoxBorderGetBufferSize(Size, {MaskSize.X, MaskSize.Y}, ipp8u, 4, &BufferSize) != ippStsNoErr)
        return;
    const std::unique_ptr<Ipp8u[]> Buffer(new Ipp8u[size_t(BufferSize)]); // work space, not cleared
    const uint8_t* From = GetPixelP(C.Left, C.Top);
    const auto Filter = [&](uint8_t* To, int64_t Step) {
        static const Ipp8u Zero[4] = {};
        return ippiFilterBoxBorder_8u_C4R(From, int(FWidthBytes), To, int(Step), Size, {MaskSize.X, MaskSize.Y},
                                          IppiBorderType(Mode), Zero, Buffer.get()) == ippStsNoErr;
    };
    // Straight into the destination where the block lands whole inside its clip rectangle and
    // store and away from the pixels it reads; else through a scratch block that DrawPart clips.
    const TRect Landed{DestX, DestY, DestX + Size.width, DestY + Size.height};
    const TPoint DOrg = DestDIB.FOrgP;
    if (Intersection(Landed, DestDIB.FClipR) == Landed &&
        Intersection(Landed, {-DOrg.X, -DOrg.Y, DestDIB.FWidth - DOrg.X, DestDIB.FHeight - DOrg.Y}) == Landed) {
        uint8_t* To = DestDIB.GetPixelP(DestX, DestY);
        // The bytes from a block's first pixel to its last.
        const auto End = [&Size](const uint8_t* First, int64_t Step) { return First + (Size.height - 1) * Step + 4 * Size.width; };
        const auto ReadFirst = reinterpret_cast<uintptr_t>(From), ReadEnd = reinterpret_cast<uintptr_t>(End(From, FWidthBytes));
        const auto WriteFirst = reinterpret_cast<uintptr_t>(To);
        const auto WriteEnd = reinterpret_cast<uintptr_t>(End(To, DestDIB.FWidthBytes));
        // Comparing whole byte ranges is cautious: two blocks side by side in one bitmap
        // interleave row by row, so they count as overlapping and take the scratch route.
        if (WriteEnd <= ReadFirst || ReadEnd <= WriteFirst) {
            Filter(To, DestDIB.FWidthBytes);
            return;
        }
    }
    TDIB Out(Size.width, Size.height, 32, true);
    if (Filter(Out.ImagePBits(), Out.FWidthBytes))
        Out.DrawPart(DestDIB, DestX, DestY, Out.GetRect());
}

void TDIB::FilterRect(TDIB& DestDIB, int32_t DestX, int32_t DestY, const TRect& R, TPoint MaskSize, TPoint Anchor,
                      const int32_t* Mask, int32_t Divisor) const
{
    TRect A = BoxArea(*this, R, MaskSize, Anchor);
    if (IsEmpty(A) || !Mask || FBitCount != 32 || DestDIB.FBitCount != 32)
        return;
    // Where the area lands in the destination, cut to its store.
    const int32_t dx = DestX + Anchor.X - A.Left, dy = DestY + Anchor.Y - A.Top;
    const TPoint DOrg = DestDIB.FOrgP;
    const TRect Landed = Intersection({A.Left + dx, A.Top + dy, A.Right + dx, A.Bottom + dy},
                                 {-DOrg.X, -DOrg.Y, DestDIB.FWidth - DOrg.X, DestDIB.FHeight - DOrg.Y});
    if (IsEmpty(Landed))
        return;
    // Moves the cut back to the source, so the remaining pixels keep their places. With origins at
    // 0, DestX -5, R.Left 0 and anchor 1, the area starts at 1, would land at -4, is cut to 0 and
    // is then read from column 5.
    A = {Landed.Left - dx, Landed.Top - dy, Landed.Right - dx, Landed.Bottom - dy};
    ippiFilter_8u_C4R(GetPixelP(A.Left, A.Top), int(FWidthBytes), DestDIB.GetPixelP(Landed.Left, Landed.Top),
                      int(DestDIB.FWidthBytes), SizeOf(A), Mask, {MaskSize.X, MaskSize.Y}, {Anchor.X, Anchor.Y},
                      Divisor);
}

void TDIB::BlurRectEx_Safe(const TRect& R, TPointA<float> MaskSize)
{
    TRect C;
    if ((FBitCount != 24 && FBitCount != 32) || !IntersectClipR(R, C))
        return;
    // Adding just under one half before rounding rounds up: 3.2 becomes 4 while 3.0 stays 3.
    const int32_t X = int32_t(std::max<int64_t>(1, Round(double(MaskSize.X) + 0.49999997)));
    const int32_t Y = int32_t(std::max<int64_t>(1, Round(double(MaskSize.Y) + 0.49999997)));
    const int32_t hx = X / 2, hy = Y / 2;
    const int32_t W = C.Right - C.Left, H = C.Bottom - C.Top;
    const TPoint Kernel{2 * hx + 1, 2 * hy + 1};
    // The filter runs on 32-bit pixels; a 24-bit picture is staged through a 32-bit copy.
    TDIB Staged(FBitCount == 32 ? 1 : W, FBitCount == 32 ? 1 : H, 32, true);
    const TDIB* From = this;
    TRect FromRect = C;
    if (FBitCount != 32) {
        DrawPart(Staged, 0, 0, C);
        From = &Staged;
        FromRect = Staged.GetRect();
    }
    // The margins are half a kernel wide, so the filter's area in Bordered is exactly the W x H
    // middle. By the bounds rule the rectangle must be at least as wide and high as the kernel.
    TDIB Bordered(W + 2 * hx, H + 2 * hy, 32, true), Blurred(W + 2 * hx, H + 2 * hy, 32, true);
    From->CopyPartWithBorder(Bordered, 0, 0, FromRect, {hx, hy, hx, hy}, 1);
    std::vector<int32_t> Weights(size_t(Kernel.X) * size_t(Kernel.Y));
    const double ox = 1 / (double(MaskSize.X) * 0.5 + 1), oy = 1 / (double(MaskSize.Y) * 0.5 + 1);
    int64_t Divisor = 0;
    for (int32_t j = 0; j < Kernel.Y; ++j)
        for (int32_t i = 0; i < Kernel.X; ++i) {
            const double t = (i - hx) * ox, u = (j - hy) * oy;
            const double v = 1 - std::sqrt(t * t + u * u);
            // Weights fall from 4096 at the centre towards the edge. With a mask size of 2 on both
            // axes, ox is 0.5 and a direct neighbour gets sqrt(0.5) * 4096 = 2896.
            const int32_t w = int32_t(Round(std::sqrt(std::max(v, 0.0)) * 4096));
            Weights[size_t(j) * size_t(Kernel.X) + size_t(i)] = w;
            Divisor += w;
        }
    // A rectangle too small for the kernel by the filter's bounds rule keeps its pixels.
    if (IsEmpty(BoxArea(Bordered, Bordered.GetRect(), Kernel, {hx, hy})) || Divisor > INT32_MAX)
        return;
    // Dividing by the sum of the weights keeps the brightness of an even area.
    Bordered.FilterRect(Blurred, 0, 0, Bordered.GetRect(), Kernel, {hx, hy}, Weights.data(), int32_t(Divisor));
    // Only the middle is copied back, because FilterRect leaves the margins of Blurred unwritten.
    Blurred.DrawPart(*this, C.Left, C.Top, {hx, hy, W + hx, H + hy});
}
